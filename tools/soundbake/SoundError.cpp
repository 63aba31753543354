/*
 * Builds the error text with its location in front, leaving out the number when line is 0.
 */
#include "tools/soundbake/SoundError.h"

namespace mh::soundbake {

namespace {

std::string Where(const std::string& file, int line) {
    return line > 0 ? file + ":" + std::to_string(line) : file;
}

}  // namespace

// The base class is initialised first, so Where reads file before it is moved from.
SoundError::SoundError(std::string file, int line, const std::string& message)
    : std::runtime_error(Where(file, line) + ": " + message), file_(std::move(file)), line_(line) {}

}  // namespace mh::soundbake
