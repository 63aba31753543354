// The high-score file with a full table of 100 entries: encoding it to MS-NRBF and decoding it, next to a
// naive baseline that writes (and reads) the same canonical bytes field by field through a std::ostream
// (std::istream), with no graph, no id maps and no checks. The baseline reader only knows the canonical
// layout the game writes; the game's reader takes every layout another writer may choose and checks every
// record, so its ratio is the price of that. Saving (temporary file, fsync, rename) and loading (read,
// decode, sort) the file are measured too.
//
// After the table it prints the baseline time over the game's time for writing and reading.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "ui/HighScores.h"
#include "ui/HighScoresFile.h"

namespace mh {
namespace {

const char* const kLevels[] = {"LEVEL 1 - THE ASHEN DEEP", "LEVEL 2 - HALLS OF THE HOLLOW KING",
                               "LEVEL 3 - THE DROWNED CRYPT"};

// Scores fall from 137000 (100 * 1370) for the first entry to 1370 for the last, so the table is
// already in descending order. Both text fields are set in every entry, so the null branches of
// the baseline are not exercised by this data.
HighScores FullTable() {
    HighScores t;
    for (int i = 0; i < 100; ++i)
        t.scoreList.Add({"PLAYER " + std::to_string(i + 1), kLevels[i % 3], int64_t(100 - i) * 1370});
    return t;
}

namespace naive {

// Writes the low byte first, whatever the byte order of the machine. The value goes through
// uint32_t so that negative numbers shift as plain bits: -1 becomes four 0xFF bytes, and 1370
// (0x55A) becomes 5A 05 00 00.
void I32(std::ostream& out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.put(char((uint32_t(v) >> (8 * i)) & 0xFF));
}
void I64(std::ostream& out, int64_t v) {
    for (int i = 0; i < 8; ++i)
        out.put(char((uint64_t(v) >> (8 * i)) & 0xFF));
}
// The length prefix holds seven bits per byte, low bits first, with the high bit set while more
// bytes follow. A length of 200 gives C8 01: the low seven bits are 0x48, and 1 is left over. The
// loop tests at the end so that an empty string still writes its single zero byte.
void Lps(std::ostream& out, const std::string& s) {
    uint32_t n = uint32_t(s.size());
    do {
        uint8_t b = n & 0x7F;
        n >>= 7;
        out.put(char(n ? b | 0x80 : b));
    } while (n);
    out.write(s.data(), std::streamsize(s.size()));
}

// Object ids are fixed by position: 1 is the root, 2 the library, 3 the list, 4 its array, then
// one id per score from 5, then the strings. Records refer to each other by these numbers, and
// main compares the result with the game's bytes, so a changed field, id or order here stops the
// benchmark from running. Read skips by the same field widths and has to change with it.
std::string Write(const HighScores& t) {
    std::ostringstream out;
    const std::string list = "System.Collections.Generic.List`1[[Score, " + t.libraryName + "]]";
    const int32_t n = int32_t(t.scoreList.size()), cap = t.scoreList.capacity();
    out.put(0);
    I32(out, 1);
    I32(out, -1);
    I32(out, 1);
    I32(out, 0);
    out.put(0x0C);
    I32(out, 2);
    Lps(out, t.libraryName);
    out.put(0x05);
    I32(out, 1);
    Lps(out, "HighScores");
    I32(out, 1);
    Lps(out, "scoreList");
    out.put(3);
    Lps(out, list);
    I32(out, 2);
    out.put(0x09);
    I32(out, 3);
    out.put(0x04);
    I32(out, 3);
    Lps(out, list);
    I32(out, 3);
    Lps(out, "_items");
    Lps(out, "_size");
    Lps(out, "_version");
    out.put(4);
    out.put(0);
    out.put(0);
    Lps(out, "Score[]");
    I32(out, 2);
    out.put(8);
    out.put(8);
    out.put(0x09);
    I32(out, 4);
    I32(out, n);
    I32(out, t.scoreList.version());
    out.put(0x07);
    I32(out, 4);
    out.put(0);
    I32(out, 1);
    I32(out, cap);
    out.put(4);
    Lps(out, "Score");
    I32(out, 2);
    // The array holds only five-byte references here; the score objects follow after the whole
    // array. The ids are promised in advance, so the loop that writes the objects must use the
    // same 5 + k.
    for (int32_t k = 0; k < n; ++k) {
        out.put(0x09);
        I32(out, 5 + k);
    }
    // Unused capacity is written as a run of nulls in the shortest form that fits: nothing for
    // none, one byte for a single null, two bytes up to 255, five bytes beyond. With 100 entries
    // and a capacity of 128, the 28 empty slots become 0D 1C.
    int32_t nulls = cap - n;
    if (nulls == 1) {
        out.put(0x0A);
    } else if (nulls > 1 && nulls < 256) {
        out.put(0x0D);
        out.put(char(nulls));
    } else if (nulls >= 256) {
        out.put(0x0E);
        I32(out, nulls);
    }
    // String ids continue after the last score, so 100 scores take 5 to 104 and the first string
    // gets 105. A null string writes one byte and uses up no id.
    int32_t id = 5 + n;
    auto text = [&](const std::optional<std::string>& s) {
        if (!s) {
            out.put(0x0A);
            return;
        }
        out.put(0x06);
        I32(out, id++);
        Lps(out, *s);
    };
    for (int32_t k = 0; k < n; ++k) {
        // Only the first score spells out the class name, member names and types. Later ones give
        // their own id and then 5, the id of that first object, to reuse its layout.
        if (k == 0) {
            out.put(0x05);
            I32(out, 5);
            Lps(out, "Score");
            I32(out, 3);
            Lps(out, "playerName");
            Lps(out, "levelDescription");
            Lps(out, "playerScore");
            out.put(1);
            out.put(1);
            out.put(0);
            out.put(9);
            I32(out, 2);
        } else {
            out.put(0x01);
            I32(out, 5 + k);
            I32(out, 5);
        }
        const Score& s = t.scoreList[size_t(k)];
        text(s.playerName);
        text(s.levelDescription);
        I64(out, s.playerScore);
    }
    out.put(0x0B);
    return out.str();
}

int32_t I32(std::istream& in) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(in.get())) << (8 * i);
    return int32_t(v);
}
int64_t I64(std::istream& in) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(uint8_t(in.get())) << (8 * i);
    return int64_t(v);
}
// Five bytes of seven bits are enough for a 32-bit length, so the loop stops there even if the
// last byte has its high bit set. C8 01 gives 0x48 + (1 << 7) = 200.
std::string Lps(std::istream& in) {
    uint32_t n = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = uint8_t(in.get());
        n |= uint32_t(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) break;
    }
    std::string s(n, '\0');
    in.read(s.data(), std::streamsize(n));
    return s;
}
void Skip(std::istream& in, int bytes) {
    in.ignore(bytes);
}

// The canonical layout only, read straight through.
HighScores Read(const std::string& bytes) {
    std::istringstream in(bytes);
    HighScores t;
    // The header is one byte and four 32-bit integers (17), and the library record starts with its
    // type byte and id (5). The sums below are split the same way, one term per field or record
    // start passed over.
    Skip(in, 17 + 5);
    t.libraryName = Lps(in);
    Skip(in, 5);
    Lps(in);
    Skip(in, 4);
    Lps(in);
    Skip(in, 1);
    Lps(in);
    Skip(in, 4 + 5 + 5);
    Lps(in);
    Skip(in, 4);
    Lps(in);
    Lps(in);
    Lps(in);
    Skip(in, 3);
    Lps(in);
    Skip(in, 4 + 2 + 5);
    int32_t n = I32(in);
    int32_t version = I32(in);
    Skip(in, 1 + 4 + 1 + 4);
    int32_t cap = I32(in);
    Skip(in, 1);
    Lps(in);
    // Passes the library id and then the n references. They need not be resolved, because Write
    // emits the objects in slot order.
    Skip(in, 4 + 5 * n);
    int32_t nulls = cap - n;
    // The size of the null run follows from its length alone, matching the forms Write chooses
    // between.
    Skip(in, nulls == 0 ? 0 : nulls == 1 ? 1 : nulls < 256 ? 2 : 5);
    std::vector<Score> scores(static_cast<size_t>(n));
    // The type byte is consumed in either case. A null ends there and leaves the optional empty;
    // otherwise the string's id is skipped before its text.
    auto text = [&](std::optional<std::string>& out) {
        if (in.get() == 0x0A) return;
        Skip(in, 4);
        out = Lps(in);
    };
    for (int32_t k = 0; k < n; ++k) {
        if (k == 0) {
            Skip(in, 5);
            Lps(in);
            Skip(in, 4);
            Lps(in);
            Lps(in);
            Lps(in);
            Skip(in, 8);
        } else {
            // A repeated object has a type byte, its own id and the id of the layout: 1 + 4 + 4
            // bytes.
            Skip(in, 9);
        }
        text(scores[size_t(k)].playerName);
        text(scores[size_t(k)].levelDescription);
        scores[size_t(k)].playerScore = I64(in);
    }
    t.scoreList.Assign(std::move(scores), cap, version);
    return t;
}

}  // namespace naive

// Built once on first use and then shared, so constructing the table stays out of the timings;
// main's check already triggers it.
const HighScores& Table() {
    static const HighScores table = FullTable();
    return table;
}
// Comes from the game's encoder, and both readers are timed on this same string.
const std::string& Bytes() {
    static const std::string bytes = EncodeHighScores(Table());
    return bytes;
}

// Every benchmark counts the encoded size per iteration, which makes their bytes-per-second
// figures directly comparable.
void Report(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes().size()));
}

void BM_WriteGame(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeHighScores(Table()));
    Report(state);
}
BENCHMARK(BM_WriteGame)->Name("HighScores/Write/game")->Unit(benchmark::kMicrosecond);

void BM_WriteNaive(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(naive::Write(Table()));
    Report(state);
}
BENCHMARK(BM_WriteNaive)->Name("HighScores/Write/naiveStream")->Unit(benchmark::kMicrosecond);

void BM_ReadGame(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh table per iteration keeps the comparison even, since naive::Read also builds its
        // own each time.
        HighScores t;
        std::string error;
        benchmark::DoNotOptimize(DecodeHighScores(Bytes(), t, error));
        benchmark::DoNotOptimize(t);
    }
    Report(state);
}
BENCHMARK(BM_ReadGame)->Name("HighScores/Read/game")->Unit(benchmark::kMicrosecond);

void BM_ReadNaive(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(naive::Read(Bytes()));
    Report(state);
}
BENCHMARK(BM_ReadNaive)->Name("HighScores/Read/naiveStream")->Unit(benchmark::kMicrosecond);

// The folder is created on the first call only; later calls return the same path.
std::filesystem::path BenchFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() / "murkhold-bench-highscores";
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

void BM_SaveFile(benchmark::State& state) {
    const std::filesystem::path file = BenchFolder() / "MurkholdHighScores.dat";
    std::string error;
    for (auto _ : state)
        if (!WriteHighScoresFile(file, Table(), error)) state.SkipWithError(error.c_str());
    Report(state);
}
BENCHMARK(BM_SaveFile)->Name("HighScores/SaveFile")->Unit(benchmark::kMicrosecond);

void BM_LoadFile(benchmark::State& state) {
    const std::filesystem::path file = BenchFolder() / "MurkholdHighScores.dat";
    std::string error;
    // Written outside the timed loop, so only loading is measured and the benchmark also works
    // when a filter leaves out the saving one.
    if (!WriteHighScoresFile(file, Table(), error)) state.SkipWithError(error.c_str());
    for (auto _ : state) {
        HighScores t;
        if (ReadHighScoresFile(file, t, error) != HighScoresFileStatus::Read)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(t);
    }
    Report(state);
}
BENCHMARK(BM_LoadFile)->Name("HighScores/LoadFile")->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints as usual, then keeps each time under the benchmark's name for the ratio table in
    // main. The adjusted time is in the unit of the run, which is microseconds only because every
    // registration above asks for it. A later run of the same name replaces the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred) microseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> microseconds;
};

}  // namespace
}  // namespace mh

int main(int argc, char** argv) {
    using namespace mh;
    // The baseline must make the very bytes the game makes, and read them back to the same table.
    if (naive::Write(Table()) != Bytes() ||
        naive::Read(Bytes()).scoreList.items() != Table().scoreList.items()) {
        std::fprintf(stderr, "the baseline and the game disagree on the bytes of the table\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing before the ratios are printed.
    std::filesystem::remove_all(BenchFolder(), ec);

    std::printf("\n100 entries, %zu bytes %12s %14s %10s\n", Bytes().size(), "game", "naive stream", "ratio");
    for (const char* what : {"Write", "Read"}) {
        auto game = reporter.microseconds.find(std::string("HighScores/") + what + "/game");
        auto base = reporter.microseconds.find(std::string("HighScores/") + what + "/naiveStream");
        // A command-line filter may have left out one side, and then there is no ratio to print.
        if (game == reporter.microseconds.end() || base == reporter.microseconds.end()) continue;
        // The ratio is baseline over game, so above 1 the game is faster: 20 us against the game's
        // 10 us prints 2.00x.
        std::printf("%-24s %9.1f us %11.1f us %9.2fx\n", what, game->second, base->second,
                    base->second / game->second);
    }
    return 0;
}
