/*
 * Reads tiles from text into definitions and builds finished pictures from them on request. Parse
 * checks a header with its grid and stores a Def by name in tiles_, without looking up the tiles
 * it refers to, so a tile may name another that is defined later or in another file. ResolvePixels
 * then follows those references recursively: the base or blank picture first, then the steps in
 * header order, then the tile's own grid on top. Results are not cached, so a call rebuilds the
 * whole picture from the definitions loaded by then.
 */
#include "tools/artbaker/TileLibrary.h"

#include <algorithm>
#include <charconv>

#include "tools/artbaker/BakeError.h"
#include "tools/artbaker/TextFile.h"

namespace mh::artbake {
namespace {

bool IsKind(const std::string& kind) {
    return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

// The blank after "tile" is part of the test, so a line starting with "tiles" is no header. A bare
// "tile" does count, which lets Parse report the missing name. Leading blanks or a tab after the
// word make the line something other than a header.
bool IsHeader(std::string_view line) {
    return line.substr(0, 5) == "tile " || line == "tile";
}

// from_chars takes no leading blanks or '+', and the comparison with end refuses trailing
// characters: "-1" passes, "16px" and an empty text do not. A number too large for int fails too.
// After a failure value may have changed already, as "16px" leaves 16 in it.
bool ParseInt(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

void TileLibrary::LoadFile(const std::filesystem::path& file) {
    Parse(ReadTextFile(file), file.string());
}

TileLibrary::Step TileLibrary::ParseRecolor(const std::vector<std::string>& pairs, const std::string& file,
                                            int line) const {
    Step step;
    step.type = Step::Type::Recolor;
    for (size_t c = 0; c < step.map.size(); ++c)
        step.map[c] = static_cast<char>(c);
    if (pairs.empty()) throw BakeError(file, line, "'recolor' needs pairs like 'r>b' or 'red>moss'");
    // The pairs fill one shared map, and Resolve looks up the old character once per pixel, so
    // they act at the same time: 'r>b b>r' swaps the two characters. Where two pairs map the same
    // character, the later one wins.
    for (const std::string& pair : pairs) {
        size_t arrow = pair.find('>');
        std::string from = pair.substr(0, arrow), to = pair.substr(arrow + 1);
        // One character on both sides means plain palette characters. Any other pair, such as
        // 'red>moss' or 'r>moss', has to name a ramp on both sides.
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
        // Ramps are matched position by position, so "abc" onto "xyz" gives a>x, b>y and c>z. With
        // different lengths some characters would have no partner.
        if (fromRamp->size() != toRamp->size()) {
            throw BakeError(file, line, "recolor '" + pair + "': the ramps have different lengths");
        }
        for (size_t i = 0; i < fromRamp->size(); ++i) {
            step.map[static_cast<unsigned char>((*fromRamp)[i])] = (*toRamp)[i];
        }
    }
    return step;
}

// A pass of the loop handles one skipped line or one whole tile and leaves i on the first line
// after it. A tile is stored as soon as its own checks pass, so a throw further down leaves the
// earlier tiles of the text in the library.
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
        bool over = false, sized = false;
        // Reads the two numbers after words[w] and moves w onto the second. Where they are
        // optional, a lone number is not consumed: 'paste ball 3' leaves the 3 to be refused as an
        // unknown word.
        auto offsets = [&](size_t& w, const std::string& word, bool optional, int& dx, int& dy) {
            if (w + 2 < words.size() && ParseInt(words[w + 1], dx) && ParseInt(words[w + 2], dy)) {
                w += 2;
            } else if (!optional) {
                throw BakeError(fileName, lineNo,
                                "'" + word + "' needs two whole numbers, like '" + word + " 0 -1'");
            }
        };
        // Words that take values advance w themselves, so the loop's ++w lands on the next header
        // word. Transforms and pastes are added to steps in the order written; the other words
        // just set fields, so their place in the header does not matter.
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
            } else if (word == "size") {
                const std::string value = w + 1 < words.size() ? words[++w] : "";
                // "16x24" is split at its first 'x' into 16 and 24. A missing value has no 'x' and
                // therefore gets the same error as a malformed one.
                const size_t x = value.find('x');
                if (x == std::string::npos || !ParseInt(std::string_view(value).substr(0, x), def.width) ||
                    !ParseInt(std::string_view(value).substr(x + 1), def.height) || def.width < 1 ||
                    def.height < 1 || def.width > kLargestTile || def.height > kLargestTile) {
                    throw BakeError(fileName, lineNo,
                                    "'size' needs a width and height from 1 to " +
                                        std::to_string(kLargestTile) + ", like 'size 16x24'");
                }
                sized = true;
            } else if (word == "blank") {
                def.blank = true;
            } else if (word == "flipx" || word == "flipy" || word == "rot90") {
                Step::Type type = word == "flipx"   ? Step::Type::FlipX
                                  : word == "flipy" ? Step::Type::FlipY
                                                    : Step::Type::Rot90;
                Step step;
                step.type = type;
                def.steps.push_back(step);
            } else if (word == "recolor") {
                std::vector<std::string> pairs;
                // The pairs end at the first word without a '>', so 'recolor r>b flipx' takes one
                // pair and leaves flipx to the main loop.
                while (w + 1 < words.size() && words[w + 1].find('>') != std::string::npos)
                    pairs.push_back(words[++w]);
                def.steps.push_back(ParseRecolor(pairs, fileName, lineNo));
            } else if (word == "shift") {
                Step step;
                step.type = Step::Type::Shift;
                offsets(w, word, /*optional=*/false, step.dx, step.dy);
                def.steps.push_back(step);
            } else if (word == "paste") {
                if (w + 1 >= words.size()) throw BakeError(fileName, lineNo, "'paste' needs a tile name");
                Step step;
                step.type = Step::Type::Paste;
                step.tile = words[++w];
                offsets(w, word, /*optional=*/true, step.dx, step.dy);
                def.steps.push_back(step);
            } else if (word == "over") {
                over = true;
            } else {
                throw BakeError(
                    fileName, lineNo,
                    "unknown word '" + Quote(word) + "' in the header of tile '" + def.name + "'");
            }
        }
        // These combinations are checked once the whole header is read, because the words may come
        // in either order: 'over from a' means the same as 'from a over'.
        if (def.blank && !def.base.empty()) {
            throw BakeError(fileName, lineNo,
                            "tile '" + def.name + "': 'blank' and 'from' exclude each other");
        }
        if (def.blank && over) {
            throw BakeError(fileName, lineNo,
                            "tile '" + def.name + "': a blank tile has no grid to lay over");
        }
        if (!def.steps.empty() && def.base.empty() && !def.blank) {
            throw BakeError(fileName, lineNo,
                            "tile '" + def.name + "': transforms need a 'from <tile>' or 'blank'");
        }
        if (over && def.base.empty()) {
            throw BakeError(fileName, lineNo, "tile '" + def.name + "': 'over' needs a 'from <tile>'");
        }
        if (sized && !def.base.empty() && !over) {
            throw BakeError(fileName, lineNo,
                            "tile '" + def.name + "': a tile made from another takes its size from it");
        }
        // tiles_ is shared by all calls of Parse, so this also finds a name taken by a file loaded
        // earlier.
        if (auto existing = tiles_.find(def.name); existing != tiles_.end()) {
            throw BakeError(fileName, lineNo,
                            "tile '" + def.name + "' is already defined at " + existing->second.file + ":" +
                                std::to_string(existing->second.line));
        }
        ++i;
        // A new tile has a grid of its own and an 'over' tile has an overlay grid. Blank and
        // derived tiles have none, and the main loop goes on with the line after their header.
        def.hasGrid = (def.base.empty() && !def.blank) || over;
        def.sized = sized;
        if (over && !sized) {
            // An overlay takes the size of the picture it lies on; its rows say how big that is, and a
            // mismatch is reported once the base is known.
            int rows = 0;
            while (i + rows < lines.size() && !IsBlankOrComment(lines[i + rows]) &&
                   !IsHeader(lines[i + rows]))
                ++rows;
            // Without rows the standard size stays in place and the loop below reports the missing
            // grid. More than kLargestTile rows are cut to that height here, and the check after
            // the loop reports the surplus.
            if (rows > 0) {
                def.height = std::min(rows, kLargestTile);
                def.width = static_cast<int>(Trim(lines[i]).size());
            }
        }
        if (def.hasGrid) {
            // The loop counts up to the height instead of stopping at a blank line, so a short
            // grid is reported where its next row should be: 14 rows for a height of 16 fail with
            // row at 14. A line starting with '#' is taken as a row here, not as a comment.
            for (int row = 0; row < def.height; ++row, ++i) {
                const int rowLine = static_cast<int>(i) + 1;
                if (i >= lines.size() || Trim(lines[i]).empty() || IsHeader(lines[i])) {
                    throw BakeError(fileName, rowLine,
                                    "tile '" + def.name + "' has " + std::to_string(row) +
                                        " grid rows, expected " + std::to_string(def.height));
                }
                std::string rowText = lines[i];
                // Trailing blanks are an editor's doing, not pixels.
                while (!rowText.empty() && (rowText.back() == ' ' || rowText.back() == '\t'))
                    rowText.pop_back();
                // This comes before the width check because a character outside ASCII takes
                // several bytes in UTF-8 and would be reported as a wrong width. The limit of 128
                // also matches Step::map, which Resolve indexes with grid characters.
                for (size_t col = 0; col < rowText.size(); ++col) {
                    if (static_cast<unsigned char>(rowText[col]) >= 128) {
                        throw BakeError(fileName, rowLine,
                                        "a character outside ASCII in column " + std::to_string(col + 1) +
                                            " of tile '" + def.name +
                                            "': palette characters are plain ASCII");
                    }
                }
                if (static_cast<int>(rowText.size()) != def.width) {
                    throw BakeError(fileName, rowLine,
                                    "tile '" + def.name + "' grid row " + std::to_string(row + 1) + " is " +
                                        std::to_string(rowText.size()) + " characters wide, expected " +
                                        std::to_string(def.width));
                }
                for (int col = 0; col < def.width; ++col) {
                    if (!palette_.Has(rowText[col])) {
                        throw BakeError(fileName, rowLine,
                                        std::string("unknown palette character '") + rowText[col] +
                                            "' in column " + std::to_string(col + 1) + " of tile '" +
                                            def.name + "'");
                    }
                }
                def.grid.push_back(rowText);
            }
            // Catches a surplus row while the tile's name is still known; the next pass would take
            // it for a broken header line.
            if (i < lines.size() && !IsBlankOrComment(lines[i]) && !IsHeader(lines[i])) {
                throw BakeError(fileName, static_cast<int>(i) + 1,
                                "tile '" + def.name + "' has more than " + std::to_string(def.height) +
                                    " grid rows (leave a blank line before the next tile)");
            }
        }
        // The key is copied before def is moved from, since the map's pair initialises its key
        // first. Whether the base and pasted tiles exist is still open at this point; Find checks
        // that while resolving.
        tiles_.emplace(def.name, std::move(def));
    }
}

std::vector<std::string> TileLibrary::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, def] : tiles_)
        names.push_back(name);
    return names;
}

// An unknown tile and a tile without a kind both give an empty string, so ask Has where the
// difference matters. The reference points into the library or to the static string, not to a
// temporary.
const std::string& TileLibrary::Kind(const std::string& name) const {
    static const std::string none;
    auto it = tiles_.find(name);
    return it == tiles_.end() ? none : it->second.kind;
}

PixelGrid TileLibrary::ResolvePixels(const std::string& name) const {
    auto it = tiles_.find(name);
    if (it == tiles_.end()) throw BakeError("(tiles)", 0, "no tile named '" + name + "'");
    std::vector<const Def*> chain;
    return Resolve(it->second, chain);
}

TileGrid TileLibrary::Resolve(const std::string& name) const {
    const PixelGrid pixels = ResolvePixels(name);
    // TileGrid has room for exactly kTileSize rows, so the size must be settled before the copy
    // below. The lookup with at() cannot fail, as ResolvePixels has already found the name.
    if (pixels.width != kTileSize || pixels.height != kTileSize) {
        const Def& def = tiles_.at(name);
        throw BakeError(def.file, def.line,
                        "tile '" + name + "' is " + SizeText(pixels.width, pixels.height) + ", expected " +
                            SizeText(kTileSize, kTileSize));
    }
    TileGrid grid;
    std::copy(pixels.rows.begin(), pixels.rows.end(), grid.begin());
    return grid;
}

// The error is placed at the header of user, the tile that holds the reference. role is the verb
// of the message, as in "tile 'a' pastes unknown tile 'b'".
const TileLibrary::Def& TileLibrary::Find(const std::string& name, const Def& user, const char* role) const {
    auto it = tiles_.find(name);
    if (it == tiles_.end()) {
        throw BakeError(user.file, user.line,
                        "tile '" + user.name + "' " + role + " unknown tile '" + name + "'");
    }
    return it->second;
}

// chain lists the tiles under construction, from the requested one down to the current one;
// meeting one of them again means a loop, reported like "a -> b -> a". Comparing addresses works
// because std::map does not move its elements.
PixelGrid TileLibrary::Resolve(const Def& def, std::vector<const Def*>& chain) const {
    if (std::find(chain.begin(), chain.end(), &def) != chain.end()) {
        std::string loop;
        for (const Def* d : chain)
            loop += d->name + " -> ";
        throw BakeError(def.file, def.line, "tiles are made from each other in a loop: " + loop + def.name);
    }
    // A plain tile refers to no other, so it returns without joining the chain. Parse refuses
    // transforms on such a tile, so no steps are skipped here.
    if (def.base.empty() && !def.blank) {
        PixelGrid own(def.width, def.height);
        own.rows = def.grid;
        return own;
    }

    chain.push_back(&def);
    PixelGrid grid =
        def.blank ? PixelGrid(def.width, def.height) : Resolve(Find(def.base, def, "is made from"), chain);
    // A step reads grid and writes a fresh picture, because a flip or shift in place would read
    // pixels it had already overwritten. The result feeds the next step, so 'flipx shift 1 0' and
    // 'shift 1 0 flipx' differ.
    for (const Step& step : def.steps) {
        const bool turn = step.type == Step::Type::Rot90;
        // A quarter turn makes 24x16 out of 16x24. The new picture starts out transparent, which
        // is what Shift leaves where nothing moves in.
        PixelGrid out(turn ? grid.height : grid.width, turn ? grid.width : grid.height);
        PixelGrid pasted;
        // def is still on the chain, so a tile that pastes itself, directly or through others, is
        // found as a loop.
        if (step.type == Step::Type::Paste) pasted = Resolve(Find(step.tile, def, "pastes"), chain);
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                char& pixel = out.rows[y][x];
                switch (step.type) {
                    case Step::Type::FlipX:
                        pixel = grid.rows[y][grid.width - 1 - x];
                        break;
                    case Step::Type::FlipY:
                        pixel = grid.rows[grid.height - 1 - y][x];
                        break;
                    case Step::Type::Rot90:
                        // Column y, read from the bottom up, becomes row y: the rows "ab", "cd",
                        // "ef" turn into "eca", "fdb".
                        pixel = grid.rows[grid.height - 1 - x][y];
                        break;
                    case Step::Type::Recolor:
                        pixel = step.map[static_cast<unsigned char>(grid.rows[y][x])];
                        break;
                    case Step::Type::Shift: {
                        // Works back from the target pixel to its source: with dx = 1, column 1
                        // takes column 0, while column 0 would need column -1 and stays
                        // transparent.
                        const int fromX = x - step.dx, fromY = y - step.dy;
                        if (fromX >= 0 && fromX < grid.width && fromY >= 0 && fromY < grid.height)
                            pixel = grid.rows[fromY][fromX];
                        break;
                    }
                    case Step::Type::Paste: {
                        pixel = grid.rows[y][x];
                        // With dx = 2 a pasted tile three pixels wide covers columns 2 to 4. What
                        // falls outside the picture is cut off, so negative offsets work too.
                        const int fromX = x - step.dx, fromY = y - step.dy;
                        if (fromX >= 0 && fromX < pasted.width && fromY >= 0 && fromY < pasted.height &&
                            pasted.rows[fromY][fromX] != kTransparent)
                            pixel = pasted.rows[fromY][fromX];
                        break;
                    }
                }
            }
        }
        grid = std::move(out);
    }
    // Leaving the chain lets the same tile be used again elsewhere in the picture, for example
    // pasted twice, without being taken for a loop.
    chain.pop_back();

    // The overlay goes on after the steps, so transforms do not touch its characters. Its size is
    // compared with the transformed picture: a 16x24 base turned by rot90 needs a 24x16 overlay.
    if (def.hasGrid) {
        if (grid.width != def.width || grid.height != def.height) {
            const std::string own =
                def.sized ? "is " + SizeText(def.width, def.height)
                          : "has " + std::to_string(def.height) + " rows of " + std::to_string(def.width);
            throw BakeError(def.file, def.line,
                            "tile '" + def.name + "': its grid " + own + ", the picture it lays over is " +
                                SizeText(grid.width, grid.height));
        }
        for (int y = 0; y < grid.height; ++y) {
            for (int x = 0; x < grid.width; ++x) {
                if (def.grid[y][x] != kTransparent) grid.rows[y][x] = def.grid[y][x];
            }
        }
    }
    return grid;
}

}  // namespace mh::artbake
