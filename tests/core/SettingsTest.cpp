/*
 * Fixes the hash that turns animation parameter names into numbers, and the identifiers in
 * Settings built on it. The first test compares StringToHash with known FNV-1a values; the second
 * hashes each name again and compares it with its constant. A parameter added to Settings is
 * covered only once it has a row in that table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>

#include "core/Settings.h"
#include "platform/render/AnimationHash.h"

namespace mh {
namespace {

TEST(AnimationHashTest, IsThirtyTwoBitFnv1a) {
    struct Case {
        std::string_view name;
        uint32_t hash;
    };
    // Published FNV-1a reference values.
    const Case cases[] = {{"", 0x811c9dc5u}, {"a", 0xe40c292cu}, {"foobar", 0xbf9cf968u}};
    // The hash is an int, and a value such as 0x811c9dc5 does not fit the positive range, so it is
    // compared as unsigned.
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(StringToHash(c.name)), c.hash) << c.name;
}

TEST(SettingsTest, AnimationIdentifiersAreTheHashesOfTheirOwnNamesAndAllDiffer) {
    struct Case {
        int id;
        std::string_view name;
    };
    const Case cases[] = {
        {Settings::aimUp, "aimUp"},
        {Settings::aimDown, "aimDown"},
        {Settings::aimUpRight, "aimUpRight"},
        {Settings::aimUpLeft, "aimUpLeft"},
        {Settings::aimRight, "aimRight"},
        {Settings::aimLeft, "aimLeft"},
        {Settings::isIdle, "isIdle"},
        {Settings::isMoving, "isMoving"},
        {Settings::rollUp, "rollUp"},
        {Settings::rollRight, "rollRight"},
        {Settings::rollLeft, "rollLeft"},
        {Settings::rollDown, "rollDown"},
        {Settings::flipUp, "flipUp"},
        {Settings::flipRight, "flipRight"},
        {Settings::flipLeft, "flipLeft"},
        {Settings::flipDown, "flipDown"},
        {Settings::use, "use"},
        {Settings::open, "open"},
        {Settings::destroy, "destroy"},
    };
    // Inserting a value already present reports false, which exposes two names with the same
    // 32-bit hash. Such parameters could not be told apart by their identifiers.
    std::set<int> seen;
    for (const Case& c : cases) {
        EXPECT_EQ(c.id, StringToHash(c.name)) << c.name;
        EXPECT_TRUE(seen.insert(c.id).second) << c.name << " collides with another parameter";
    }
}

}  // namespace
}  // namespace mh
