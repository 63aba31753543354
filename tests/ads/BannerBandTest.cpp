// The banner never covers what the player needs: on every screen size and aspect ratio, in every scene
// (the game with its displays, minimap, buttons and sticks, and each menu), everything a canvas draws or
// takes a touch with lies below the band the banner keeps, the band and the banner lie inside it, no
// screen crowds its texts and buttons into each other in the room left, and the band goes with the banner.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "AdsFixture.h"
#include "flow/GameManager.h"
#include "platform/ads-standin/StandinAdsScreens.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"
#include "ui/MainMenuUI.h"

namespace mh::adstest {
namespace {

struct Screen {
    int width, height;
    World::SafeInsets insets{};
};

// Landscape phones, tablets and desktops, from the smallest the game supports to a phone with a notch.
const Screen kScreens[] = {
    {640, 360},   {800, 480},
    {1024, 768},  {1280, 720},
    {1366, 768},  {1920, 1080},
    {2400, 1080}, {2560, 1600},
    {3840, 2160}, {2532, 1170, {.left = 141, .right = 141, .top = 0, .bottom = 63}},
};

class BannerBandTest : public AdsTest {
protected:
    // A banner on the screen in whatever scene is loaded.
    void ShowBanner() {
        if (!manager) AttachManager("test-banner", "");
        Frame();
        manager->RequestBannerAd();
        ASSERT_TRUE(sdk->Step(StandinJob::BannerLoad));
        Frame();
    }

    // Everything the game's canvases draw or take a touch with, below the band; what draws the banner and
    // its band, inside it.
    void ExpectBandClear(const Screen& s, const std::string& scene) {
        world.screenWidth = s.width;
        world.screenHeight = s.height;
        world.screenSafeInsets = s.insets;
        world.input().SetPrimaryDevice(InputDeviceKind::Touch);  // the sticks and buttons show
        Frame(2);
        SCOPED_TRACE(scene + " at " + std::to_string(s.width) + " x " + std::to_string(s.height));
        const float band = world.screenReservedTop;
        ASSERT_GT(band, 0);
        const float below = float(s.height) - s.insets.top - band;
        int checked = 0, banner = 0;
        for (Canvas* canvas : Canvas::RootCanvases(world)) {
            std::shared_ptr<const UiTree> tree = canvas->Tree();
            auto check = [&](size_t node, const Component* what, bool isControl) {
                Rect r = tree->nodes[node].screen;
                if (r.width <= 0 || r.height <= 0) return;
                const std::string& name = tree->nodes[node].entity->name();
                if (canvas->coversReservedTop) {
                    ++banner;
                    EXPECT_GE(r.y, below - 0.01f) << name << " belongs to the band";
                    EXPECT_LE(r.yMax(), float(s.height) - s.insets.top + 0.01f) << name;
                    return;
                }
                // A backdrop over the whole screen (a fade, the pause menu's dimming) may run under the
                // banner: it shows nothing of its own there.
                if (!isControl && r.x <= 0.5f && r.y <= 0.5f && r.xMax() >= float(s.width) - 0.5f &&
                    r.yMax() >= float(s.height) - 0.5f)
                    return;
                ++checked;
                EXPECT_LE(r.yMax(), below + 0.01f)
                    << name << " (" << what->TypeName() << ") reaches under the banner: top " << r.yMax()
                    << ", band from " << below;
            };
            for (const UiPart& part : tree->parts)
                check(part.node, part.component, false);
            for (const UiControl& control : tree->controls)
                check(control.node, control.component, true);
        }
        EXPECT_GT(checked, 0) << "the scene shows nothing to keep clear";
        EXPECT_GT(banner, 0) << "no band or banner drawn";
    }
};

TEST_F(BannerBandTest, TheGamesDisplaysButtonsAndSticksStayBelowTheBannerOnEveryScreen) {
    world.LoadScene("MainGameScene");
    ShowBanner();
    for (const Screen& s : kScreens)
        ExpectBandClear(s, "MainGameScene");
}

TEST_F(BannerBandTest, EveryMenuStaysBelowTheBannerToo) {
    const std::filesystem::path scenes = std::filesystem::path(MURKHOLD_SOURCE_ASSETS) / "scenes";
    int menus = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scenes)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".json" || name == "MainGameScene" || !name.ends_with("Scene"))
            continue;
        world.LoadScene(name);
        ShowBanner();
        for (const Screen& s : {kScreens[0], kScreens[3], kScreens[6], kScreens[9]})
            ExpectBandClear(s, name);
        ++menus;
    }
    EXPECT_GT(menus, 0);
}

TEST_F(BannerBandTest, TheBandGoesWithTheBannerAndTheDisplaysMoveBackUp) {
    world.LoadScene("MainGameScene");
    ShowBanner();
    EXPECT_EQ(world.screenReservedTop, 100);  // 50 points at 2 pixels each
    manager->DestroyBannerAd();
    Frame();
    EXPECT_EQ(world.screenReservedTop, 0);
    for (Canvas* canvas : Canvas::RootCanvases(world))
        EXPECT_FALSE(canvas->coversReservedTop) << "the band's and the banner's canvases are gone or hidden";
}

// What a screen shows to read or press: its texts and its buttons and fields, each with its rectangle. A
// canvas with a backdrop over all of its frame (the pause menu's dimming, the settings screen) hides the
// canvases below it from this.
struct Shown {
    Entity* entity;
    Rect r;
    std::string what;
};

std::vector<Shown> WhatTheScreenShows(World& world) {
    std::vector<Shown> out;
    for (Canvas* canvas : Canvas::RootCanvases(world)) {
        if (canvas->coversReservedTop) continue;
        std::shared_ptr<const UiTree> tree = canvas->Tree();
        const Rect frame = tree->nodes[0].screen;
        std::vector<Shown> mine;
        bool backdrop = false;
        auto add = [&](size_t node, std::string what) {
            const UiNode& n = tree->nodes[node];
            if (n.entity->activeInHierarchy() && n.screen.width > 0 && n.screen.height > 0)
                mine.push_back({n.entity, n.screen, std::move(what)});
        };
        for (const UiPart& part : tree->parts) {
            const UiNode& n = tree->nodes[part.node];
            if (part.image && part.image->enabled() && part.image->color.a * n.alpha > 0.1f &&
                n.entity->activeInHierarchy() && n.screen.x <= frame.x + 0.5f &&
                n.screen.y <= frame.y + 0.5f && n.screen.xMax() >= frame.xMax() - 0.5f &&
                n.screen.yMax() >= frame.yMax() - 0.5f)
                backdrop = true;
            if (part.text && part.text->enabled() && !part.text->text.empty())
                add(part.node, "'" + part.text->text + "'");
        }
        for (const UiControl& control : tree->controls)
            if (control.button || control.field) add(control.node, tree->nodes[control.node].entity->name());
        if (backdrop) out.clear();
        out.insert(out.end(), mine.begin(), mine.end());
    }
    return out;
}

bool Overlap(Rect a, Rect b) {
    constexpr float kSlack = 0.5f;
    return a.x < b.xMax() - kSlack && b.x < a.xMax() - kSlack && a.y < b.yMax() - kSlack &&
           b.y < a.yMax() - kSlack;
}

bool Within(const Entity* inner, const Entity* outer) {
    for (const Entity* e = inner; e; e = e->parent())
        if (e == outer) return true;
    return false;
}

// The band takes room from every screen; what the room left holds must not crowd into itself: no text,
// button or field comes to overlap another that it was clear of without the band.
TEST_F(BannerBandTest, NoScreenCrowdsIntoItselfWhenTheBandIsKept) {
    struct View {
        const char* scene;
        std::function<void(World&)> open;  // a screen inside the scene
        float settle = 0;                  // seconds for the scene to come in (the level's title and fade)
    };
    const View views[] = {
        {"MainMenuScene", nullptr},
        {"MainMenuScene",
         [](World& w) {
             if (auto* menu = w.FindObjectOfType<MainMenuUI>()) menu->OpenSettings();
         }},
        {"InstructionsScene", nullptr},
        {"HighScoreScene", nullptr},
        {"MainGameScene", nullptr, 4},
        {"MainGameScene",
         [](World&) {
             if (GameManager* game = GameManager::Instance()) game->PauseGameMenu();
         },
         4},
    };
    // 16:9, 19.5:9 with a notch and 4:3.
    const Screen screens[] = {kScreens[3], kScreens[9], kScreens[2]};
    for (const View& view : views) {
        for (const Screen& s : screens) {
            SCOPED_TRACE(std::string(view.scene) + (view.open ? " (opened)" : "") + " at " +
                         std::to_string(s.width) + " x " + std::to_string(s.height));
            world.LoadScene(view.scene);
            world.screenWidth = s.width;
            world.screenHeight = s.height;
            world.screenSafeInsets = s.insets;
            world.input().SetPrimaryDevice(InputDeviceKind::Touch);
            if (manager) manager->DestroyBannerAd();
            Frame(3);
            RunFor(view.settle);
            if (view.open) view.open(world);
            Frame(3);
            const std::vector<Shown> clear = WhatTheScreenShows(world);
            ShowBanner();
            Frame(2);
            ASSERT_GT(world.screenReservedTop, 0);
            const std::vector<Shown> kept = WhatTheScreenShows(world);
            EXPECT_GT(kept.size(), 2u);
            auto overlappedBefore = [&](const Shown& a, const Shown& b) {
                for (const Shown& x : clear)
                    for (const Shown& y : clear)
                        if (x.entity == a.entity && y.entity == b.entity && Overlap(x.r, y.r)) return true;
                return false;
            };
            for (size_t i = 0; i < kept.size(); ++i)
                for (size_t j = i + 1; j < kept.size(); ++j) {
                    const Shown& a = kept[i];
                    const Shown& b = kept[j];
                    if (Within(a.entity, b.entity) || Within(b.entity, a.entity) || !Overlap(a.r, b.r))
                        continue;
                    EXPECT_TRUE(overlappedBefore(a, b)) << a.what << " comes over " << b.what;
                }
        }
    }
}

}  // namespace
}  // namespace mh::adstest
