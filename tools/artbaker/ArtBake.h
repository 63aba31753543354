#pragma once
// The murkhold-artbake command line, as a function so that tests run it like the build does.
//
//   murkhold-artbake bake SHEET [--out PNG] [--write-tsj] [--write-sprites DIR | --check-sprites DIR]
//       bakes the sheet's PNG (to its "image", or to PNG) and checks that its Tiled tileset matches;
//       --write-tsj writes the tileset instead of checking it; --write-sprites writes one Sprite asset per
//       tile into DIR/<sheet name>/ (see SpriteAssets.h), --check-sprites fails when those files are stale
//   murkhold-artbake preview-sheet SHEET OUT.png [--scale N]
//       the sheet enlarged, tiles spaced apart on a grey ground, for judging the art
//   murkhold-artbake render-room MAP.tmj OUT.png [--scale N] [--collision] [--minimap] [--assets DIR]...
//       a room map drawn as the game layers it; --assets lists the asset roots in which a tileset picture
//       is looked up when it is not beside its tileset (the first root is the one the tileset is in)
//
// Exit status 0 on success; on any problem one line "file:line: error: ..." on err and status 1.

#include <ostream>
#include <string>
#include <vector>

namespace mh::artbake {

int RunArtBake(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace mh::artbake
