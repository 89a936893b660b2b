#include "XdgDesktopFolder.h"

#include "DesktopFolder.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tarvex {
namespace {

constexpr std::string_view kDesktopKey = "XDG_DESKTOP_DIR=";

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

bool IsNameCharacter(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
}

// The length of "$HOME" or "${HOME}" at i, 0 when neither stands there.
std::size_t HomeReferenceAt(std::string_view strLine, std::size_t i) {
    for (const std::string_view reference : {std::string_view("${HOME}"), std::string_view("$HOME")}) {
        if (strLine.substr(i, reference.size()) != reference) continue;
        const std::size_t nEnd = i + reference.size();
        if (reference[1] == '{' || nEnd == strLine.size() || !IsNameCharacter(strLine[nEnd])) return reference.size();
    }
    return 0;
}

// The value of an assignment as the shell makes it: quotes removed,
// backslash escapes undone, $HOME put in. Only the forms user-dirs files use
// are understood; any other "$" stays as it is. Ends at an unquoted blank.
// None when it uses $HOME and there is no home to put in.
[[nodiscard]] std::optional<std::string> ShellValue(std::string_view strLine, std::string_view strHome) {
    std::string strValue;
    bool bHomeUsed = false;
    char chQuote = '\0';
    for (std::size_t i = 0; i < strLine.size(); ++i) {
        const char ch = strLine[i];
        if (chQuote == '\'') {
            if (ch == '\'')
                chQuote = '\0';
            else
                strValue += ch;
            continue;
        }
        if (ch == '\\' && i + 1 < strLine.size()) {
            const char chNext = strLine[i + 1];
            // Inside double quotes only these lose their meaning.
            if (chQuote == '"' && chNext != '"' && chNext != '\\' && chNext != '$' && chNext != '`') {
                strValue += ch;
                continue;
            }
            strValue += chNext;
            ++i;
            continue;
        }
        if (const std::size_t nReference = HomeReferenceAt(strLine, i)) {
            strValue += strHome;
            bHomeUsed = true;
            i += nReference - 1;
            continue;
        }
        if (chQuote == '"') {
            if (ch == '"')
                chQuote = '\0';
            else
                strValue += ch;
            continue;
        }
        if (ch == '"' || ch == '\'') {
            chQuote = ch;
            continue;
        }
        if (IsBlank(ch) || ch == '\r') break;
        strValue += ch;
    }
    if (bHomeUsed && strHome.empty()) return std::nullopt;
    return strValue;
}

// The file's bytes, none when it can't be read. Through C stdio: a C++
// stream would make the runtime build its locale for this one file.
std::string ReadFile(const std::string& strPath) {
    std::string strBytes;
    std::FILE* pFile = std::fopen(strPath.c_str(), "rbe");
    if (!pFile) return strBytes;
    char szPiece[4096];
    for (std::size_t nRead; (nRead = std::fread(szPiece, 1, sizeof szPiece, pFile)) > 0;)
        strBytes.append(szPiece, nRead);
    std::fclose(pFile);
    return strBytes;
}

std::string Environment(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    return pszValue ? pszValue : "";
}

}  // namespace

std::string DesktopEntryOfUserDirs(std::string_view strUserDirs, std::string_view strHome) {
    std::optional<std::string> entry;
    for (std::size_t nStart = 0; nStart < strUserDirs.size();) {
        std::size_t nEnd = strUserDirs.find('\n', nStart);
        if (nEnd == std::string_view::npos) nEnd = strUserDirs.size();
        std::string_view strLine = strUserDirs.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        while (!strLine.empty() && IsBlank(strLine.front())) strLine.remove_prefix(1);
        // A comment line starts with "#", and so fails this test too.
        if (strLine.substr(0, kDesktopKey.size()) != kDesktopKey) continue;
        // The last assignment wins, as in the shell.
        entry = ShellValue(strLine.substr(kDesktopKey.size()), strHome);
    }
    return entry.value_or(std::string());
}

DesktopFolderLookup FindXdgDesktopFolder(const std::string& strHome, const std::string& strConfigHome) {
    // A relative XDG_CONFIG_HOME is to be ignored.
    std::string strConfigFolder;
    if (!strConfigHome.empty() && strConfigHome.front() == '/')
        strConfigFolder = strConfigHome;
    else if (!strHome.empty())
        strConfigFolder = strHome + "/.config";
    const std::string strEntry = strConfigFolder.empty()
                                     ? std::string()
                                     : DesktopEntryOfUserDirs(ReadFile(strConfigFolder + "/user-dirs.dirs"), strHome);
    if (!strEntry.empty()) return DesktopFolderLookup::Check(strEntry);
    if (strHome.empty()) return DesktopFolderLookup::NotNamed();
    return DesktopFolderLookup::Check(strHome + "/Desktop");
}

DesktopFolderLookup FindDesktopFolder() {
    return FindXdgDesktopFolder(Environment("HOME"), Environment("XDG_CONFIG_HOME"));
}

}  // namespace tarvex
