/*
 * Counts error lines, then hands each line to the innermost live LogCapture or, without one, to
 * stderr. Captures chain through outer_, so they must be destroyed in reverse order of creation.
 * Quiet mode drops info lines bound for stderr, while a capture still receives them.
 */
#include "platform/runtime/Log.h"

#include <atomic>
#include <cstdio>

#include "platform/runtime/LogCounter.h"

namespace mh {

namespace {
LogCapture* g_capture = nullptr;
bool g_quiet = false;
std::atomic<size_t> g_errors{0};
}  // namespace

size_t ErrorLinesWritten() {
    return g_errors;
}

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}
void Log::SetQuiet(bool quiet) {
    g_quiet = quiet;
}

void Log::Write(LogLevel level, std::string_view text) {
    // Counted before the capture is looked at, so captured errors raise the total too.
    if (level == LogLevel::Error) ++g_errors;
    if (g_capture) {
        g_capture->lines_.push_back({level, std::string(text)});
        return;
    }
    if (level == LogLevel::Info && g_quiet) return;
    // A string_view need not end in a zero byte, so its length goes along as the precision.
    std::fprintf(stderr, "%s: %.*s\n", level == LogLevel::Info ? "info" : "error", int(text.size()),
                 text.data());
}

LogCapture::LogCapture() : outer_(g_capture) {
    g_capture = this;
}
LogCapture::~LogCapture() {
    g_capture = outer_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogLevel level) const {
    size_t n = 0;
    for (const auto& l : lines_)
        n += l.level == level;
    return n;
}

}  // namespace mh
