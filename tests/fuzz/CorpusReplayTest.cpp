// Every stored fuzz corpus file (fuzz/corpus/<target>/) and every input that once broke a reader
// (tests/fuzz/regressions/<target>/) through the same entry points the libFuzzer programs use, in the
// ordinary build: a reader that crashes, trips a sanitizer or breaks a promise on any of them fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"

namespace mh {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CorpusReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusReplay, EveryStoredInputIsReadOrRefused) {
    const std::string target = GetParam();
    std::vector<fs::path> files = FilesIn(fs::path(MURKHOLD_FUZZ_CORPUS) / target);
    ASSERT_FALSE(files.empty()) << "no seed corpus for " << target;
    for (const fs::path& f : FilesIn(fs::path(MURKHOLD_FUZZ_REGRESSIONS) / target))
        files.push_back(f);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        std::string bytes = Bytes(file);
        fuzz::Run(target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(fuzz::TargetNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace mh
