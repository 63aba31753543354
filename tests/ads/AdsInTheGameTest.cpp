// Advertisements in the real game scene: the game behind the app-open advertisement waits in its pause
// menu and comes back to it, and a seeded headless run comes out the same whether advertisements run or
// not (they draw nothing from the game's random streams and move nothing that plays).

#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "ads/AdsSettingsSO.h"
#include "app/HeadlessBackend.h"
#include "app/StateHash.h"
#include "flow/GameManager.h"
#include "platform/headless/InputScript.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"

namespace mh::adstest {
namespace {

class AdsInTheGameTest : public AdsTest {};

TEST_F(AdsInTheGameTest, TheGameBehindTheAppOpenAdvertisementWaitsInItsPauseMenu) {
    world.LoadScene("MainGameScene");
    // One second is 64 frames here, enough for the game to reach playingLevel, which is asserted
    // before any advertisement is involved.
    RunFor(1);
    GameManager* game = GameManager::Instance();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->gameState, GameState::playingLevel);
    ReadyWithAppOpenAd();
    // Loading an advertisement must not disturb play; only showing one may pause the game.
    ASSERT_EQ(game->gameState, GameState::playingLevel);

    // Shown by a direct call, so the pause seen below comes from the advertisement and not from
    // the application leaving the foreground.
    manager->ShowAppOpenAd();
    sdk->Step(StandinJob::Present);
    Frame();
    ASSERT_TRUE(sdk->isFullScreenAdShowing());
    EXPECT_EQ(game->gameState, GameState::gamePaused);
    ASSERT_NE(game->pauseMenu, nullptr);
    EXPECT_TRUE(game->pauseMenu->activeInHierarchy());
    EXPECT_EQ(world.time().timeScale, 0) << "no fight goes on behind the advertisement";

    sdk->CloseFullScreenAd();
    sdk->Step(StandinJob::Dismiss);
    // Three frames rather than one, so that a game unpausing itself late would be caught.
    Frame(3);
    EXPECT_FALSE(sdk->isFullScreenAdShowing());
    EXPECT_EQ(game->gameState, GameState::gamePaused) << "back to the pause menu, not to the fight";
    EXPECT_TRUE(game->pauseMenu->activeInHierarchy());
    // Closing the advertisement brings the application back, and that return must not count as a
    // reason to show another.
    EXPECT_EQ(sdk->counts().appOpenShows, 1);
}

TEST_F(AdsInTheGameTest, LeavingTheApplicationAndComingBackShowsTheAdvertisementOverThePauseMenu) {
    world.LoadScene("MainGameScene");
    RunFor(1);
    GameManager* game = GameManager::Instance();
    ASSERT_NE(game, nullptr);
    ReadyWithAppOpenAd();
    // Here the manager decides to show the advertisement by itself. The game is already paused
    // before the Present job has put anything on the screen.
    Resume();
    EXPECT_EQ(game->gameState, GameState::gamePaused);
    sdk->Step(StandinJob::Present);
    Frame();
    EXPECT_TRUE(sdk->isFullScreenAdShowing());
    sdk->CloseFullScreenAd();
    sdk->Step(StandinJob::Dismiss);
    Frame(3);
    EXPECT_EQ(game->gameState, GameState::gamePaused);
    EXPECT_EQ(sdk->counts().appOpenShows, 1);
}

// Off attaches no manager at all, WithoutSdk gives it a null SDK, WithoutIdentifiers leaves the
// settings' identifiers as they are by default, and WithBanners runs the whole cycle.
enum class AdsRun { Off, WithoutSdk, WithoutIdentifiers, WithBanners };

class AdsStateHashTest : public test::WorldTest {
protected:
    // The game scene for four seconds of scripted walking, rolling and aiming, with the seed.
    uint64_t Run(uint64_t seed, AdsRun ads) {
        auto misuses = std::make_shared<MisuseLog>();
        StandinAdsSdk sdk(ManualOptions(misuses));  // before the world: it outlives the manager
        // A world of its own for each call, so nothing carries over from one run to the next.
        World run;
        // Seeded before the scene loads, so random draws made during loading follow the seed as
        // well.
        run.SeedRun(seed);
        HeadlessBackend backend(run);
        InputScript script;
        script.Stick(5, "move", {1, 0.3f})
            .Stick(60, "look", {0, 1})
            .Press(80, Key::Space)
            .Stick(120, "move", {-0.5f, -1})
            .Stick(150, "look", {0, 0})
            .Stick(200, "move", {0, 0});
        backend.SetScript(std::move(script));
        run.LoadScene("MainGameScene");
        AdsManager* manager = nullptr;
        if (ads != AdsRun::Off) {
            sdk.Attach(run);
            AdsSettingsSO settings;
            if (ads != AdsRun::WithoutIdentifiers) {
                settings.idBanner = kBannerId;
                settings.idOpenAd = kOpenAdId;
            }
            manager = AdsManager::Attach(run, ads == AdsRun::WithoutSdk ? nullptr : &sdk, settings);
            // Shortened to fit the run: with the first banner due at about 0.5 s and another each
            // second, at least three fit into four seconds.
            manager->firstBannerDelaySeconds = 0.5f;
            manager->bannerRefreshSeconds = 1;
        }
        // Twelve chunks of 20 frames make 240 frames, past the last script entry at 200. The SDK's
        // jobs run only between chunks, so its completions arrive at the same frames in each run.
        for (int chunk = 0; chunk < 12; ++chunk) {
            backend.RunFrames(20);
            sdk.RunAllJobs();
        }
        // Proves that advertisements really ran; otherwise equal hashes would say nothing about
        // their effect.
        if (ads == AdsRun::WithBanners) {
            EXPECT_GE(sdk.counts().bannersShown, 3);
            EXPECT_EQ(sdk.counts().appOpenLoads, 1);
            EXPECT_GT(run.screenReservedTop, 0);
            EXPECT_NE(manager->appOpenAd, nullptr);
        }
        EXPECT_TRUE(misuses->Calls().empty());
        return GameplayStateHash(run);
    }
};

// The run without a manager gives the reference hash, and each other setup with the same seed must
// match it. The last check changes only the seed, which guards against a hash that never varies.
TEST_F(AdsStateHashTest, ASeededHeadlessRunIsTheSameWithAdvertisementsOnOrOff) {
    const uint64_t off = Run(4242, AdsRun::Off);
    EXPECT_EQ(Run(4242, AdsRun::WithoutSdk), off);
    EXPECT_EQ(Run(4242, AdsRun::WithoutIdentifiers), off);
    EXPECT_EQ(Run(4242, AdsRun::WithBanners), off);
    EXPECT_NE(Run(4243, AdsRun::WithBanners), off) << "the hash does tell runs apart";
}

}  // namespace
}  // namespace mh::adstest
