#pragma once
// Plain-text information and error lines. Game code reports authoring faults and failed builds here;
// tests capture the lines with LogCapture instead of reading standard error.

#include <string>
#include <string_view>
#include <vector>

namespace mh {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // When set, information lines are not echoed to standard error (errors always are unless captured).
    static void SetQuiet(bool quiet);
};

// Collects every line written while it lives, instead of printing it. Captures nest: the innermost wins.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    std::vector<std::string> Texts(LogLevel level) const;
    // True when some captured line of the level contains the fragment.
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines_;
    LogCapture* outer_;
};

}  // namespace mh
