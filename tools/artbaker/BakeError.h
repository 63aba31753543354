#pragma once
// The one kind of failure the art baker reports: a problem in an input file, with the file and (when
// known) the line, so that the build log points the artist straight at it.

#include <stdexcept>
#include <string>

namespace mh::artbake {

class BakeError : public std::runtime_error {
public:
    // line 0 means the problem belongs to the file as a whole (missing, unreadable, a stale field).
    BakeError(std::string file, int line, const std::string& message);

    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string file_;
    int line_;
};

}  // namespace mh::artbake
