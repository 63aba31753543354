#include "tools/artbaker/TileLibrary.h"

#include <algorithm>

#include "tools/artbaker/BakeError.h"
#include "tools/artbaker/TextFile.h"

namespace mh::artbake {
namespace {

bool IsKind(const std::string& kind) {
    return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

bool IsHeader(std::string_view line) {
    return line.substr(0, 5) == "tile " || line == "tile";
}

}  // namespace

void TileLibrary::LoadFile(const std::filesystem::path& file) {
    Parse(ReadTextFile(file), file.string());
}

TileLibrary::Step TileLibrary::ParseRecolor(const std::vector<std::string>& pairs, const std::string& file,
                                            int line) const {
    Step step{Step::Type::Recolor, {}};
    for (size_t c = 0; c < step.map.size(); ++c)
        step.map[c] = static_cast<char>(c);
    if (pairs.empty()) throw BakeError(file, line, "'recolor' needs pairs like 'r>b' or 'red>moss'");
    for (const std::string& pair : pairs) {
        size_t arrow = pair.find('>');
        std::string from = pair.substr(0, arrow), to = pair.substr(arrow + 1);
        if (from.size() == 1 && to.size() == 1) {
            for (char c : {from[0], to[0]}) {
                if (!palette_.Has(c)) {
                    throw BakeError(file, line,
                                    std::string("recolor uses '") + c + "', which is not in the palette");
                }
            }
            step.map[static_cast<unsigned char>(from[0])] = to[0];
            continue;
        }
        const std::string* fromRamp = palette_.Ramp(from);
        const std::string* toRamp = palette_.Ramp(to);
        if (!fromRamp || !toRamp) {
            throw BakeError(file, line,
                            "recolor '" + pair + "': expected two palette characters or two palette ramps");
        }
        if (fromRamp->size() != toRamp->size()) {
            throw BakeError(file, line, "recolor '" + pair + "': the ramps have different lengths");
        }
        for (size_t i = 0; i < fromRamp->size(); ++i) {
            step.map[static_cast<unsigned char>((*fromRamp)[i])] = (*toRamp)[i];
        }
    }
    return step;
}

void TileLibrary::Parse(std::string_view text, const std::string& fileName) {
    std::vector<std::string> lines = SplitLines(text);
    size_t i = 0;
    while (i < lines.size()) {
        const int lineNo = static_cast<int>(i) + 1;
        if (IsBlankOrComment(lines[i])) {
            ++i;
            continue;
        }
        if (!IsHeader(lines[i])) {
            throw BakeError(fileName, lineNo, "expected a 'tile <name>' line, got '" + Quote(lines[i]) + "'");
        }
        std::vector<std::string> words = SplitWords(lines[i]);
        if (words.size() < 2) throw BakeError(fileName, lineNo, "a tile needs a name");
        const bool plainName = std::all_of(words[1].begin(), words[1].end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        });
        if (!plainName) {
            throw BakeError(fileName, lineNo,
                            "tile name '" + Quote(words[1]) + "': use letters, digits and '_' only");
        }
        Def def;
        def.name = words[1];
        def.file = fileName;
        def.line = lineNo;
        bool over = false;
        for (size_t w = 2; w < words.size(); ++w) {
            const std::string& word = words[w];
            if (word == "kind" || word == "from") {
                if (w + 1 >= words.size()) throw BakeError(fileName, lineNo, "'" + word + "' needs a value");
                (word == "kind" ? def.kind : def.base) = words[++w];
                if (word == "kind" && !IsKind(def.kind)) {
                    std::string known;
                    for (std::string_view k : kKinds)
                        known += (known.empty() ? "" : ", ") + std::string(k);
                    throw BakeError(fileName, lineNo,
                                    "unknown kind '" + def.kind + "' (known: " + known + ")");
                }
            } else if (word == "flipx" || word == "flipy" || word == "rot90") {
                Step::Type type = word == "flipx"   ? Step::Type::FlipX
                                  : word == "flipy" ? Step::Type::FlipY
                                                    : Step::Type::Rot90;
                def.steps.push_back(Step{type, {}});
            } else if (word == "recolor") {
                std::vector<std::string> pairs;
                while (w + 1 < words.size() && words[w + 1].find('>') != std::string::npos)
                    pairs.push_back(words[++w]);
                def.steps.push_back(ParseRecolor(pairs, fileName, lineNo));
            } else if (word == "over") {
                over = true;
            } else {
                throw BakeError(
                    fileName, lineNo,
                    "unknown word '" + Quote(word) + "' in the header of tile '" + def.name + "'");
            }
        }
        if (!def.steps.empty() && def.base.empty()) {
            throw BakeError(fileName, lineNo, "tile '" + def.name + "': transforms need a 'from <tile>'");
        }
        if (over && def.base.empty()) {
            throw BakeError(fileName, lineNo, "tile '" + def.name + "': 'over' needs a 'from <tile>'");
        }
        if (auto existing = tiles_.find(def.name); existing != tiles_.end()) {
            throw BakeError(fileName, lineNo,
                            "tile '" + def.name + "' is already defined at " + existing->second.file + ":" +
                                std::to_string(existing->second.line));
        }
        ++i;
        def.hasGrid = def.base.empty() || over;
        if (def.hasGrid) {
            for (int row = 0; row < kTileSize; ++row, ++i) {
                const int rowLine = static_cast<int>(i) + 1;
                if (i >= lines.size() || Trim(lines[i]).empty() || IsHeader(lines[i])) {
                    throw BakeError(fileName, rowLine,
                                    "tile '" + def.name + "' has " + std::to_string(row) +
                                        " grid rows, expected " + std::to_string(kTileSize));
                }
                std::string rowText = lines[i];
                // Trailing blanks are an editor's doing, not pixels.
                while (!rowText.empty() && (rowText.back() == ' ' || rowText.back() == '\t'))
                    rowText.pop_back();
                for (size_t col = 0; col < rowText.size(); ++col) {
                    if (static_cast<unsigned char>(rowText[col]) >= 128) {
                        throw BakeError(fileName, rowLine,
                                        "a character outside ASCII in column " + std::to_string(col + 1) +
                                            " of tile '" + def.name +
                                            "': palette characters are plain ASCII");
                    }
                }
                if (static_cast<int>(rowText.size()) != kTileSize) {
                    throw BakeError(fileName, rowLine,
                                    "tile '" + def.name + "' grid row " + std::to_string(row + 1) + " is " +
                                        std::to_string(rowText.size()) + " characters wide, expected " +
                                        std::to_string(kTileSize));
                }
                for (int col = 0; col < kTileSize; ++col) {
                    if (!palette_.Has(rowText[col])) {
                        throw BakeError(fileName, rowLine,
                                        std::string("unknown palette character '") + rowText[col] +
                                            "' in column " + std::to_string(col + 1) + " of tile '" +
                                            def.name + "'");
                    }
                }
                def.grid[row] = rowText;
            }
            if (i < lines.size() && !IsBlankOrComment(lines[i]) && !IsHeader(lines[i])) {
                throw BakeError(fileName, static_cast<int>(i) + 1,
                                "tile '" + def.name + "' has more than " + std::to_string(kTileSize) +
                                    " grid rows (leave a blank line before the next tile)");
            }
        }
        tiles_.emplace(def.name, std::move(def));
    }
}

std::vector<std::string> TileLibrary::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, def] : tiles_)
        names.push_back(name);
    return names;
}

const std::string& TileLibrary::Kind(const std::string& name) const {
    static const std::string none;
    auto it = tiles_.find(name);
    return it == tiles_.end() ? none : it->second.kind;
}

TileGrid TileLibrary::Resolve(const std::string& name) const {
    auto it = tiles_.find(name);
    if (it == tiles_.end()) throw BakeError("(tiles)", 0, "no tile named '" + name + "'");
    std::vector<const Def*> chain;
    return Resolve(it->second, chain);
}

TileGrid TileLibrary::Resolve(const Def& def, std::vector<const Def*>& chain) const {
    if (std::find(chain.begin(), chain.end(), &def) != chain.end()) {
        std::string loop;
        for (const Def* d : chain)
            loop += d->name + " -> ";
        throw BakeError(def.file, def.line, "tiles are made from each other in a loop: " + loop + def.name);
    }
    if (def.base.empty()) return def.grid;

    auto base = tiles_.find(def.base);
    if (base == tiles_.end()) {
        throw BakeError(def.file, def.line,
                        "tile '" + def.name + "' is made from unknown tile '" + def.base + "'");
    }
    chain.push_back(&def);
    TileGrid grid = Resolve(base->second, chain);
    chain.pop_back();

    for (const Step& step : def.steps) {
        TileGrid out = grid;
        for (int y = 0; y < kTileSize; ++y) {
            for (int x = 0; x < kTileSize; ++x) {
                switch (step.type) {
                    case Step::Type::FlipX:
                        out[y][x] = grid[y][kTileSize - 1 - x];
                        break;
                    case Step::Type::FlipY:
                        out[y][x] = grid[kTileSize - 1 - y][x];
                        break;
                    case Step::Type::Rot90:
                        out[y][x] = grid[kTileSize - 1 - x][y];
                        break;
                    case Step::Type::Recolor:
                        out[y][x] = step.map[static_cast<unsigned char>(grid[y][x])];
                        break;
                }
            }
        }
        grid = out;
    }
    if (def.hasGrid) {
        for (int y = 0; y < kTileSize; ++y) {
            for (int x = 0; x < kTileSize; ++x) {
                if (def.grid[y][x] != kTransparent) grid[y][x] = def.grid[y][x];
            }
        }
    }
    return grid;
}

}  // namespace mh::artbake
