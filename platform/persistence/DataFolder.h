#pragma once
// The player's own files (the settings, the high-score table) live in one per-user folder: the one given
// with --data-dir, else the system's application data folder for Murkhold (on a desktop
// ~/.local/share/Murkhold/Murkhold).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace mh {

// An empty path goes back to the system's folder.
void SetDataFolder(const std::filesystem::path& folder);
// The system's folder for the game's files, as the platform reports it (the program sets it at start).
void SetSystemDataFolder(const std::filesystem::path& folder);
// Without a trailing separator, so a file name is appended as DataFolder() + "/MurkholdHighScores.dat".
// The folder itself may not exist yet; writing a file creates it.
std::string DataFolder();
// True for an existing regular file (not a folder).
bool FileExists(const std::filesystem::path& path);

// Replaces the file's contents so that a crash at any moment leaves either the whole old file or the
// whole new one: the bytes go to "<path>.tmp" in the same folder, are flushed to the disk, and the
// temporary file is renamed over the old one. Creates missing folders. False, with the reason in error,
// when the file could not be written (the old file is then untouched and no temporary file is left).
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Called after each file WriteFileAtomically has written, with its path: the browser build copies the
// data folder to the browser's lasting storage then. One hook at a time; an empty function removes it.
void SetAfterSaveHook(std::function<void(const std::filesystem::path&)> hook);

}  // namespace mh
