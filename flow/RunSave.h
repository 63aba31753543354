#pragma once
// The suspension save: the latest point of the run being played (flow/RunSession.h), kept in
// "run-save.txt" in the data folder, so a run the system closes (a phone may end a game in the background
// at any moment) goes on from there at the next start. Written whole through WriteFileAtomically at every
// save point, so a kill at any moment leaves the old save or the new one, never a torn one; removed when
// the run ends.
//
// Plain text, one value a line, with a checksum line last. Reading is bounded (the size is capped first,
// lists are as long as the lines that are there, never as a number in the file says). A damaged save, or
// one of another content version, is moved aside as "run-save.txt.damaged" with one line saying so, and
// the game starts fresh.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "flow/RunSession.h"

namespace mh {

inline constexpr const char* kRunSaveFileName = "run-save.txt";
inline constexpr size_t kMaxRunSaveBytes = size_t(64) << 10;

std::filesystem::path RunSavePath();

std::string RunSaveText(const RunSavePoint& point);
// On a fault returns nothing and says what is wrong in error.
std::optional<RunSavePoint> ParseRunSave(std::string_view text, std::string& error);

// False (logged) when it could not be written; the last save then stays.
bool WriteRunSave(const RunSavePoint& point);
// The saved run, or nothing: no save, or a damaged one (moved aside, logged).
std::optional<RunSavePoint> LoadRunSave();
void ClearRunSave();

}  // namespace mh
