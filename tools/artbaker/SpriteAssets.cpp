/*
 * Describes each tile of a baked sheet as a small JSON file and keeps a folder of such files in
 * step with the sheet. MakeSprites works out the wanted values without touching the files;
 * WriteSprites brings the folder in line with them, and CheckSprites only compares and throws a
 * BakeError at the first difference. Both start from the set of names on disk and strike off each
 * tile of the sheet, so what remains belongs to no tile.
 */
#include "tools/artbaker/SpriteAssets.h"

#include <algorithm>
#include <set>

#include "tools/artbaker/BakeError.h"
#include "tools/artbaker/Image.h"
#include "tools/artbaker/TextFile.h"

namespace mh::artbake {
namespace {

// These fields are overwritten on writing and compared on checking; other keys are carried over.
// The order here is the order in the file text.
constexpr const char* kBakerFields[] = {"texture", "rect", "pivot", "pixelsPerUnit"};

bool IsBakerField(const std::string& key) {
    return std::find(std::begin(kBakerFields), std::end(kBakerFields), key) != std::end(kBakerFields);
}

std::filesystem::path Folder(const SheetDescription& sheet, const std::filesystem::path& spritesFolder) {
    return (spritesFolder / sheet.name).lexically_normal();
}

// The sprite files in the sheet's folder, by tile name.
std::set<std::string> ExistingNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    // A folder that does not exist counts as empty, so a first write creates every file and a
    // check reports the first tile as missing.
    if (!std::filesystem::is_directory(folder, error)) return names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.is_regular_file() && item.path().extension() == ".json")
            names.insert(item.path().stem().string());
    }
    return names;
}

nlohmann::json ReadSprite(const std::filesystem::path& file) {
    // With exceptions off, broken JSON yields a discarded value, which is not an object, so one
    // test covers both bad syntax and a wrong top-level type.
    nlohmann::json value = nlohmann::json::parse(ReadTextFile(file), nullptr, /*allow_exceptions=*/false);
    if (!value.is_object()) throw BakeError(file.string(), 0, "not a sprite: expected a JSON object");
    return value;
}

// One line per value, spaced the way people write JSON by hand: [0, 16, 16, 24].
std::string Compact(const nlohmann::json& value) {
    std::string text;
    if (value.is_array() || value.is_object()) {
        const bool array = value.is_array();
        text = array ? "[" : "{";
        bool first = true;
        // For an array, items() gives the index as the key, which is not printed. Nested values go
        // through the same function, so a whole physicsShape ends up on one line.
        for (const auto& [key, item] : value.items()) {
            text += first ? "" : ", ";
            // Dumping the key as a JSON string adds the quotes and escapes special characters.
            if (!array) text += nlohmann::json(key).dump() + ": ";
            text += Compact(item);
            first = false;
        }
        return text + (array ? "]" : "}");
    }
    return value.dump();
}

std::string FixHint(const SheetDescription& sheet, const std::filesystem::path& spritesFolder) {
    return " (run 'murkhold-artbake bake " + sheet.file.string() + " --write-sprites " +
           spritesFolder.string() + "')";
}

}  // namespace

// Gives one sprite per tile in id order. Texture paths are formed by comparing absolute,
// normalised paths, so the image need not exist on disk.
std::vector<SpriteAsset> MakeSprites(const SheetDescription& sheet, const BakedSheet& baked,
                                     const std::filesystem::path& spritesFolder) {
    const std::filesystem::path root =
        std::filesystem::absolute(spritesFolder).lexically_normal().parent_path();
    const std::filesystem::path image = std::filesystem::absolute(sheet.image).lexically_normal();
    const std::filesystem::path texture = image.lexically_relative(root);
    // The relative path is empty when none can be formed, for example across drives, and starts
    // with '..' when the image lies outside the root. The empty test must come first, as an empty
    // path has no first element to read.
    if (texture.empty() || *texture.begin() == "..") {
        throw BakeError(sheet.file.string(), 0,
                        "the image '" + sheet.image.string() + "' is outside the asset folder '" +
                            root.string() + "' of the sprites");
    }
    std::vector<SpriteAsset> sprites;
    for (const BakedSheet::Tile& tile : baked.tiles) {
        // Tiles are placed from the top, rects count from the bottom. In a picture 40 high, a tile
        // at y 0 with height 16 gets bottom 24, and one at y 16 with height 24 gets 0.
        const int bottom = baked.image.height() - tile.y - tile.height;
        sprites.push_back({tile.name,
                           {{"texture", texture.generic_string()},
                            {"rect", {tile.x, bottom, tile.width, tile.height}},
                            {"pivot", {0.5, 0.5}},
                            {"pixelsPerUnit", kPixelsPerUnit}}});
    }
    return sprites;
}

std::string SpriteText(const nlohmann::json& sprite) {
    std::vector<std::string> lines;
    for (const char* key : kBakerFields) {
        if (sprite.contains(key))
            lines.push_back(nlohmann::json(key).dump() + ": " + Compact(sprite.at(key)));
    }
    for (const auto& [key, value] : sprite.items()) {
        if (!IsBakerField(key)) lines.push_back(nlohmann::json(key).dump() + ": " + Compact(value));
    }
    std::string text = "{\n";
    for (size_t i = 0; i < lines.size(); ++i)
        text += "  " + lines[i] + (i + 1 < lines.size() ? ",\n" : "\n");
    return text + "}\n";
}

// MakeSprites throws before the loop starts if the image lies outside the asset folder, so nothing
// is written or removed in that case.
int WriteSprites(const SheetDescription& sheet, const BakedSheet& baked,
                 const std::filesystem::path& spritesFolder) {
    const std::filesystem::path folder = Folder(sheet, spritesFolder);
    std::set<std::string> stale = ExistingNames(folder);
    int changed = 0;
    for (const SpriteAsset& sprite : MakeSprites(sheet, baked, spritesFolder)) {
        const std::filesystem::path file = folder / (sprite.name + ".json");
        std::string old;
        nlohmann::json merged = sprite.value;
        // erase returns 1 when the file exists, and also takes the name off the list of files to
        // delete below.
        if (stale.erase(sprite.name)) {
            old = ReadTextFile(file);
            nlohmann::json existing = nlohmann::json::parse(old, nullptr, /*allow_exceptions=*/false);
            // Fields the baker does not own are copied into the new value. A file that does not
            // parse to an object has none to offer and is replaced entirely.
            if (existing.is_object()) {
                for (const auto& [key, value] : existing.items()) {
                    if (!IsBakerField(key)) merged[key] = value;
                }
            }
        }
        const std::string text = SpriteText(merged);
        // old stays empty for a new file, while the text never is, so new files are always
        // written. Unchanged ones are neither rewritten nor counted.
        if (text == old) continue;
        WriteFileAtomically(file, std::vector<uint8_t>(text.begin(), text.end()));
        ++changed;
    }
    for (const std::string& name : stale) {
        std::filesystem::remove(folder / (name + ".json"));
        ++changed;
    }
    return changed;
}

void CheckSprites(const SheetDescription& sheet, const BakedSheet& baked,
                  const std::filesystem::path& spritesFolder) {
    const std::filesystem::path folder = Folder(sheet, spritesFolder);
    const std::string fix = FixHint(sheet, spritesFolder);
    std::set<std::string> stale = ExistingNames(folder);
    for (const SpriteAsset& sprite : MakeSprites(sheet, baked, spritesFolder)) {
        const std::filesystem::path file = folder / (sprite.name + ".json");
        if (!stale.erase(sprite.name)) throw BakeError(file.string(), 0, "missing" + fix);
        const nlohmann::json actual = ReadSprite(file);
        // Values are compared as parsed JSON, so spacing and field order in the file make no
        // difference.
        for (const char* field : kBakerFields) {
            auto found = actual.find(field);
            if (found == actual.end() || *found != sprite.value.at(field)) {
                throw BakeError(file.string(), 0,
                                std::string(field) + " is " +
                                    (found == actual.end() ? "missing" : found->dump()) +
                                    ", the baked sheet has " + sprite.value.at(field).dump() + fix);
            }
        }
    }
    // The set is sorted, so the surplus file named is the first by name, whatever order the
    // directory listing had.
    if (!stale.empty()) {
        throw BakeError((folder / (*stale.begin() + ".json")).string(), 0,
                        "no tile of the sheet has this name" + fix);
    }
}

}  // namespace mh::artbake
