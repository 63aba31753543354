#pragma once
// Reading the baker's line-based text sources.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mh::artbake {

// Whole file as text; a missing or unreadable file is a BakeError naming it.
std::string ReadTextFile(const std::filesystem::path& file);

// Lines without their terminators ("\n" or "\r\n"); trailing blanks are kept so grids can be measured.
std::vector<std::string> SplitLines(std::string_view text);

// Whitespace-separated words of a line.
std::vector<std::string> SplitWords(std::string_view line);

// Line without leading and trailing blanks.
std::string_view Trim(std::string_view line);

// Text of an input line fit to quote in an error line: non-printable bytes as '?', cut after 40 characters.
std::string Quote(std::string_view text);

// A line the parsers skip: empty, only blanks, or a comment starting with '#'.
bool IsBlankOrComment(std::string_view line);

}  // namespace mh::artbake
