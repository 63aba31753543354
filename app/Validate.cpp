/*
 * Checks the game's content files without playing and prints what it finds, with an exit status
 * that scripts can use. RunValidate calls one function per kind of content; each returns its
 * findings as lines of text, and the helpers append to the caller's list, so one fault does not
 * hide the others. Enemies are reached in two ways: from their own files, and from the rooms of
 * each level, whose tables may name further ones.
 */
#include "app/Validate.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "combat/Health.h"
#include "core/DestroyedEvent.h"
#include "core/HealthEvent.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/DungeonTools.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "platform/input/InputBindings.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "player/MovementDetailsSO.h"

namespace mh {

namespace {

// Asset paths of the files below a folder of the first asset root that holds it, whose names end so.
std::vector<std::string> AssetsEndingWith(const std::string& folder, const std::string& ending) {
    std::vector<std::string> paths;
    for (const std::filesystem::path& root : Assets::Roots()) {
        std::error_code ec;
        std::filesystem::path dir = root / folder;
        // The error code form reports a missing folder as false instead of throwing, and the
        // search moves on to the next root.
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
            std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || !name.ends_with(ending)) continue;
            // Stored relative to the root and with forward slashes on every platform, which is the
            // form the asset loader is given.
            paths.push_back(std::filesystem::relative(entry.path(), root).generic_string());
        }
        // The first root that has the folder ends the search, even if no file in it matched; later
        // roots are not merged in.
        break;
    }
    // Directory order is unspecified, so sorting keeps the findings in the same order from run to
    // run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Loads an asset; what the loader logs about it becomes findings naming the file.
template <class T>
const T* LoadReporting(const std::string& path, std::vector<std::string>& findings) {
    // The capture must be in place before the load, or the loader's messages would be missed.
    LogCapture capture;
    const T* asset = Assets::Load<T>(path);
    // A message that already begins with the path and a colon is kept as it is, so the file is not
    // named twice. An asset that loads with complaints still yields findings.
    for (const LogLine& line : capture.Lines())
        findings.push_back(line.text.starts_with(path + ":") ? line.text : path + ": " + line.text);
    // A load that fails without logging anything would otherwise pass unnoticed.
    if (!asset && capture.Lines().empty()) findings.push_back(path + ": cannot be read");
    return asset;
}

// What the spawner needs of an enemy kind: a template whose root carries the Enemy, and the health and
// destroyed events through which a kill reaches the spawner; a health above 0 in every level it names.
void CheckEnemyDetails(const EnemyDetailsSO& enemy, std::vector<std::string>& findings) {
    const std::string& at = enemy.path;
    if (!enemy.enemyPrefab) {
        findings.push_back(at + ": has no enemyPrefab, so the spawner can make no enemy of it");
    } else {
        // A trial copy, outside any world, shows which components the enemy's root gets.
        DetachedTree trial(nullptr);
        std::vector<std::string> errors;
        enemy.enemyPrefab->BuildInto(trial, nullptr, errors);
        for (const std::string& e : errors)
            findings.push_back(at + ": " + e);
        // The root may be null when the build produced nothing; each test below checks it first,
        // so that case yields all three findings and no crash.
        const Entity* root = trial.root();
        auto need = [&](bool present, const char* what, const char* why) {
            if (!present)
                findings.push_back(at + ": its enemyPrefab " + enemy.enemyPrefab->path() + " has no " + what +
                                   " on its root, " + why);
        };
        need(root && root->GetComponent<Enemy>(), "Enemy", "so the spawner can make no enemy of it");
        need(root && root->GetComponent<Health>() && root->GetComponent<HealthEvent>(),
             "Health and HealthEvent", "so the enemy can never be killed");
        need(root && root->GetComponent<DestroyedEvent>(), "DestroyedEvent",
             "so its kill never reaches the spawner and the room never opens");
    }
    // The level is tested first because the second message reads its path. An entry without a
    // level therefore gets one finding, and its health amount is not looked at.
    for (const EnemyHealthDetails& h : enemy.enemyHealthDetailsArray) {
        if (!h.dungeonLevel)
            findings.push_back(at + ": an enemyHealthDetailsArray entry has no dungeonLevel");
        else if (h.enemyHealthAmount <= 0)
            findings.push_back(at + ": enemyHealthAmount for " + h.dungeonLevel->path +
                               " must be above 0, or the enemy dies as it appears");
    }
}

// One fighting room as one level plays it.
void CheckRoomFight(const RoomTemplateSO& room, const DungeonLevelSO& level,
                    std::vector<std::string>& findings) {
    // The same room can be used by several levels, so each finding names both files.
    const std::string at = room.path + " in " + level.path + ": ";
    const RoomEnemySpawnParameters* parameters = nullptr;
    for (const RoomEnemySpawnParameters& p : room.roomEnemySpawnParametersList)
        if (p.dungeonLevel == &level) {
            // The first entry for the level wins and later duplicates are ignored. Levels are
            // matched by address, so both sides must refer to the same loaded object.
            parameters = &p;
            break;
        }
    if (!parameters) {
        findings.push_back(at +
                           "has no roomEnemySpawnParameters for the level, so nothing ever spawns there");
        return;
    }
    // The count is drawn from min up to max − 1 (equal bounds give min).
    int mostEnemies = parameters->maxTotalEnemiesToSpawn > parameters->minTotalEnemiesToSpawn
                          ? parameters->maxTotalEnemiesToSpawn - 1
                          : parameters->minTotalEnemiesToSpawn;
    // With min 2 and max 5 the most is 4. With min 0 and max 1 only 0 can be drawn, so the room is
    // reported although its maximum is above 0. The checks below assume that enemies do come,
    // hence the return.
    if (mostEnemies < 1) {
        findings.push_back(at +
                           "its roomEnemySpawnParameters never give an enemy (the count is drawn from "
                           "minTotalEnemiesToSpawn up to maxTotalEnemiesToSpawn − 1)");
        return;
    }
    // From here on the checks are independent, and one room can collect several findings.
    if (parameters->minConcurrentEnemies < 1)
        findings.push_back(at + "minConcurrentEnemies must be at least 1 (a limit of 0 is played as 1)");
    if (room.spawnPositionArray.empty())
        findings.push_back(at + "enemies are to spawn, but the room has no spawn cells");
    // Adds up the usable ratios over all rows for this level. Choices with no enemy or a ratio of
    // 0 or less are skipped, so a negative ratio cannot cancel a valid one: ratios 3 and -3 total
    // 3, not 0.
    int total = 0;
    for (const auto& row : room.enemiesByLevelList) {
        if (row.dungeonLevel != &level) continue;
        for (const auto& choice : row.spawnableObjectRatioList)
            if (choice.dungeonObject && choice.ratio > 0) total += choice.ratio;
    }
    if (total == 0)
        findings.push_back(at +
                           "enemiesByLevel offers no enemy for the level (no choice with a ratio above 0)");
}

}  // namespace

std::vector<std::string> ValidateEnemyContent() {
    std::vector<std::string> findings;
    // Remembers the enemies already checked, since many rooms can name the same one and its
    // findings should be printed once.
    std::set<const EnemyDetailsSO*> checked;
    for (const std::string& path : AssetsEndingWith("data/enemies", ".json")) {
        // Movement files lie in the same folders but hold another type; ValidateMovementContent
        // reads them.
        if (path.ends_with("Movement.json")) continue;
        if (const auto* enemy = LoadReporting<EnemyDetailsSO>(path, findings)) {
            CheckEnemyDetails(*enemy, findings);
            checked.insert(enemy);
        }
    }
    for (const std::string& path : AssetsEndingWith("data/dungeon/levels", ".json")) {
        // A level that does not load is the dungeon part's finding.
        LogCapture quiet;
        const auto* level = Assets::Load<DungeonLevelSO>(path);
        if (!level) continue;
        for (const RoomTemplateSO* room : level->roomTemplateList) {
            // A null room or a room without a type is passed over here, as are entrances and
            // corridors, which are not checked for fights.
            const RoomNodeTypeSO* type = room ? room->roomNodeType : nullptr;
            if (!type || type->isEntrance || type->isCorridor || type->isCorridorNS || type->isCorridorEW)
                continue;
            CheckRoomFight(*room, *level, findings);
            // Enemies the tables name from outside data/enemies/.
            for (const auto& row : room->enemiesByLevelList)
                for (const auto& choice : row.spawnableObjectRatioList)
                    if (choice.dungeonObject && checked.insert(choice.dungeonObject).second)
                        CheckEnemyDetails(*choice.dungeonObject, findings);
        }
    }
    return findings;
}

std::vector<std::string> ValidateMovementContent() {
    std::vector<std::string> findings;
    // Taken from a default TimeState, as no world is running; the movement values are judged
    // against that step.
    float fixedStep = TimeState{}.fixedDeltaTime;
    // Searches all of data, so movement files outside the enemies' folder are covered too.
    for (const std::string& path : AssetsEndingWith("data", "Movement.json")) {
        const auto* movement = Assets::Load<MovementDetailsSO>(path);
        // Unlike LoadReporting, this adds a single line for a failed load and does not turn the
        // loader's messages into findings.
        if (!movement) {
            findings.push_back(path + ": cannot be read");
            continue;
        }
        for (const std::string& p : movement->Problems(fixedStep))
            findings.push_back(path + ": " + p);
    }
    return findings;
}

std::vector<std::string> ValidateInputBindings() {
    std::vector<std::string> findings;
    const auto* bindings = Assets::Load<InputBindings>(InputBindings::kDefaultPath);
    // Problems needs a loaded object, so an unreadable file is the only finding.
    if (!bindings) return {std::string(InputBindings::kDefaultPath) + ": cannot be read"};
    for (const std::string& p : bindings->Problems())
        findings.push_back(std::string(InputBindings::kDefaultPath) + ": " + p);
    return findings;
}

int RunValidate() {
    // The table's order is the order of the output. A new check needs only a row here, with a
    // function that takes nothing and returns its findings.
    struct Part {
        const char* what;
        std::vector<std::string> (*check)();
    } parts[] = {
        {"dungeon content", &ValidateDungeonContent},
        {"movement", &ValidateMovementContent},
        {"input bindings", &ValidateInputBindings},
        {"enemies", &ValidateEnemyContent},
        {"items", &ValidateItemContent},
    };
    size_t total = 0;
    for (const Part& part : parts) {
        std::vector<std::string> findings = part.check();
        for (const std::string& f : findings)
            std::printf("%s\n", f.c_str());
        // Printed even for a part with no findings, so the output shows that the part ran: "0
        // findings", "1 finding", "2 findings".
        std::printf("validate: %s: %zu finding%s\n", part.what, findings.size(),
                    findings.size() == 1 ? "" : "s");
        total += findings.size();
    }
    // The status is 1 however many findings there are, because the count itself might not fit an
    // exit status: 256 would come out as 0 where only the low eight bits are kept.
    return total == 0 ? 0 : 1;
}

}  // namespace mh
