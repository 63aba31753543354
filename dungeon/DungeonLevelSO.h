#pragma once
// A dungeon level: its name, the room templates its builds may use and the room node graphs one of which
// is drawn for each build. The level asset is also the key of every per-level table (enemy counts and
// mixes, enemy health, chest contents), compared by identity.
//
// The level also gives its own music. Room templates are shared by every level, so a template names a
// music role ("ambient", "battle", "bossBattle") rather than a track, and each level says which of its
// tracks plays in that role:
//
//   "musicTrackList": [ { "role": "ambient", "musicTrack": "data/music/Level1Ambient.json" },
//                       { "role": "battle", "musicTrack": "data/music/Level1Battle.json" } ]
//
// A level that lacks a track for a role one of its templates names says so in an information line when it
// loads (naming the role and the template), which `murkhold validate` reports; the level still plays, and
// entering such a room leaves the music as it is.

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

struct MusicTrackSO;
struct RoomTemplateSO;
struct RoomNodeGraphSO;

// The track a level plays in one music role.
struct LevelMusicTrack {
    std::string role;
    const MusicTrackSO* musicTrack = nullptr;

    void Fields(FieldVisitor& v);
};

struct DungeonLevelSO : DataAsset {
    // Shown upper-cased in the level title and the high-score entry.
    std::string levelName;
    std::vector<const RoomTemplateSO*> roomTemplateList;
    std::vector<const RoomNodeGraphSO*> roomNodeGraphList;
    std::vector<LevelMusicTrack> musicTrackList;

    void Fields(FieldVisitor& v);
    // The level's track for the role (the first entry naming it), or null.
    const MusicTrackSO* GetMusicTrack(std::string_view role) const;
};

}  // namespace mh
