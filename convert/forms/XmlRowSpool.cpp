#include "forms/XmlRowSpool.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace tarvex {
namespace {

// Beyond this the rows go to the file, a piece at a time.
constexpr std::size_t kHeldInMemory = std::size_t(1) << 20;

// The rows are kept as the lengths and bytes of these, in this order.
constexpr auto& kFields = kPriceDocumentFields;

// The lowest byte goes first: 300 is stored as 2C 01 00 00, and Replay rebuilds it from the last
// byte down.
void AppendLength(std::string& strOut, std::uint32_t nLength) {
    for (int i = 0; i < 4; ++i) strOut += static_cast<char>((nLength >> (8 * i)) & 0xFF);
}

// An unnamed file that goes when it is closed. On Windows tmpfile() puts it
// in the drive's root, which a user may not write: the user's folder instead.
[[nodiscard]] std::FILE* OpenUnnamedTemporaryFile() {
#ifdef _WIN32
    wchar_t szFolder[MAX_PATH + 1];
    wchar_t szPath[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, szFolder) || !GetTempFileNameW(szFolder, L"tvx", 0, szPath)) return nullptr;
    const HANDLE hFile = CreateFileW(szPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        DeleteFileW(szPath);
        return nullptr;
    }
    const int nFd = _open_osfhandle(reinterpret_cast<intptr_t>(hFile), _O_BINARY | _O_RDWR);
    if (nFd < 0) {
        CloseHandle(hFile);
        return nullptr;
    }
    std::FILE* pFile = _fdopen(nFd, "w+b");
    if (!pFile) _close(nFd);
    return pFile;
#else
    return std::tmpfile();
#endif
}

}  // namespace

XmlRowSpool::~XmlRowSpool() {
    if (m_pFile) std::fclose(m_pFile);
}

void XmlRowSpool::WriteRow(PriceRow& row) {
    for (std::string PriceRow::*pField : kFields) {
        std::string& strValue = row.*pField;
        AppendLength(m_strBytes, static_cast<std::uint32_t>(strValue.size()));
        m_strBytes += strValue;
        // XmlPriceRowWriter empties the same four fields, so the walk goes on with the same row
        // whichever of the two it writes to.
        strValue.clear();
    }
    if (m_strBytes.size() >= kHeldInMemory) Spill();
}

void XmlRowSpool::Spill() {
    if (!m_bFailed) {
        if (!m_pFile) m_pFile = OpenUnnamedTemporaryFile();
        if (!m_pFile || std::fwrite(m_strBytes.data(), 1, m_strBytes.size(), m_pFile) != m_strBytes.size())
            m_bFailed = true;
    }
    m_strBytes.clear();
}

bool XmlRowSpool::Replay(const std::function<void(PriceRow&)>& writeRow, std::string& strError) {
    // Once a file exists, the last rows must follow the others into it to keep their order. A
    // failure here shows in m_bFailed, checked next.
    if (m_pFile && !m_strBytes.empty()) Spill();
    // C requires a flush or a seek between writing and reading the same stream.
    if (m_bFailed || (m_pFile && (std::fflush(m_pFile) != 0 || std::fseek(m_pFile, 0, SEEK_SET) != 0))) {
        strError = "the rows could not be held in a temporary file";
        return false;
    }
    // The bytes of the rows, from the file a piece at a time, or from memory.
    std::string strPiece;
    std::size_t nAt = 0;
    if (!m_pFile) strPiece.swap(m_strBytes);
    const auto refill = [&] {
        if (nAt < strPiece.size()) return true;
        if (!m_pFile) return false;
        strPiece.resize(kHeldInMemory);
        // A short read shrinks the piece to what arrived; an empty one means the end or an error,
        // which ferror tells apart after the loop.
        strPiece.resize(std::fread(&strPiece[0], 1, kHeldInMemory, m_pFile));
        nAt = 0;
        return !strPiece.empty();
    };
    const auto take = [&](std::size_t nCount, std::string& strOut) {
        strOut.clear();
        // A value may straddle two pieces: with 1 byte left, a 4-byte length takes that one and 3
        // from the next. A count of 0 succeeds without reading, so an empty last field is not
        // mistaken for missing data.
        while (strOut.size() < nCount) {
            if (!refill()) return false;
            const std::size_t nTaken = std::min(nCount - strOut.size(), strPiece.size() - nAt);
            strOut.append(strPiece, nAt, nTaken);
            nAt += nTaken;
        }
        return true;
    };
    PriceRow row;
    std::string strLength;
    // Data may end only here, between rows; running out inside a row is an error.
    while (refill()) {
        for (std::string PriceRow::*pField : kFields) {
            std::uint32_t nLength = 0;
            if (take(4, strLength))
                for (int i = 3; i >= 0; --i) nLength = (nLength << 8) | static_cast<unsigned char>(strLength[i]);
            if (strLength.size() != 4 || !take(nLength, row.*pField)) {
                strError = "the rows held in a temporary file could not be read back";
                return false;
            }
        }
        writeRow(row);
    }
    if (m_pFile && std::ferror(m_pFile)) {
        strError = "the rows held in a temporary file could not be read back";
        return false;
    }
    return true;
}

}  // namespace tarvex
