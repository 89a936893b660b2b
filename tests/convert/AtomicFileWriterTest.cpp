// How the writer takes a hidden name for its temporary file: a name another
// file holds is passed over for the next, any other refusal stops at once.

#include "TestSupport.h"
#include "files/AtomicFileWriter.h"
#include "files/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// Offers no unnamed files, and refuses the first names it is asked for
// with nError, as if other files held them.
class TakenNamesFileSystem : public FileSystem {
public:
    TakenNamesFileSystem(unsigned nRefused, int nError) : m_nRefused(nRefused), m_nError(nError) {}

    std::FILE* CreateUnnamed(const fs::path&) override {
        errno = ENOTSUP;
        return nullptr;
    }
    std::FILE* CreateExclusive(const fs::path& path) override {
        names.push_back(path);
        if (names.size() <= m_nRefused) {
            errno = m_nError;
            return nullptr;
        }
        return FileSystem::CreateExclusive(path);
    }

    std::vector<fs::path> names;  // every name asked for, in order

private:
    unsigned m_nRefused;
    int m_nError;
};

struct NameCase {
    const char* pszName;
    unsigned nRefused;
    int nError;
    bool bOpens;
    std::size_t nNamesAsked;
};

TEST(AtomicFileWriterNames, ATakenNameIsPassedOverAndAnyOtherRefusalStops) {
    const NameCase kCases[] = {
        {"first name free", 0, EEXIST, true, 1},
        {"two names taken", 2, EEXIST, true, 3},
        {"every name taken", 1000, EEXIST, false, 100},
        {"no permission", 1, EACCES, false, 1},
        {"disk full", 1, ENOSPC, false, 1},
    };
    for (const NameCase& kase : kCases) {
        SCOPED_TRACE(kase.pszName);
        test::TempDir dir;
        const fs::path target = dir.Path() / "a006price.txt";
        TakenNamesFileSystem fileSystem(kase.nRefused, kase.nError);
        AtomicFileWriter writer(target, fileSystem);
        ASSERT_EQ(writer.Open(), kase.bOpens) << writer.Result().Description();
        EXPECT_EQ(fileSystem.names.size(), kase.nNamesAsked);
        for (std::size_t i = 1; i < fileSystem.names.size(); ++i)
            EXPECT_NE(fileSystem.names[i], fileSystem.names[i - 1]);
        // Each name's random part is its own, not only its attempt's number.
        std::set<std::string> randomParts;
        for (const fs::path& name : fileSystem.names)
            randomParts.insert(name.filename().string().substr(std::string(".a006price.txt.").size(), 8));
        EXPECT_EQ(randomParts.size(), fileSystem.names.size());
        if (!kase.bOpens) continue;
        ASSERT_TRUE(writer.Write("10452,23.75\r\n"));
        ASSERT_TRUE(writer.Commit()) << writer.Result().Description();
        EXPECT_EQ(test::ReadFileBytes(target), "10452,23.75\r\n");
        EXPECT_EQ(test::ListFolder(dir.Path()), std::vector<std::string>{"a006price.txt"});
    }
}

}  // namespace
}  // namespace tarvex
