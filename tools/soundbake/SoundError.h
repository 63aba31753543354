#pragma once
// The one kind of failure the sound baker reports: a problem in a source file, with the file and (when
// known) the line, so the build log points the sound author straight at it.

#include <stdexcept>
#include <string>

namespace mh::soundbake {

class SoundError : public std::runtime_error {
public:
    // line 0 means the problem belongs to the file as a whole (missing, unreadable, empty).
    SoundError(std::string file, int line, const std::string& message);

    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string file_;
    int line_;
};

}  // namespace mh::soundbake
