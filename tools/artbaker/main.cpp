/*
 * Passes the command line and standard streams to RunArtBake and returns its result.
 */
#include <iostream>

#include "tools/artbaker/ArtBake.h"

int main(int argc, char** argv) {
    return mh::artbake::RunArtBake(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
