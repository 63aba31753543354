// The main menu: its two views and the scenes it loads beside itself, the way back from the high scores and
// the instructions, its music, every screen reached by keyboard and by pad, and runs started from a code.

#include <gtest/gtest.h>

#include <cctype>

#include "MenuFixture.h"
#include "audio/MusicManager.h"
#include "audio/MusicTrackSO.h"
#include "core/GameResources.h"
#include "flow/GameManager.h"
#include "flow/RunCode.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "player/CurrentPlayerSO.h"
#include "player/Player.h"
#include "ui/CharacterSelectorUI.h"
#include "ui/MainMenuUI.h"

namespace mh {
namespace {

using menutest::MenuTest;

class MainMenuTest : public MenuTest {
protected:
    MainMenuUI* Menu() const { return world.FindObjectOfType<MainMenuUI>(); }
    bool SelectorView() {
        return SceneLoaded("CharacterSelectorScene") && Shown("PlayButton") && Shown("QuitButton") &&
               Shown("HighScoresButton") && Shown("InstructionsButton") && Shown("SettingsButton") &&
               Shown("RunCode") && !Shown("ReturnButton");
    }
    bool DetailView(const char* scene) {
        return SceneLoaded(scene) && !SceneLoaded("CharacterSelectorScene") && !Shown("PlayButton") &&
               !Shown("QuitButton") && !Shown("HighScoresButton") && !Shown("InstructionsButton") &&
               !Shown("SettingsButton") && !Shown("RunCode") && !Shown("RunCodeMessage") &&
               Shown("ReturnButton");
    }
    CurrentPlayerSO* Record() const { return GameResources::Instance()->currentPlayer.get(); }
    TextInput* CodeField() const { return Find("RunCodeField")->GetComponent<TextInput>(); }
    std::string CodeMessage() const { return Find("RunCodeMessage")->GetComponent<Text>()->text; }
    // A finger's tap on the middle of an element.
    void Tap(const char* name) {
        const Vector2 at = Find(name)->GetComponent<RectTransform>()->ScreenCenter();
        InputScript s;
        s.Touch(world.time().frameCount + 1, 1, at, true).Touch(world.time().frameCount + 2, 1, at, false);
        backend.SetScript(std::move(s));
        Frames(3);
    }
};

TEST_F(MainMenuTest, OpensOnTheSelectorWithTheMenuMusicAndGameTimeRunning) {
    Time::SetTimeScale(0);  // as a game left from its pause menu might
    OpenMainMenu();
    EXPECT_TRUE(SelectorView());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    MusicManager* music = MusicManager::Instance();
    ASSERT_TRUE(music);
    ASSERT_TRUE(GameResources::Instance()->mainMenuMusic);
    EXPECT_EQ(music->currentAudioClip(), GameResources::Instance()->mainMenuMusic->musicClip);
    // The focus starts on play.
    EXPECT_EQ(Selected(), "PlayButton");
}

TEST_F(MainMenuTest, HighScoresAndInstructionsComeBackToTheSelectorKeepingTheChoice) {
    struct Case {
        void (MainMenuUI::*open)();
        const char* scene;
        const char* button;
    };
    for (const Case c : {Case{&MainMenuUI::LoadHighScores, "HighScoreScene", "HighScoresButton"},
                         Case{&MainMenuUI::LoadInstructions, "InstructionsScene", "InstructionsButton"}}) {
        SCOPED_TRACE(c.scene);
        OpenMainMenu();
        auto* selector = world.FindObjectOfType<CharacterSelectorUI>();
        ASSERT_TRUE(selector);
        ASSERT_GE(selector->playerDetailsList.size(), 2u);
        selector->NextCharacter();
        const PlayerDetailsSO* chosen = Record()->playerDetails;
        EXPECT_EQ(chosen, selector->playerDetailsList[1]);

        (Menu()->*c.open)();
        (Menu()->*c.open)();  // a second press in the same frame loads nothing twice
        Frames(2);
        EXPECT_TRUE(DetailView(c.scene));
        EXPECT_EQ(Selected(), "ReturnButton");

        // The screen's "back" (Escape) returns, as the return button does.
        Press(Key::Escape);
        EXPECT_TRUE(SelectorView());
        EXPECT_FALSE(SceneLoaded(c.scene));
        EXPECT_EQ(Record()->playerDetails, chosen);
        auto* again = world.FindObjectOfType<CharacterSelectorUI>();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->selectedPlayerIndex, 1);
        EXPECT_FLOAT_EQ(again->characterSelector->transform().localPosition().x, -again->offset);
        // The focus comes back to the button that left.
        EXPECT_EQ(Selected(), c.button);
        world.LoadScene("HighScoreScene");  // a clean slate for the next case
        Frames(1);
    }
}

TEST_F(MainMenuTest, EveryScreenIsReachedAndLeftByKeyboardAndByPad) {
    // The same walk by either device: down to the bottom row, left to the high scores, press, back; then
    // the instructions; then the settings and back; last up to the name field and the arrows.
    for (Device d : {Device::Keyboard, Device::Pad}) {
        SCOPED_TRACE(d == Device::Keyboard ? "keyboard" : "pad");
        OpenMainMenu();
        ASSERT_EQ(Selected(), "PlayButton");
        Move(d, {0, -1});
        EXPECT_EQ(Selected(), "InstructionsButton");
        Move(d, {-1, 0});
        EXPECT_EQ(Selected(), "HighScoresButton");
        Move(d, {-1, 0});  // nothing further that way
        EXPECT_EQ(Selected(), "HighScoresButton");
        Confirm(d);
        EXPECT_TRUE(DetailView("HighScoreScene"));
        Back(d);
        EXPECT_TRUE(SelectorView());

        Move(d, {1, 0});
        EXPECT_EQ(Selected(), "InstructionsButton");
        Confirm(d);
        EXPECT_TRUE(DetailView("InstructionsScene"));
        Confirm(d);  // the return button has the focus
        EXPECT_TRUE(SelectorView());

        Move(d, {1, 0});
        EXPECT_EQ(Selected(), "SettingsButton");
        Confirm(d);
        EXPECT_TRUE(Shown("Settings"));
        EXPECT_EQ(Selected(), "Music");
        Back(d);
        EXPECT_FALSE(Shown("Settings"));
        EXPECT_TRUE(SelectorView());
        EXPECT_EQ(Selected(), "SettingsButton");

        Move(d, {0, 1});
        EXPECT_EQ(Selected(), "PlayButton");
        Move(d, {0, 1});
        EXPECT_EQ(Selected(), "Field");
        Move(d, {0, 1});
        EXPECT_EQ(Selected(), "NextButton");
        Confirm(d);
        EXPECT_EQ(world.FindObjectOfType<CharacterSelectorUI>()->selectedPlayerIndex, 1);
        world.LoadScene("HighScoreScene");
        Frames(1);
    }
}

TEST_F(MainMenuTest, FocusShowsForKeysAndPadsAndHidesForTouch) {
    OpenMainMenu();
    Entity* frame = Find("Frame");
    ASSERT_TRUE(frame);
    auto* play = Find("PlayButton")->GetComponent<Button>();
    EXPECT_TRUE(frame->activeSelf());
    EXPECT_TRUE(play->focused());
    EXPECT_EQ(play->state(), ButtonState::Highlighted);

    InputScript touch;
    touch.Touch(world.time().frameCount + 1, 1, {10, 700}, true)
        .Touch(world.time().frameCount + 2, 1, {10, 700}, false);
    backend.SetScript(touch);
    Frames(3);
    EXPECT_FALSE(frame->activeSelf());
    EXPECT_FALSE(play->focused());
    EXPECT_EQ(Selected(), "PlayButton") << "the selection stays for the next key";
    Press(Key::Down);
    EXPECT_TRUE(frame->activeSelf());
    EXPECT_EQ(Selected(), "InstructionsButton");
}

TEST_F(MainMenuTest, PlayStartsTheGameWithTheChosenCharacterAndName) {
    OpenMainMenu();
    Press(Key::Up);
    ASSERT_EQ(Selected(), "Field");
    Press(Key::Return);  // opens the field for typing
    auto* field = Find("Field")->GetComponent<TextInput>();
    ASSERT_TRUE(field->isFocused());
    Type("ada ");
    Press(Key::Return);  // submits: the focus stays on the field, nothing else is pressed
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text, "ADA");
    EXPECT_EQ(Selected(), "Field");
    EXPECT_TRUE(SceneLoaded("CharacterSelectorScene"));
    Press(Key::Up);
    ASSERT_EQ(Selected(), "NextButton");
    Press(Key::Return);
    auto* selector = world.FindObjectOfType<CharacterSelectorUI>();
    const PlayerDetailsSO* knight = selector->playerDetailsList[1];
    Press(Key::Down);
    Press(Key::Down);
    ASSERT_EQ(Selected(), "PlayButton");
    Press(Key::Return);
    Frames(2);
    ASSERT_TRUE(SceneLoaded("MainGameScene"));
    EXPECT_FALSE(SceneLoaded("MainMenuScene"));
    EXPECT_FALSE(SceneLoaded("CharacterSelectorScene"));
    EXPECT_EQ(Record()->playerDetails, knight);
    EXPECT_EQ(Record()->playerName, "ADA");
    GameManager* game = GameManager::Instance();
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->GetPlayer());
    EXPECT_EQ(game->GetPlayer()->playerDetails, knight);
}

TEST_F(MainMenuTest, ARunCodeStartsThatRunByKeysAndPadOrByTouch) {
    // Typed as a player might (small letters, spaces for dashes, an O for a zero), read as --run reads it.
    const uint64_t seed = 0x5A17C0DE;
    std::string typed = RunCodeText(seed);
    for (char& c : typed) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
        if (c == '-') c = ' ';
        if (c == '0') c = 'o';
    }
    enum class Way { KeysThenReturn, PadThenButton, Touch };
    for (Way way : {Way::KeysThenReturn, Way::PadThenButton, Way::Touch}) {
        SCOPED_TRACE(int(way));
        OpenMainMenu();
        if (way == Way::Touch) {
            Tap("RunCodeField");
            ASSERT_TRUE(CodeField()->isFocused());
            Type(typed);
            Tap("PlayCodeButton");
        } else {
            const Device d = way == Way::KeysThenReturn ? Device::Keyboard : Device::Pad;
            // Up past the name field and the selector's arrow to the code row.
            Move(d, {0, 1});
            Move(d, {0, 1});
            Move(d, {-1, 0});
            ASSERT_EQ(Selected(), "PreviousButton");
            Move(d, {0, 1});
            ASSERT_EQ(Selected(), "RunCodeField");
            Confirm(d);
            ASSERT_TRUE(CodeField()->isFocused());
            Type(typed);
            std::string shown = typed;
            for (char& c : shown)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(CodeField()->text, shown) << "shown in capitals";
            if (way == Way::KeysThenReturn) {
                Press(Key::Return);
            } else {
                Back(d);  // ends the typing; the code stays
                EXPECT_FALSE(CodeField()->isFocused());
                EXPECT_TRUE(SceneLoaded("MainMenuScene"));
                Move(d, {1, 0});
                ASSERT_EQ(Selected(), "PlayCodeButton");
                Confirm(d);
            }
        }
        Frames(2);
        ASSERT_TRUE(SceneLoaded("MainGameScene"));
        EXPECT_FALSE(SceneLoaded("MainMenuScene"));
        EXPECT_EQ(world.runSeed(), seed);
    }
}

TEST_F(MainMenuTest, ACodeThatCannotBePlayedSaysWhyAndStartsNothing) {
    std::string mistyped = RunCodeText(77);
    mistyped.back() = mistyped.back() == 'A' ? 'B' : 'A';
    for (const std::string& code :
         {std::string("HELLO"), mistyped, RunCode{77, kContentVersion + 1}.Text(), std::string()}) {
        SCOPED_TRACE(code);
        OpenMainMenu();
        world.SeedRun(5);
        Tap("RunCodeField");
        Type(code);
        Press(Key::Return);
        std::string error;
        ASSERT_FALSE(RunCode::ParsePlayable(code, error));
        EXPECT_EQ(CodeMessage(), error) << "the words --run prints";
        EXPECT_TRUE(Shown("RunCodeMessage"));
        Tap("PlayCodeButton");  // the button refuses it the same way
        EXPECT_EQ(CodeMessage(), error);
        Frames(2);
        EXPECT_TRUE(SceneLoaded("MainMenuScene"));
        EXPECT_FALSE(SceneLoaded("MainGameScene"));
        EXPECT_EQ(world.runSeed(), 5u);
        // Editing the code takes the complaint away.
        Tap("RunCodeField");
        Type("X");
        EXPECT_EQ(CodeMessage(), "");
    }
}

}  // namespace
}  // namespace mh
