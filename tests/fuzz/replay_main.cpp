// Replays a fuzz target's corpus as an ordinary test: every file of the corpus folder
// goes through LLVMFuzzerTestOneInput, so inputs the fuzzer once found stay checked
// in builds without libFuzzer (and under the sanitizer preset).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(FuzzReplay, EveryCorpusFileRunsCleanly) {
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(TAILWAG_FUZZ_CORPUS))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no corpus files in " << TAILWAG_FUZZ_CORPUS;
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        std::ifstream in(f, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}
