// libFuzzer target for the stream reader: the first two bytes choose the
// window, the batch size, the largest read, whether batch ends are guessed
// and whether workers parse the batches; the rest is the report. The stream reader must give what the
// whole-document reader gives: the same status, the same words, and on
// success the same rows, count and character set, with the texts decoded
// for the text forms and for the XML forms.
//
// An ordinary test (tests/fuzz) replays the same function over the seeds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "StreamCases.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    using namespace tarvex::test;
    if (nSize < 2) return 0;
    const tarvex::ReportStreamOptions options = OptionsFromBytes(pData[0], pData[1]);
    const std::string strReport(reinterpret_cast<const char*>(pData) + 2, nSize - 2);
    for (const bool bToUtf8 : {false, true}) {
        const std::string strDifference =
            Difference(ReadWhole(strReport, bToUtf8), ReadStreamed(strReport, options, bToUtf8));
        if (!strDifference.empty()) {
            std::fprintf(stderr,
                         "stream reader fuzzer: window %zu, batch %zu, reads of %zu, %u parse threads%s%s: %s\n",
                         options.nWindowBytes, options.nBatchBytes, options.nLargestRead, options.nParseThreads,
                         options.bQuickBatchEnds ? "" : ", exact scanner", bToUtf8 ? ", texts in UTF-8" : "",
                         strDifference.c_str());
            std::abort();
        }
    }
    return 0;
}
