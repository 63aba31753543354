#include <cstdio>

#include "app/GameTypes.h"
#include "platform/World.h"

int main() {
    mh::RegisterGameTypes();
    mh::ConfigureAssetRoots();
    mh::World world;
    for (int i = 0; i < 60; ++i) world.Tick(1.f / 60);
    std::printf("ran %llu frames\n", (unsigned long long)world.time().frameCount);
    return 0;
}
