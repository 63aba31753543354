/*
 * Builds the message as file, line and text, leaving out a line number that is not positive.
 */
#include "tools/artbaker/BakeError.h"

#include <utility>

namespace mh::artbake {

// The base class is initialised first, so the message copies file before it is moved away.
BakeError::BakeError(std::string file, int line, const std::string& message)
    : std::runtime_error((line > 0 ? file + ":" + std::to_string(line) : file) + ": error: " + message),
      file_(std::move(file)),
      line_(line) {}

}  // namespace mh::artbake
