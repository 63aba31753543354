// Damaged and hostile files, as a content author or a broken phone would make them: each is refused with
// a line saying what is wrong, never a crash, an abort, a hang or an allocation without bound. The inputs
// live in tests/fuzz/regressions/<target>/ and also run in the corpus replay.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"

namespace mh {
namespace {

namespace fs = std::filesystem;

struct HostileCase {
    const char* target;
    const char* file;
    const char* said;  // a fragment of the line that refuses it; null for an input that loads
};

std::vector<std::string> RunFile(const HostileCase& c) {
    std::ifstream in(fs::path(MURKHOLD_FUZZ_REGRESSIONS) / c.target / c.file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << c.file;
    return fuzz::Run(c.target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(HostileInputs, EachIsRefusedWithALineSayingWhy) {
    const HostileCase cases[] = {
        // Wrong-typed values where a reader once asked nlohmann for a value of another type.
        {"room_map", "infinite-string.tmj", "infinite"},
        {"room_map", "object-id-string.tmj", nullptr},  // Tiled's object ids are not read
        {"input_script", "down-string.json", "down must be true or false"},
        // Numbers past what a float or an int holds.
        {"input_script", "pointer-1e300.json", "expected a key, mouse, pointer"},
        {"template", "collider-1e39.json", "out of range"},
        {"template", "scale-1e300.json", "scale"},
        // Each value in bounds, their product not: held at the physics' bound instead of aborting Box2D.
        {"template", "nested-scale-1e9.json", nullptr},
        {"template", "nested-scale-circle-1e9.json", nullptr},
        {"room_map", "object-x-1e300.tmj", "pixels off the map"},
        {"room_map", "tile-width-huge.tmj", "tilewidth"},
        // Sizes that would allocate or loop without bound.
        {"template", "nested-3000.json", "nested more than 32 levels deep"},
        {"room_map", "width-2-31.tmj", "256"},
        {"room_map", "copy-width-1e9.tmj", "copyWidth"},
        {"tileset", "tilecount-2-31.tsj", "tilecount must be a whole number from 0 to 65536"},
        {"tileset", "tilecount-1e10.tsj", "tilecount must be a whole number from 0 to 65536"},
        {"tileset", "tilewidth-huge.tsj", "tilewidth and tileheight must be whole numbers from 1 to 1024"},
        {"scene", "pool-size-1e7.json", "poolSize: must be from 0 to 1024"},
        {"png", "size-5000.png", "is 5000 x 5000 pixels, more than 4096 on a side"},
        {"png", "size-2-24.png", "too large"},
        {"png", "chunk-length-1g.png", "a chunk runs past the end of the file"},
        {"ogg", "rate-2-31.ogg", "sample rate 2147483647 is not from 1000 to 192000 Hz"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(std::string(c.target) + "/" + c.file);
        std::vector<std::string> errors = RunFile(c);
        if (!c.said) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        bool said = false;
        for (const std::string& e : errors)
            said |= e.find(c.said) != std::string::npos;
        EXPECT_TRUE(said) << (errors.empty() ? std::string("(no error line)") : errors.front());
    }
}

}  // namespace
}  // namespace mh
