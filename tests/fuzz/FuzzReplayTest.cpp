// Every seed of the fuzzer and every input kept from its crashes, run through
// the fuzz target. The target aborts on a broken invariant and the
// sanitizers stop it on a memory fault, so getting through is the test; a
// report that is refused is a result like any other.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize);

namespace {

std::vector<std::filesystem::path> InputsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != "README.md") inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void ReplayAll(const std::filesystem::path& folder, std::size_t nAtLeast) {
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    const std::vector<std::filesystem::path> inputs = InputsIn(folder);
    EXPECT_GE(inputs.size(), nAtLeast) << folder;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.string());
        const std::string strBytes = ReadBytes(input);
        const auto start = std::chrono::steady_clock::now();
        // Copied into a buffer of its own size, so a read past the end shows
        // under AddressSanitizer as it would in the fuzzer.
        std::vector<std::uint8_t> buffer(strBytes.begin(), strBytes.end());
        EXPECT_EQ(LLVMFuzzerTestOneInput(buffer.data(), buffer.size()), 0);
        // A hang found by the fuzzer must stay fixed too; the bound is loose
        // enough for a sanitizer build on a slow machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
}

TEST(FuzzReplay, CorpusSeedsRunClean) { ReplayAll(TARVEX_FUZZ_CORPUS_DIR, 10); }

// Every input a crash was fixed for is kept; a folder found empty has lost them.
TEST(FuzzReplay, KeptCrashInputsRunClean) {
    ReplayAll(std::filesystem::path(TARVEX_TEST_DATA_DIR) / "fuzz-crashes", 3);
}

}  // namespace
