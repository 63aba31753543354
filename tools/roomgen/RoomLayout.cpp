/*
 * Turns the text of a room layout into a RoomLayout. Lines are read as properties until "map",
 * then as rows of the drawing until a blank line, after which properties may follow again.
 * Problems are collected instead of thrown and reading goes on, so one run can report several.
 * Required values and row widths are checked at the end, when the whole text has been read.
 */
#include "tools/roomgen/RoomLayout.h"

#include <sstream>

namespace mh::roomgen {

namespace {

// Stops at a word that begins with '#', so a comment may follow the values, while a '#' inside a
// word such as "a#b" is kept.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) {
        if (w[0] == '#') break;
        out.push_back(w);
    }
    return out;
}

// stoi throws for text without a number and for one outside the range of int; both become false.
// It also stops quietly at the first foreign character, so used is what tells "12" from "12x".
bool ToInt(const std::string& s, int& out) {
    try {
        size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

bool ParseRoomLayout(std::string_view text, std::string source, RoomLayout& out,
                     std::vector<std::string>& errors) {
    out = RoomLayout{};
    out.source = std::move(source);
    // The list may already hold findings about other layouts; the result depends on those added
    // from here on.
    size_t before = errors.size();
    auto error = [&](int line, const std::string& what) {
        errors.push_back(out.source + ":" + std::to_string(line) + ": " + what);
    };

    std::istringstream in{std::string(text)};
    std::string line;
    int lineNumber = 0;
    bool inMap = false;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (inMap) {
            // Blanks at the end of a row are not cells, but leading ones stay and count towards
            // its width.
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            if (line.empty()) {
                if (!out.rows.empty()) inMap = false;  // the drawing ends at its first blank line
                continue;
            }
            if (out.rows.empty()) out.mapFirstLine = lineNumber;
            out.rows.push_back(line);
            continue;
        }
        std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        const std::string& key = w[0];
        // A key without a value is accepted and leaves the field as it was, so a bare "guid" leads
        // to the "no guid" finding at the end.
        auto one = [&](std::string& field) {
            if (w.size() == 2) {
                field = w[1];
            } else if (w.size() != 1) {
                error(lineNumber, key + " takes one value");
            }
        };
        if (key == "map") {
            if (!out.rows.empty()) error(lineNumber, "a second map");
            inMap = true;
        } else if (key == "guid") {
            one(out.guid);
        } else if (key == "roomNodeType") {
            one(out.roomNodeType);
        } else if (key == "prefab") {
            one(out.prefab);
        } else if (key == "ambientMusic") {
            one(out.ambientMusic);
        } else if (key == "battleMusic") {
            one(out.battleMusic);
        } else if (key == "doorPrefab") {
            static const char* const walls[] = {"north", "east", "south", "west"};
            int wall = -1;
            for (int i = 0; i < 4; ++i)
                if (w.size() == 3 && w[1] == walls[i]) wall = i;
            if (wall < 0) {
                error(lineNumber, "doorPrefab takes a wall (north, east, south or west) and a template path");
            } else {
                out.doorPrefab[wall] = w[2];
            }
        } else if (key == "spawnParameters") {
            SpawnParameters p;
            int* values[] = {&p.minTotal,      &p.maxTotal,    &p.minConcurrent,
                             &p.maxConcurrent, &p.minInterval, &p.maxInterval};
            // The word count is tested first because w[1] to w[7] are read after it. Numbers 4 8 1
            // 2 3 5 mean a total of 4 to 8, 1 to 2 at once and an interval of 3 to 5.
            bool ok = w.size() == 8;
            if (ok) p.level = w[1];
            for (size_t i = 0; ok && i < 6; ++i)
                ok = ToInt(w[i + 2], *values[i]);
            if (!ok) {
                error(lineNumber,
                      "spawnParameters takes a level and six whole numbers: total, concurrent and interval, "
                      "each "
                      "min and max");
            } else {
                out.spawnParameters.push_back(p);
            }
        } else if (key == "enemy") {
            EnemyChoice e;
            if (w.size() != 4 || !ToInt(w[3], e.ratio)) {
                error(lineNumber, "enemy takes a level, an enemy and a whole-number ratio");
            } else {
                e.level = w[1];
                e.enemy = w[2];
                out.enemies.push_back(e);
            }
        } else if (key == "prop") {
            // Every character the drawing already gives a meaning stays its own.
            static const std::string reserved = "#TBGCNSEW.@=!~Ogrbkpmxc";
            // The reserved characters are those that IsWallChar, IsGapChar and IsFloorChar in
            // RoomMapWriter.cpp accept. A new cell character belongs in both places, or a prop
            // could take it over.
            if (w.size() != 3 || w[1].size() != 1 || reserved.find(w[1][0]) != std::string::npos) {
                error(lineNumber,
                      "prop takes a character the drawing does not use otherwise and a template path");
            } else if (out.PropFor(w[1][0])) {
                error(lineNumber, "prop '" + w[1] + "' is given twice");
            } else {
                out.props.push_back({w[1][0], w[2]});
            }
        } else {
            error(lineNumber, "unknown key \"" + key + "\"");
        }
    }
    if (out.guid.empty()) error(0, "no guid");
    if (out.roomNodeType.empty()) error(0, "no roomNodeType");
    if (out.prefab.empty()) error(0, "no prefab");
    if (out.rows.empty()) error(0, "no map");
    for (size_t r = 1; r < out.rows.size(); ++r)
        if (out.rows[r].size() != out.rows[0].size())
            error(out.mapFirstLine + int(r), "every row must be as wide as the first (" +
                                                 std::to_string(out.rows[0].size()) + " cells)");
    return errors.size() == before;
}

}  // namespace mh::roomgen
