// The file calls a price file is written with, on the system at hand: an
// exclusive create never touches a file that exists, and names outside any
// 8-bit code page and paths past 260 characters are used whole.

#include "TestSupport.h"
#include "files/FileSystem.h"

#ifdef _WIN32
#include "files/WindowsFiles.h"

#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// Creates the file under a temporary name and writes it, still open.
std::FILE* WriteOpen(FileSystem& fileSystem, const fs::path& path, const std::string& strBytes) {
    std::FILE* pFile = fileSystem.CreateExclusive(path);
    EXPECT_NE(pFile, nullptr) << path.u8string() << ": " << LastSystemErrorText();
    if (!pFile) return nullptr;
    EXPECT_TRUE(fileSystem.Write(pFile, strBytes.data(), strBytes.size()));
    EXPECT_TRUE(fileSystem.Sync(pFile));
    return pFile;
}

// Writes through a temporary name and puts the file in place.
void WriteInPlace(FileSystem& fileSystem, const fs::path& temporary, const fs::path& target,
                  const std::string& strBytes) {
    std::FILE* pFile = WriteOpen(fileSystem, temporary, strBytes);
    ASSERT_NE(pFile, nullptr);
    EXPECT_TRUE(fileSystem.Replace(pFile, temporary, target)) << LastSystemErrorText();
    EXPECT_TRUE(fileSystem.Close(pFile));
}

TEST(FileCalls, ExclusiveCreateLeavesAnExistingFileAlone) {
    test::TempDir dir;
    const fs::path existing = dir.Path() / "a006price.txt";
    test::WriteFileBytes(existing, "older");
    errno = 0;
    std::FILE* pFile = RealFileSystem().CreateExclusive(existing);
    EXPECT_EQ(pFile, nullptr);
    if (pFile) std::fclose(pFile);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(test::ReadFileBytes(existing), "older");

    WriteInPlace(RealFileSystem(), dir.Path() / ".new.txt.0.tmp", dir.Path() / "new.txt", "10452,23.75\r\n");
    EXPECT_EQ(test::ReadFileBytes(dir.Path() / "new.txt"), "10452,23.75\r\n");
}

TEST(FileCalls, NamesOutsideTheCodePageAndLongPathsAreUsedWhole) {
    test::TempDir dir;
    fs::path longFolder = dir.Path();
    for (int i = 0; i < 7; ++i) longFolder /= std::string(40, static_cast<char>('a' + i));
    fs::create_directories(longFolder);
    // UTF-8 spellings: a-umlaut, an en dash, Cyrillic.
    for (const char* pszName : {"a006-Bericht-\xC3\xA4.xml", "a021 \xE2\x80\x93 Woche.csv",
                                "dm01-\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.xml"}) {
        for (const fs::path& folder : {dir.Path(), longFolder}) {
            SCOPED_TRACE(fs::path(folder / fs::u8path(pszName)).u8string());
            const fs::path temporary = folder / fs::u8path(std::string(".") + pszName + ".tmp");
            const fs::path target = folder / fs::u8path(pszName);
            if (folder == longFolder) {
                ASSERT_GT(target.native().size(), 260u);
            }
            test::WriteFileBytes(target, "older");
            WriteInPlace(RealFileSystem(), temporary, target, "new");
            EXPECT_EQ(test::ReadFileBytes(target), "new");
            EXPECT_FALSE(fs::exists(temporary));
            EXPECT_TRUE(RealFileSystem().Remove(target)) << LastSystemErrorText();
            EXPECT_FALSE(fs::exists(target));
        }
    }
}

// The system's sync calls, watched: each records what it was given and what
// the price file held at that moment, then does its work.
struct SyncCall {
    bool bFolder;
    long long nFileSize;       // of the descriptor synced; -1 for a folder
    std::string strPriceFile;  // the price file's bytes at the moment of the call
};
std::vector<SyncCall> g_syncCalls;
fs::path g_watchedPriceFile;
DeviceSyncCalls g_systemSyncCalls;

int WatchedSyncFile(int nFd) {
    g_syncCalls.push_back({false, test::DescriptorSize(nFd), test::ReadFileBytes(g_watchedPriceFile)});
    return g_systemSyncCalls.pfnSyncFile(nFd);
}
int WatchedSyncFolder(int nFd) {
    g_syncCalls.push_back({true, -1, test::ReadFileBytes(g_watchedPriceFile)});
    return g_systemSyncCalls.pfnSyncFolder(nFd);
}
class DeviceSync : public testing::Test {
protected:
    void SetUp() override {
        g_systemSyncCalls = SystemDeviceSyncCalls();
        g_syncCalls.clear();
        fs::create_directory(m_dir.Path() / "Desktop");
        m_platform.desktop = m_dir.Path() / "Desktop";
        g_watchedPriceFile = m_dir.Path() / "Desktop" / "a006price.txt";
        test::WriteFileBytes(g_watchedPriceFile, "older");
        test::WriteFileBytes(m_dir / "a006.xml", test::ReportWithObjects(test::ReportObject("num11", "23.75") +
                                                                         test::ReportObject("cusprdnum1", "10452")));
    }
    void TearDown() override { SystemDeviceSyncCalls() = g_systemSyncCalls; }
    ConversionOutcome Convert() { return RunPriceConversion(m_dir / "a006.xml", m_platform, m_fileSystem); }

    test::TempDir m_dir;
    test::FakePlatform m_platform;
    test::FailingFileSystem m_fileSystem{test::FailingFileSystem::Step::None};
};

// The whole file reaches the device before it replaces the older one, and
// (where folders sync) the rename after it.
TEST_F(DeviceSync, TheFileIsSyncedBeforeTheReplaceAndItsFolderAfter) {
    for (const bool bNamed : {false, true}) {
        SCOPED_TRACE(bNamed ? "named" : "unnamed");
        test::WriteFileBytes(g_watchedPriceFile, "older");
        g_syncCalls.clear();
        m_fileSystem.bNamedTemporaryFiles = bNamed;
        SystemDeviceSyncCalls() = {WatchedSyncFile, WatchedSyncFolder};
        ASSERT_EQ(Convert(), ConversionOutcome::Completed);
        SystemDeviceSyncCalls() = g_systemSyncCalls;
        const std::string strNew = "10452,23.75\r\n";
        ASSERT_EQ(test::ReadFileBytes(g_watchedPriceFile), strNew);
        ASSERT_GE(g_syncCalls.size(), 1u);
        EXPECT_FALSE(g_syncCalls[0].bFolder);
        EXPECT_EQ(g_syncCalls[0].nFileSize, static_cast<long long>(strNew.size()));
        EXPECT_EQ(g_syncCalls[0].strPriceFile, "older");
#ifdef _WIN32
        EXPECT_EQ(g_syncCalls.size(), 1u);  // NTFS keeps the rename in its journal
#else
        ASSERT_EQ(g_syncCalls.size(), 2u);
        EXPECT_TRUE(g_syncCalls[1].bFolder);
        EXPECT_EQ(g_syncCalls[1].strPriceFile, strNew);
#endif
    }
}

#ifndef _WIN32
int FailingSyncFolder(int) {
    errno = EIO;
    return -1;
}

int g_nSyncError = 0;
int SyncFailingWith(int) {
    errno = g_nSyncError;
    return -1;
}

// A file system that cannot sync at all (fsync gives EINVAL on a pipe, a
// FUSE or a network file system, ENOSYS or ENOTSUP elsewhere) fails no
// write; any other error of the sync does.
TEST_F(DeviceSync, ASyncTheFileSystemDoesNotOfferIsNoFailure) {
    const struct {
        int nError;
        bool bSynced;
    } kCases[] = {{EINVAL, true}, {ENOSYS, true}, {ENOTSUP, true}, {EIO, false}, {ENOSPC, false}};
    const fs::path file = m_dir.Path() / "synced";
    for (const auto& kase : kCases) {
        SCOPED_TRACE(std::strerror(kase.nError));
        g_nSyncError = kase.nError;
        SystemDeviceSyncCalls() = {SyncFailingWith, SyncFailingWith};
        std::FILE* pFile = std::fopen(file.c_str(), "wb");
        ASSERT_NE(pFile, nullptr);
        EXPECT_EQ(RealFileSystem().Sync(pFile), kase.bSynced);
        std::fclose(pFile);
        EXPECT_EQ(RealFileSystem().SyncFolder(m_dir.Path()), kase.bSynced);
        SystemDeviceSyncCalls() = g_systemSyncCalls;
    }
}

// The file is in place, so the run completes, and says what it could not confirm.
TEST_F(DeviceSync, AFailedFolderSyncIsToldWithTheCompletion) {
    SystemDeviceSyncCalls().pfnSyncFolder = FailingSyncFolder;
    ASSERT_EQ(Convert(), ConversionOutcome::Completed);
    EXPECT_EQ(test::ReadFileBytes(g_watchedPriceFile), "10452,23.75\r\n");
    ASSERT_EQ(m_platform.messages.size(), 1u);
    const std::string strNote =
        "The price file is in place, but the system could not confirm that it is safe on the disk (Input/output error).";
    EXPECT_EQ(m_platform.messages[0].strText, test::CompletionMessage(1) + "\n" + strNote);
    EXPECT_EQ(m_platform.messages[0].strDetails, strNote);
    EXPECT_EQ(m_platform.messages[0].meaning, MessageMeaning::Completion);
}
#endif

#ifdef _WIN32
TEST(WindowsPaths, AbsolutePathsTakeTheLongForm) {
    const struct {
        const wchar_t* pszPath;
        const wchar_t* pszExtended;
    } kCases[] = {
        {L"C:\\Users\\J\u00f6rg\\Desktop\\a006price.txt", L"\\\\?\\C:\\Users\\J\u00f6rg\\Desktop\\a006price.txt"},
        {L"C:/Users/x/./Desktop/../Desktop/a006price.txt", L"\\\\?\\C:\\Users\\x\\Desktop\\a006price.txt"},
        {L"\\\\server\\share\\a006.xml", L"\\\\?\\UNC\\server\\share\\a006.xml"},
        {L"\\\\?\\C:\\already\\long", L"\\\\?\\C:\\already\\long"},
        {L"reports\\a006.xml", L"reports\\a006.xml"},  // relative: no long form exists
    };
    for (const auto& pathCase : kCases)
        EXPECT_EQ(ExtendedLengthPath(pathCase.pszPath), pathCase.pszExtended) << fs::path(pathCase.pszPath).u8string();
}
#endif

}  // namespace
}  // namespace tarvex
