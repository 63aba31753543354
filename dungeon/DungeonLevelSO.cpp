#include "dungeon/DungeonLevelSO.h"

#include <set>

#include "audio/MusicTrackSO.h"
#include "dungeon/RoomNodeGraphSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "platform/runtime/Log.h"

namespace mh {

void LevelMusicTrack::Fields(FieldVisitor& v) {
    v("role", role);
    v("musicTrack", musicTrack);
    if (role.empty()) v.ReportError("role", "names no music role");
    // (A path that does not load is reported by the read itself.)
    if (!v.Has("musicTrack") || v.IsNull("musicTrack")) v.ReportError("musicTrack", "names no music track");
}

void DungeonLevelSO::Fields(FieldVisitor& v) {
    v("levelName", levelName);
    v("roomTemplateList", roomTemplateList);
    v("roomNodeGraphList", roomNodeGraphList);
    v("musicTrackList", musicTrackList);
    // A role without a track is said (murkhold validate reports it) but does not stop the level: its rooms
    // only keep the music they are entered with. A template read while this level loads has its music
    // roles already: a map reads them before the tables that name levels.
    std::set<std::string_view> missing;
    for (const RoomTemplateSO* roomTemplate : roomTemplateList) {
        if (!roomTemplate) continue;
        for (const std::string* role : {&roomTemplate->ambientMusicRole, &roomTemplate->battleMusicRole})
            if (!role->empty() && !GetMusicTrack(*role) && missing.insert(*role).second)
                Log::Info(path + ": musicTrackList has no track for the music role \"" + *role +
                          "\", which " + roomTemplate->path +
                          " plays; its rooms keep whatever music plays before them");
    }
}

const MusicTrackSO* DungeonLevelSO::GetMusicTrack(std::string_view role) const {
    for (const LevelMusicTrack& entry : musicTrackList)
        if (entry.role == role) return entry.musicTrack;
    return nullptr;
}

}  // namespace mh
