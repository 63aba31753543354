#pragma once
// The largest inputs the game takes from a file, all in one place. Every file it reads may be damaged or
// hostile (a phone's storage, a shared file, an edited one), so each size a file states or has is checked
// against one of these before anything is allocated or looped over for it, and a file past one is refused
// with one line naming the file and the limit. Each is far above what the authored content needs.

#include <cstddef>

namespace mh {

// --- Files read whole ------------------------------------------------------------------------------------
// JSON files: data assets, object templates, scenes, Tiled maps and tilesets, animation controllers, input
// scripts. The biggest authored one is some 100 KB.
inline constexpr size_t kMaxJsonFileBytes = size_t(8) << 20;
// The settings file: a dozen numbers.
inline constexpr size_t kMaxSettingsFileBytes = size_t(64) << 10;
// The high-score table: a few kilobytes.
inline constexpr size_t kMaxHighScoresFileBytes = size_t(1) << 20;
// A PNG sheet: the biggest baked one is a few kilobytes.
inline constexpr size_t kMaxImageFileBytes = size_t(16) << 20;
// A WAV or Ogg Vorbis clip: a music track is a few megabytes.
inline constexpr size_t kMaxClipFileBytes = size_t(32) << 20;

// --- Numbers in JSON -------------------------------------------------------------------------------------
// The largest magnitude a float field takes: far beyond any room, speed or time the game has, and small
// enough that a few of them multiplied (a scale times a size times a position) stay finite.
inline constexpr double kMaxJsonMagnitude = 1e9;

// --- Templates and scenes --------------------------------------------------------------------------------
// Entities in one template with the templates it names expanded, or in one scene; the biggest authored
// template has a few hundred.
inline constexpr int kMaxTemplateEntities = 20000;
// Levels of entities inside each other, counting those inside named templates.
inline constexpr int kMaxTemplateDepth = 32;
// Copies an object pool makes of its template (the biggest authored pool has 48).
inline constexpr int kMaxPoolSize = 1024;

// --- Rooms and tiles -------------------------------------------------------------------------------------
// Cells on a side of a room map (the biggest authored room is 28 × 24).
inline constexpr int kMaxRoomCells = 256;
// Tiles in one tileset, and a tile's width or height in pixels.
inline constexpr int kMaxTilesetTiles = 65536;
inline constexpr int kMaxTileSize = 1024;

// --- Images ----------------------------------------------------------------------------------------------
// Pixels on a side of a decoded image (what every GLES 3 device can hold as a texture).
inline constexpr int kMaxTextureSize = 4096;

// --- Sound -----------------------------------------------------------------------------------------------
// Sample rates a clip may have: a header's rate sizes the sound device's buffers.
inline constexpr int kMinSampleRate = 1000;
inline constexpr int kMaxSampleRate = 192000;
// Frames of a clip decoded whole (two minutes at 48 kHz); a longer one streams.
inline constexpr size_t kMaxDecodedClipFrames = size_t(48000) * 120;

}  // namespace mh
