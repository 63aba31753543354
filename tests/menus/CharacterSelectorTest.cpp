// The character carousel and the name field: stepping through the characters and its ends, the slide, the
// name's rules, and a list with no characters at all.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MenuFixture.h"
#include "combat/WeaponDetailsSO.h"
#include "core/GameResources.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/TextInput.h"
#include "player/CurrentPlayerSO.h"
#include "player/PlayerDetailsSO.h"
#include "ui/CharacterSelectorUI.h"
#include "ui/PlayerSelectionUI.h"

namespace mh {
namespace {

class CharacterSelectorTest : public menutest::MenuTest {
protected:
    // The real resource record with another list of characters.
    void UseCharacters(const std::string& listJson) {
        std::ifstream in(std::string(MURKHOLD_SOURCE_ASSETS) + "/resources/GameResources.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string record = text.str();
        const size_t from = record.find("\"playerDetailsList\"");
        const size_t to = record.find(']', from);
        ASSERT_NE(from, std::string::npos);
        record.replace(from, to + 1 - from, "\"playerDetailsList\": " + listJson);
        WriteAsset("resources/GameResources.json", record);
    }
    CharacterSelectorUI* Open() {
        world.LoadScene("CharacterSelectorScene");
        Frames(1);
        return world.FindObjectOfType<CharacterSelectorUI>();
    }
    float ContainerX(const CharacterSelectorUI& s) const {
        return s.characterSelector->transform().localPosition().x;
    }
    CurrentPlayerSO& Record() const { return *GameResources::Instance()->currentPlayer; }
    void ExpectNothingIndexed(const std::string& list);
};

TEST_F(CharacterSelectorTest, ThreeCharactersStepToTheEndsAndSlideThere) {
    WriteAsset("data/player/Third.json",
               R"({"playerCharacterName": "Third", "playerPrefab": "templates/player/Rogue.json",
                   "animationController": "animation/player/Knight.json", "playerHealthAmount": 50,
                   "startingWeapon": "data/weapons/SMG.json", "startingWeaponList": ["data/weapons/SMG.json"],
                   "playerMiniMapIcon": "sprites/ui/minimap_rogue.json",
                   "playerHandSprite": "sprites/characters/knight_hand.json"})");
    UseCharacters(R"(["data/player/Rogue.json", "data/player/Knight.json", "data/player/Third.json"])");
    Record().playerDetails = nullptr;
    CharacterSelectorUI* s = Open();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->playerDetailsList.size(), 3u);
    ASSERT_EQ(s->playerCharacterEntityList.size(), 3u);
    EXPECT_EQ(s->selectedPlayerIndex, 0);
    EXPECT_EQ(Record().playerDetails, s->playerDetailsList[0]);

    // Each preview stands offset apart and shows its character's hands, weapon and animations.
    for (size_t i = 0; i < 3; ++i) {
        Entity* preview = s->playerCharacterEntityList[i];
        EXPECT_FLOAT_EQ(preview->transform().localPosition().x, 4.f * float(i));
        auto* parts = preview->GetComponent<PlayerSelectionUI>();
        ASSERT_TRUE(parts);
        const PlayerDetailsSO& d = *s->playerDetailsList[i];
        EXPECT_EQ(parts->playerHandDrawer->sprite, d.playerHandSprite);
        EXPECT_EQ(parts->playerHandNoWeaponDrawer->sprite, d.playerHandSprite);
        EXPECT_EQ(parts->playerWeaponDrawer->sprite, d.startingWeapon->weaponSprite);
        EXPECT_EQ(parts->animator->controller(), d.animationController);
    }

    // Previous at the first does nothing and starts no slide.
    const RoutineHandle before = s->moveRoutine;
    s->PreviousCharacter();
    EXPECT_EQ(s->selectedPlayerIndex, 0);
    EXPECT_EQ(s->moveRoutine, before);

    for (int expected : {1, 2, 2}) {
        s->NextCharacter();
        EXPECT_EQ(s->selectedPlayerIndex, expected);
        EXPECT_EQ(Record().playerDetails, s->playerDetailsList[size_t(expected)]);
    }
    // The slide eases out towards −offset × 2 and snaps once close.
    Frames(1);
    EXPECT_LT(ContainerX(*s), 0);
    EXPECT_GT(ContainerX(*s), -8);
    Frames(120);
    EXPECT_FLOAT_EQ(ContainerX(*s), -8);
}

TEST_F(CharacterSelectorTest, NameIsUpperCasedInTheFieldAndStoredTrimmed) {
    struct Case {
        const char* typed;
        const char* shownWhileTyping;
        const char* stored;
    };
    const Case cases[] = {
        {"ada", "ADA", "ADA"},
        {"  bo b  ", "BO B  ", "BO B"},
        {"    ", "", ""},  // spaces alone: no name, so the game uses the character's
        {"abcdefghijklmnop", "ABCDEFGHIJKL", "ABCDEFGHIJKL"},           // the field takes 12
        {"   ada lovelace the great", "ADA LOVELACE", "ADA LOVELACE"},  // leading spaces count for nothing
        {"r2-d2!", "R2-D2!", "R2-D2!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Record().playerName = "OLD";
        CharacterSelectorUI* s = Open();
        ASSERT_TRUE(s);
        TextInput* field = s->playerNameInput;
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text, "OLD");
        // The player empties the field first.
        field->text.clear();
        s->UpdatePlayerName();
        field->ActivateInputField();
        Type(c.typed);
        EXPECT_EQ(field->text, c.shownWhileTyping);
        EXPECT_EQ(Record().playerName, c.stored);
        // Once the typing ends, the field shows what was kept.
        field->DeactivateInputField();
        EXPECT_EQ(field->text, c.stored);
        EXPECT_EQ(Record().playerName, c.stored);
    }
    // A stored name longer than the field takes is cut to it.
    Record().playerName = "AVERYLONGNAMEINDEED";
    EXPECT_EQ(Open()->playerNameInput->text, "AVERYLONGNAM");
}

// An empty list, or one whose only entry does not load: nothing to show, step or select, and the record
// stays as it was.
void CharacterSelectorTest::ExpectNothingIndexed(const std::string& list) {
    UseCharacters(list);
    const PlayerDetailsSO* before = Record().playerDetails;
    CharacterSelectorUI* s = Open();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->playerDetailsList.empty());
    EXPECT_TRUE(s->playerCharacterEntityList.empty());
    s->NextCharacter();
    s->PreviousCharacter();
    Press(Key::Return);
    EXPECT_EQ(s->selectedPlayerIndex, 0);
    EXPECT_EQ(Record().playerDetails, before);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "No characters to select"));
}

TEST_F(CharacterSelectorTest, AnEmptyListIsNeverIndexed) {
    ExpectNothingIndexed("[]");
}

TEST_F(CharacterSelectorTest, AListOfUnreadableCharactersIsNeverIndexed) {
    WriteAsset("data/player/Broken.json", "{ not json");
    ExpectNothingIndexed(R"(["data/player/Broken.json"])");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "left out of the character selector"));
}

}  // namespace
}  // namespace mh
