// The Windows file calls beside programs that open files they did not make:
// a sync client, an indexer or a virus scanner looks at a new file for a
// moment, a spreadsheet holds the CSV file it shows. The new file is hidden
// and deleted with its last handle until it is in place; a file held for a
// moment is waited for; one held longer is told apart.

#include "TestSupport.h"
#include "files/FileSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Attributes as a folder listing shows them: a file whose deletion is
// pending can't be opened to ask.
DWORD ListedAttributes(const fs::path& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE hFind = FindFirstFileW(path.c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
    FindClose(hFind);
    return found.dwFileAttributes;
}

// Opens a file as a sync client does (reading, others may read and write,
// nobody may delete, unless nShare says otherwise) and holds it on a thread
// of its own for a while.
class HeldFile {
public:
    HeldFile(const fs::path& path, std::chrono::milliseconds holdFor,
             DWORD nShare = FILE_SHARE_READ | FILE_SHARE_WRITE) {
        std::promise<bool> opened;
        std::future<bool> isOpen = opened.get_future();
        m_thread = std::thread([path, holdFor, nShare, &opened] {
            const HANDLE hFile =
                CreateFileW(path.c_str(), GENERIC_READ, nShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            opened.set_value(hFile != INVALID_HANDLE_VALUE);
            std::this_thread::sleep_for(holdFor);
            if (hFile != INVALID_HANDLE_VALUE) CloseHandle(hFile);
        });
        EXPECT_TRUE(isOpen.get()) << path.u8string();
    }
    ~HeldFile() { m_thread.join(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

private:
    std::thread m_thread;
};

class WindowsFileCalls : public testing::Test {
protected:
    void SetUp() override { test::WriteFileBytes(m_target, "older"); }
    std::FILE* WriteOpen(const std::string& strBytes) {
        std::FILE* pFile = RealFileSystem().CreateExclusive(m_temporary);
        EXPECT_NE(pFile, nullptr) << LastSystemErrorText();
        if (pFile) {
            EXPECT_TRUE(RealFileSystem().Write(pFile, strBytes.data(), strBytes.size()));
            EXPECT_TRUE(RealFileSystem().Sync(pFile));
        }
        return pFile;
    }

    test::TempDir m_dir;
    const fs::path m_temporary = m_dir.Path() / ".a006price.txt.0123abcd0.tmp";
    const fs::path m_target = m_dir.Path() / "a006price.txt";
};

TEST_F(WindowsFileCalls, ATemporaryFileIsHiddenUntilItIsInPlace) {
    std::FILE* pFile = WriteOpen("new");
    ASSERT_NE(pFile, nullptr);
    EXPECT_TRUE(ListedAttributes(m_temporary) & FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(RealFileSystem().Replace(pFile, m_temporary, m_target)) << LastSystemErrorText();
    EXPECT_FALSE(ListedAttributes(m_target) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(RealFileSystem().Close(pFile));
    EXPECT_FALSE(GetFileAttributesW(m_target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(test::ReadFileBytes(m_target), "new");
    EXPECT_EQ(test::ListFolder(m_dir.Path()), std::vector<std::string>{"a006price.txt"});
}

// Nobody else can open it while it is written, and it is gone with its last
// handle however the process ends, unless it took its place.
TEST_F(WindowsFileCalls, ATemporaryFileGoesWithItsHandle) {
    std::FILE* pFile = WriteOpen("new");
    ASSERT_NE(pFile, nullptr);
    const HANDLE hOther = CreateFileW(m_temporary.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(hOther, INVALID_HANDLE_VALUE);
    if (hOther != INVALID_HANDLE_VALUE) CloseHandle(hOther);
    EXPECT_EQ(RealFileSystem().RemoveIfAbandoned(m_temporary), LeftFileState::InUse);
    EXPECT_TRUE(RealFileSystem().Close(pFile));
    EXPECT_EQ(test::ListFolder(m_dir.Path()), std::vector<std::string>{"a006price.txt"});
    EXPECT_EQ(test::ReadFileBytes(m_target), "older");
}

TEST_F(WindowsFileCalls, AnOlderFileHeldForAMomentIsWaitedFor) {
    std::FILE* pFile = WriteOpen("new");
    ASSERT_NE(pFile, nullptr);
    {
        const HeldFile held(m_target, 700ms);
        EXPECT_TRUE(RealFileSystem().Replace(pFile, m_temporary, m_target)) << LastSystemErrorText();
    }
    RealFileSystem().Close(pFile);
    EXPECT_EQ(test::ReadFileBytes(m_target), "new");
    EXPECT_EQ(test::ListFolder(m_dir.Path()), std::vector<std::string>{"a006price.txt"});
}

// Whether the holder lets others delete the file or not, it holds it.
TEST_F(WindowsFileCalls, AnOlderFileHeldLongerIsToldAsInUse) {
    for (const DWORD nShare :
         {DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE), DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)}) {
        SCOPED_TRACE("sharing " + std::to_string(nShare));
        std::FILE* pFile = WriteOpen("new");
        ASSERT_NE(pFile, nullptr);
        {
            const HeldFile held(m_target, 3000ms, nShare);
            const auto start = std::chrono::steady_clock::now();
            errno = 0;
            EXPECT_FALSE(RealFileSystem().Replace(pFile, m_temporary, m_target));
            EXPECT_EQ(errno, EBUSY);
            EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);  // it waited before giving up
        }
        RealFileSystem().Close(pFile);
        EXPECT_EQ(test::ReadFileBytes(m_target), "older");
        EXPECT_EQ(test::ListFolder(m_dir.Path()), std::vector<std::string>{"a006price.txt"});
    }
}

TEST_F(WindowsFileCalls, RemovingWaitsForAMomentaryHolder) {
    const fs::path other = m_dir.Path() / ".a006price.txt.89abcdef1.tmp";
    test::WriteFileBytes(other, "left");
    {
        const HeldFile held(other, 500ms);
        EXPECT_TRUE(RealFileSystem().Remove(other)) << LastSystemErrorText();
    }
    EXPECT_FALSE(fs::exists(other));
}

}  // namespace
}  // namespace tarvex
