// The high-score scene: the list DisplayHighScoresUI builds from the table, the way back, and scrolling.

#include <gtest/gtest.h>

#include <fstream>

#include "ScoreFixtures.h"
#include "app/HeadlessBackend.h"
#include "platform/runtime/Entity.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "support/TestWorld.h"
#include "ui/BackAction.h"
#include "ui/DisplayHighScoresUI.h"
#include "ui/HighScoreManager.h"
#include "ui/HighScoresFile.h"
#include "ui/LabelText.h"
#include "ui/ScorePrefab.h"

namespace mh {
namespace {

// Opens the high-score scene on a table written to disk and reads back the rows it shows. Open
// writes the file first, since the manager reads it while the scene comes up, then runs one frame
// and finds the display. Rows and Texts turn the entities under the display's content anchor into
// plain strings, from top to bottom. The scrolling test drives the same scene with scripted input
// and counts frames exactly.
class HighScoreSceneTest : public test::WorldTest {
protected:
    HighScoreSceneTest() : backend(world) {}

    // A null table means that no file is written. A failed ASSERT in here leaves this function
    // only, so the calling test goes on.
    void Open(const HighScores* table) {
        if (table) {
            std::filesystem::create_directories(std::filesystem::path(HighScoresFilePath()).parent_path());
            std::ofstream(HighScoresFilePath(), std::ios::binary) << EncodeHighScores(*table);
        }
        world.LoadScene("HighScoreScene");
        ASSERT_TRUE(world.GetScene("HighScoreScene"));
        // One frame lets the scene's components start and build the rows.
        backend.Frame();
        display = world.FindObjectOfType<DisplayHighScoresUI>();
        ASSERT_TRUE(display);
        ASSERT_TRUE(display->contentAnchor);
    }
    std::vector<ScorePrefab*> Rows() const {
        std::vector<ScorePrefab*> rows;
        // Child order is display order. A child without the component gives a null entry, which
        // keeps the positions aligned.
        for (Transform* child : display->contentAnchor->transform().children())
            rows.push_back(child->entity().GetComponent<ScorePrefab>());
        return rows;
    }
    static std::vector<std::string> Texts(const ScorePrefab* row) {
        return {row->rankLabel->text, row->nameLabel->text, row->levelLabel->text, row->scoreLabel->text};
    }

    HeadlessBackend backend;
    DisplayHighScoresUI* display = nullptr;
};

TEST_F(HighScoreSceneTest, ListsEveryEntryThenOneRowAsTheTemplateHasIt) {
    HighScores table = test::TableOf(30);
    table.scoreList.Assign(table.scoreList.items(), 32, 30);
    std::vector<Score> entries = table.scoreList.items();
    // Control characters in both texts, and a score long enough to need separators.
    entries[0] = {"BAD\nNAME\tX", "LEVEL 4 - THE \x01VAULT", 1234567};
    // Sixty wide letters overrun the name column, and the level is missing altogether.
    entries[1] = {std::string(60, 'W'), std::nullopt, 1000};
    entries[29].playerScore = 0;
    table.scoreList.Assign(entries, 32, 30);
    Open(&table);

    std::vector<ScorePrefab*> rows = Rows();
    // Thirty entries and the template's own row after them.
    ASSERT_EQ(rows.size(), 31u);
    // Stops before the last row, which has no entry behind it.
    for (size_t i = 0; i < 30; ++i) {
        ASSERT_TRUE(rows[i]) << i;
        EXPECT_EQ(rows[i]->rankLabel->text, std::to_string(i + 1));
        EXPECT_EQ(rows[i]->scoreLabel->text, FormatScore(entries[i].playerScore));
    }
    EXPECT_EQ(Texts(rows[0]),
              (std::vector<std::string>{"1", "BAD?NAME?X", "LEVEL 4 - THE ?VAULT", "1,234,567"}));
    EXPECT_EQ(rows[29]->scoreLabel->text, "0");
    EXPECT_EQ(rows[5]->nameLabel->text, "P6");
    // Shown readable, kept as typed.
    EXPECT_EQ(HighScoreManager::Instance()->GetHighScores().scoreList[0].playerName, "BAD\nNAME\tX");

    // A name wider than its column is cut to it.
    const Text& longName = *rows[1]->nameLabel;
    const float width = longName.entity().GetComponent<RectTransform>()->Size().x;
    EXPECT_TRUE(longName.text.starts_with("WWW")) << longName.text;
    EXPECT_TRUE(longName.text.ends_with("...")) << longName.text;
    // The cut text fits its column, and one more letter would not, so no more was cut away than
    // necessary.
    EXPECT_LE(MeasureText(*longName.ResolvedFont(), longName.text, longName.Style()).x, width);
    EXPECT_GT(MeasureText(*longName.ResolvedFont(), longName.text + "W", longName.Style()).x, width);
    EXPECT_EQ(rows[1]->levelLabel->text, "");

    // The last row keeps the template's texts, and the rows stack top to bottom.
    EXPECT_EQ(Texts(rows[30]), (std::vector<std::string>{"", "", "", ""}));
    for (size_t i = 1; i < rows.size(); ++i) {
        Rect above = rows[i - 1]->entity().GetComponent<RectTransform>()->ScreenRect();
        Rect below = rows[i]->entity().GetComponent<RectTransform>()->ScreenRect();
        // Screen y grows upwards: the top edge of each row meets the bottom edge of the one before
        // it, without a gap or overlap.
        EXPECT_FLOAT_EQ(below.y + below.height, above.y) << i;
    }
}

TEST_F(HighScoreSceneTest, AnEmptyTableShowsTheTemplateRowAlone) {
    Open(nullptr);
    std::vector<ScorePrefab*> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Texts(rows[0]), (std::vector<std::string>{"", "", "", ""}));
    // Rows are built once.
    backend.RunFrames(3);
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(HighScoreSceneTest, TheStickScrollsTheListAndBackAsksToGoBack) {
    const HighScores table = test::TableOf(100);
    Open(&table);
    auto* list = display->contentAnchor->GetComponentInParent<ScrollList>();
    ASSERT_TRUE(list);
    // A list that fits its view could not scroll, and the test would say nothing.
    ASSERT_GT(list->MaxOffset(), 0);
    auto* back = world.FindObjectOfType<BackAction>();
    ASSERT_TRUE(back);
    int backs = 0;
    back->onBack.AddListener([&] { ++backs; });

    // Script events carry absolute frame numbers, so they are counted from the next frame to run.
    uint64_t f = world.time().frameCount + 1;
    InputScript s;
    s.Stick(f, "move", {0, -1}).Stick(f + 30, "move", {0, 0.1f});  // down the list, then a resting stick
    s.Press(f + 40, Key::Escape);
    backend.SetScript(s);
    // Runs exactly the frames in which the stick is held down, f to f + 29.
    backend.RunFrames(30);
    const float scrolled = list->scrollOffset;
    // Thirty frames at sixty a second are half a second of scrolling; the margin of 8 allows for a
    // frame or so at either end.
    EXPECT_NEAR(scrolled, 30 * DisplayHighScoresUI::kStickScrollSpeed / 60, 8);
    // Covers the resting stick from f + 30 and the key press at f + 40.
    backend.RunFrames(20);
    // A deflection of 0.1 must not move the list, or a worn stick would make it drift.
    EXPECT_FLOAT_EQ(list->scrollOffset, scrolled);
    EXPECT_EQ(backs, 1);
}

TEST(LabelText, ControlCharactersAreShownAsQuestionMarks) {
    // The literal is split so that the letters c and d are not read as part of the hex escapes
    // before them. C2 85 is a single control character in two bytes and becomes one question mark,
    // while C3 85 is a letter and stays.
    EXPECT_EQ(ReadableText(std::string("a\0b\x1F\x7F"
                                       "c\xC2\x85"
                                       "d\xC3\x85",
                                       11)),
              "a?b??c?d\xC3\x85");
    // A byte that is not UTF-8 turns into the replacement character, not a question mark.
    EXPECT_EQ(ReadableText("\xFF"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace mh
