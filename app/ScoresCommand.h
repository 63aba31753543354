#pragma once
// murkhold scores [--file F] [--add NAME LEVEL SCORE]: the high-score table for people and scripts.
//
// Prints one line per entry, best first: rank, TAB, name, TAB, level description, TAB, score as a plain
// integer. In the texts "\\", TAB, line feed and carriage return are written \\, \t, \n and \r, and a
// null text is \N; the last line is "count N". With --add, the entry is ranked and stored as the game
// stores a finished run's score, and the one line printed is "rank N" (0: the table has no place for it,
// and nothing is stored). The file is the data folder's unless --file names another; a missing file is
// an empty table.
//
// Exit status: 0 done; 1 the table could not be saved (the file is as it was); 3 the file is not a
// readable high-score table (one line on standard error; the file is left untouched).

#include <optional>
#include <ostream>
#include <string>

#include "app/CommandLine.h"

namespace mh {

int RunScoresCommand(const Options& options, std::ostream& out, std::ostream& err);
int RunScoresCommand(const Options& options);

// A text as the table's lines write it.
std::string EscapeScoreText(const std::optional<std::string>& text);

}  // namespace mh
