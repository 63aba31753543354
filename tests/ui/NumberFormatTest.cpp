/*
 * Checks FormatScore against a table of whole numbers, up to both ends of int64_t.
 */
#include "platform/ui/NumberFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace mh {
namespace {

// The sign is no digit: -999 gets no comma. The smallest int64_t has no positive counterpart, so
// it cannot simply be negated.
TEST(FormatScore, GroupsThousandsWithCommas) {
    struct Case {
        int64_t value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {1234567, "1,234,567"},
        {-1234, "-1,234"},
        {-999, "-999"},
        {int64_t(1) << 40, "1,099,511,627,776"},
        {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatScore(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace mh
