/*
 * Hands the command line to RunSoundBake and returns its result.
 */
#include <iostream>

#include "tools/soundbake/SoundBake.h"

int main(int argc, char** argv) {
    return mh::soundbake::RunSoundBake(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
