#pragma once
// How many error lines the program has written (captured ones too). A headless run exits non-zero when
// any was written, so a script sees content that is broken even though the run went on.

#include <cstddef>

namespace mh {

size_t ErrorLinesWritten();

}  // namespace mh
