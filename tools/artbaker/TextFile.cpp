/*
 * Reads whole files and cuts text into lines and words for the parsers and error messages of the
 * baker. Only ReadTextFile touches the disk or throws a BakeError.
 */
#include "tools/artbaker/TextFile.h"

#include <fstream>
#include <sstream>

#include "tools/artbaker/BakeError.h"

namespace mh::artbake {

std::string ReadTextFile(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are, so WriteSprites can compare old and new text
    // exactly; SplitLines deals with '\r'.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw BakeError(file.string(), 0, "cannot open file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw BakeError(file.string(), 0, "cannot read file");
    return text.str();
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        // Steps over the newline, so a final one adds no empty line: "a\n\nb\n" gives "a", "" and
        // "b".
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Trailing blanks leave an empty run at the end, which is no word.
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view line) {
    size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    size_t end = line.find_last_not_of(" \t");
    return line.substr(begin, end - begin + 1);
}

std::string Quote(std::string_view text) {
    constexpr size_t kLongest = 40;
    std::string quoted;
    for (size_t i = 0; i < text.size() && i < kLongest; ++i) {
        const char c = text[i];
        quoted += (c >= ' ' && c < 127) ? c : '?';
    }
    if (text.size() > kLongest) quoted += "...";
    return quoted;
}

bool IsBlankOrComment(std::string_view line) {
    std::string_view trimmed = Trim(line);
    return trimmed.empty() || trimmed.front() == '#';
}

}  // namespace mh::artbake
