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
#include <filesystem>

namespace tarvex {
namespace {

namespace fs = std::filesystem;

void WriteThrough(FileSystem& fileSystem, const fs::path& path, const std::string& strBytes) {
    std::FILE* pFile = fileSystem.CreateExclusive(path);
    ASSERT_NE(pFile, nullptr) << path.u8string() << ": " << LastSystemErrorText();
    EXPECT_TRUE(fileSystem.Write(pFile, strBytes.data(), strBytes.size()));
    EXPECT_TRUE(fileSystem.Sync(pFile));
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

    WriteThrough(RealFileSystem(), dir.Path() / "new.txt", "10452,23.75\r\n");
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
            WriteThrough(RealFileSystem(), temporary, "new");
            EXPECT_TRUE(RealFileSystem().Rename(temporary, target)) << LastSystemErrorText();
            EXPECT_EQ(test::ReadFileBytes(target), "new");
            EXPECT_FALSE(fs::exists(temporary));
            EXPECT_TRUE(RealFileSystem().Remove(target)) << LastSystemErrorText();
            EXPECT_FALSE(fs::exists(target));
        }
    }
}

#ifdef _WIN32
TEST(WindowsFiles, ATemporaryNameIsHiddenUntilItTakesItsPlace) {
    test::TempDir dir;
    const fs::path temporary = dir.Path() / ".a006price.txt.1234.tmp";
    const fs::path target = dir.Path() / "a006price.txt";
    WriteThrough(RealFileSystem(), temporary, "new");
    EXPECT_TRUE(GetFileAttributesW(temporary.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(RealFileSystem().Rename(temporary, target));
    EXPECT_FALSE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    WriteThrough(RealFileSystem(), dir.Path() / "a006-visible.txt", "new");
    EXPECT_FALSE(GetFileAttributesW((dir.Path() / "a006-visible.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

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
