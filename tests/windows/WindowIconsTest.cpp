// The main window's icons: each at the size of its use for the DPI, the
// small one for the caption and the taskbar, the large one for Alt+Tab.

#include "IconWidth.h"
#include "WindowIcons.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvex::win {
namespace {

constexpr WORD kIconGroup = 128;

TEST(WindowIcons, EachIconHasTheSizeOfItsUseAtTheDpi) {
    const HMODULE hProgram = LoadLibraryExW(std::filesystem::absolute(TARVEX_EXE).wstring().c_str(), nullptr,
                                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(hProgram, nullptr);
    const struct {
        UINT nDpi;
        int nLarge, nSmall;
    } kCases[] = {{96, 32, 16}, {120, 40, 20}, {144, 48, 24}, {192, 64, 32}};
    for (const auto& scale : kCases) {
        const WindowIcons icons(hProgram, kIconGroup, scale.nDpi);
        EXPECT_EQ(IconWidth(icons.Large()), scale.nLarge) << scale.nDpi;
        EXPECT_EQ(IconWidth(icons.Small()), scale.nSmall) << scale.nDpi;
    }
    FreeLibrary(hProgram);
}

TEST(WindowIcons, AMissingGroupGivesNoIcons) {
    const WindowIcons icons(GetModuleHandleW(nullptr), kIconGroup + 1, 96);
    EXPECT_EQ(icons.Large(), nullptr);
    EXPECT_EQ(icons.Small(), nullptr);
}

}  // namespace
}  // namespace tarvex::win
