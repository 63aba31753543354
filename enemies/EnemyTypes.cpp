/*
 * Ties the enemy component classes, including two test components, to the names the component
 * registry knows them by. The strings match the class names, so renaming a class means deciding
 * whether its registered name, and whatever refers to it, changes too.
 */
#include "enemies/EnemyTypes.h"

#include "enemies/AStarTest.h"
#include "enemies/AnimateEnemy.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMovementAI.h"
#include "enemies/EnemyPhaseChange.h"
#include "enemies/EnemySpawner.h"
#include "enemies/EnemyWeaponAI.h"
#include "enemies/SpawnTest.h"
#include "platform/runtime/ComponentRegistry.h"

namespace mh {

void RegisterEnemyTypes(ComponentRegistry& registry) {
    registry.Register<Enemy>("Enemy");
    registry.Register<EnemyMovementAI>("EnemyMovementAI");
    registry.Register<EnemyWeaponAI>("EnemyWeaponAI");
    registry.Register<AnimateEnemy>("AnimateEnemy");
    registry.Register<EnemyPhaseChange>("EnemyPhaseChange");
    registry.Register<EnemySpawner>("EnemySpawner");
    registry.Register<AStarTest>("AStarTest");
    registry.Register<SpawnTest>("SpawnTest");
}

}  // namespace mh
