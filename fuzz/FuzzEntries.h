#pragma once
// One entry point per reader of a file the game takes from outside, shared by the libFuzzer programs
// (make fuzz, built with clang) and the corpus replay in the ordinary test build: every stored corpus
// file and every input that once broke a reader goes through the same function in both.
//
// Each entry hands the bytes to the reader exactly as the game does (as the file at an asset path, the
// settings file in the data folder, bytes in memory where the game reads memory) and then uses what loaded
// the way the game would, so a value that loads but cannot be used is found too. A reader that refuses the
// input is fine; a crash, a sanitizer report, a hang or an allocation without bound is the fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mh::fuzz {

// The targets, in the order make fuzz runs them; each names its folder under fuzz/corpus/.
const std::vector<std::string>& TargetNames();

// Sets the readers up and loads the game's own content the inputs refer to (done by the first Run too;
// libFuzzer's programs call it before their first input, so its time is not charged to one).
void Prepare();

// Feeds one input to the named target; returns the error lines the readers logged for it. Aborts (as a
// sanitizer would) when a reader breaks a promise it makes, such as a table that writes and reads back
// differently. An unknown target name aborts.
std::vector<std::string> Run(std::string_view target, const uint8_t* data, size_t size);

}  // namespace mh::fuzz
