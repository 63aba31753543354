#pragma once
// The high-score file: "/MurkholdHighScores.dat" in the data folder, the table as one MS-NRBF object graph
// (platform/persistence/Nrbf.h), the very bytes .NET's or Mono's BinaryFormatter writes for
//
//   [Serializable] class HighScores { public List<Score> scoreList; }
//   [Serializable] class Score { public string playerName; public string levelDescription; public long
//   playerScore; }
//
// so a program of theirs reads what the game writes, and the game reads what such a program writes: the
// list as a system class holding its array (capacity slots, the unused ones null), its count and its
// change counter; the first Score with its full class record, the others naming its metadata; every
// string a record of its own. The reader takes every shape such a writer may choose (members in any
// order, strings and Scores shared by reference or written in place, ids in any order, null runs split
// any way, other capacities and library names, typed primitives, the list as an ordinary class of a core
// library, an object[] for the array) and checks every step down the graph for the kind and class it
// expects, so a crafted file is "unreadable", never a crash.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/runtime/Limits.h"
#include "ui/HighScores.h"

namespace mh {

inline constexpr const char* kHighScoresFileName = "/MurkholdHighScores.dat";

// DataFolder() + "/MurkholdHighScores.dat".
std::string HighScoresFilePath();

std::string EncodeHighScores(const HighScores& table);
// The table exactly as the stream holds it (not sorted or trimmed). False, with the reason, when the bytes
// are not a high-score table.
bool DecodeHighScores(std::string_view bytes, HighScores& out, std::string& error);

enum class HighScoresFileStatus { Missing, Read, Unreadable };

// Reads the file (at most kMaxHighScoresFileBytes) into out, sorted and trimmed (Normalize); out is only
// written on Read. Unreadable, with the reason, for a file that cannot be read or is not a table.
HighScoresFileStatus ReadHighScoresFile(const std::filesystem::path& path, HighScores& out,
                                        std::string& error);
// Replaces the file whole (a temporary file, flushed, renamed over it). False, with the reason, when it
// could not be written; the old file is then as it was.
bool WriteHighScoresFile(const std::filesystem::path& path, const HighScores& table, std::string& error);

}  // namespace mh
