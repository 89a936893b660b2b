// The help texts name what the rules accept: the kind table's codes and
// files, and the days of the week the date rule takes.

#include "run/HelpText.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvex {
namespace {

struct HelpCase {
    const char* pszName;
    std::string strText;
};

TEST(HelpText, NamesTheKindsAndTheAcceptedDays) {
    const HelpCase kCases[] = {{"desktop", DesktopHelpText("/home/u/Desktop")},
                               {"command line", CommandLineHelpText()}};
    for (const HelpCase& kase : kCases) {
        for (const char* pszNamed : {"a006, a021, a005, dm01 or dd01",
                                     "a006price.txt, a021price.csv, a005price.csv, dm01price.xml or dd01price.xml",
                                     "dm01 and dd01", ", a Sunday or a Friday."})
            EXPECT_NE(kase.strText.find(pszNamed), std::string::npos) << kase.pszName << ": " << pszNamed;
    }
    EXPECT_NE(DesktopHelpText("").find("(the desktop folder cannot be found)"), std::string::npos);
    // The window's label names neither key.
    for (const char* pszKey : {"Ctrl+O chooses the report file", "F1 shows this help"})
        EXPECT_NE(DesktopHelpText("/home/u/Desktop").find(pszKey), std::string::npos) << pszKey;
}

}  // namespace
}  // namespace tarvex
