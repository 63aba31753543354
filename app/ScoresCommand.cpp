/*
 * Lists the high-score table or adds one entry to it. Both uses read the table first, and an
 * unreadable file ends the command before anything reaches the output stream. The long overload
 * writes only to the streams it is given; the short one binds it to the standard streams.
 */
#include "app/ScoresCommand.h"

#include <iostream>

#include "ui/HighScores.h"
#include "ui/HighScoresFile.h"

namespace mh {

// A backslash in the text is doubled, so a name made of a backslash and N still differs from the
// null mark.
std::string EscapeScoreText(const std::optional<std::string>& text) {
    if (!text) return "\\N";
    std::string out;
    out.reserve(text->size());
    for (char c : *text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

int RunScoresCommand(const Options& options, std::ostream& out, std::ostream& err) {
    const std::string path = options.scoresFile.empty() ? HighScoresFilePath() : options.scoresFile;
    HighScores table;
    std::string error;
    if (ReadHighScoresFile(path, table, error) == HighScoresFileStatus::Unreadable) {
        err << "murkhold: " << path << " is not a readable high-score table: " << error << "\n";
        return 3;
    }
    if (options.addScore) {
        // The rank is worked out before anything is stored: with rank 0 the file is not written at
        // all, yet "rank 0" is still printed with status 0.
        int rank = RankOf(table, options.addPoints);
        if (rank > 0) {
            InsertAtRank(table, Score{options.addName, options.addLevel, options.addPoints}, rank);
            if (!WriteHighScoresFile(path, table, error)) {
                err << "murkhold: the high scores were not saved: " << error << "\n";
                return 1;
            }
        }
        out << "rank " << rank << "\n";
        return 0;
    }
    // Ranks are counted from the list's order, starting at 1.
    int rank = 0;
    for (const Score& score : table.scoreList)
        out << ++rank << '\t' << EscapeScoreText(score.playerName) << '\t'
            << EscapeScoreText(score.levelDescription) << '\t' << score.playerScore << '\n';
    out << "count " << table.scoreList.size() << "\n";
    return 0;
}

int RunScoresCommand(const Options& options) {
    int result = RunScoresCommand(options, std::cout, std::cerr);
    std::cout.flush();
    return result;
}

}  // namespace mh
