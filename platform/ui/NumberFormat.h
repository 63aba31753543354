#pragma once
// Numbers as the interface shows them.

#include <cstdint>
#include <string>

namespace mh {

// The score format "###,###0": the whole number with its digits grouped by thousands with commas, at least
// one digit, a leading minus for negatives (0 → "0", 1234567 → "1,234,567", -1234 → "-1,234").
std::string FormatScore(int64_t value);

}  // namespace mh
