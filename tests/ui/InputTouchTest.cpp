/*
 * Feeds fingers and typed text into an InputState, first by direct calls and then from a JSON
 * script, and checks what a reader sees in each frame. BeginFrame comes first in a frame: it moves
 * touches on to their next phase, drops ended ones and clears the text. Events given after it
 * belong to that frame.
 */
#include <gtest/gtest.h>

#include "platform/headless/InputScript.h"
#include "platform/input/Input.h"

namespace mh {
namespace {

// Comparing the whole list, in order, also catches a finger that should not be there.
std::vector<TouchPhase> Phases(const InputState& in) {
    std::vector<TouchPhase> out;
    for (const Touch& t : in.touches())
        out.push_back(t.phase);
    return out;
}

TEST(InputTouches, FingersGoThroughTheirPhasesFrameByFrame) {
    using P = TouchPhase;
    InputState in;
    in.BeginFrame();
    in.TouchDown(7, {10, 10});
    EXPECT_EQ(Phases(in), (std::vector<P>{P::Began}));
    // No event follows, so BeginFrame alone turns Began into Stationary.
    in.BeginFrame();
    EXPECT_EQ(Phases(in), (std::vector<P>{P::Stationary}));
    in.TouchDown(7, {12, 10});  // down again on a finger that is down: a move
    EXPECT_EQ(Phases(in), (std::vector<P>{P::Moved}));
    EXPECT_EQ(in.FindTouch(7)->position, (Vector2{12, 10}));
    in.BeginFrame();
    // The lifted finger stays readable until the next BeginFrame, with the position where it left.
    in.TouchUp(7, {14, 10});
    EXPECT_EQ(Phases(in), (std::vector<P>{P::Ended}));
    EXPECT_EQ(in.FindTouch(7)->position, (Vector2{14, 10}));
    in.BeginFrame();
    EXPECT_TRUE(in.touches().empty());
    in.TouchMove(7, {1, 1});  // a finger that is not down
    in.TouchUp(7, {1, 1});
    EXPECT_TRUE(in.touches().empty());
}

TEST(InputTouches, ATapInsideOneFrameStillShowsBothHalves) {
    using P = TouchPhase;
    InputState in;
    in.BeginFrame();
    in.TouchDown(1, {5, 5});
    // The lift is held back a frame. Otherwise code that looks once a frame would miss that the
    // finger ever landed.
    in.TouchUp(1, {6, 5});
    in.TouchDown(2, {50, 5});
    EXPECT_EQ(Phases(in), (std::vector<P>{P::Began, P::Began}));
    in.BeginFrame();
    EXPECT_EQ(Phases(in), (std::vector<P>{P::Ended, P::Stationary}));
    EXPECT_EQ(in.FindTouch(1)->position, (Vector2{6, 5}));
    // Lifting and landing again within a frame: the new landing waits for the next frame.
    in.TouchUp(2, {50, 5});
    // Finger 1 showed Ended in this frame, so after the next BeginFrame only the new landing is
    // left.
    in.TouchDown(2, {60, 5});
    in.BeginFrame();
    EXPECT_EQ(Phases(in), (std::vector<P>{P::Began}));
    EXPECT_EQ(in.FindTouch(2)->position, (Vector2{60, 5}));
}

TEST(InputTouches, TypedTextAndTheKeyboardRequestLastOneFrame) {
    InputState in;
    in.BeginFrame();
    // Pieces typed within one frame are joined in order.
    in.AddTypedText("ab");
    in.AddTypedText("c");
    in.RequestTextInput({1, 2, 3, 4});
    EXPECT_EQ(in.typedText(), "abc");
    EXPECT_TRUE(in.textInputRequested());
    EXPECT_EQ(in.textInputRect(), (Rect{1, 2, 3, 4}));
    in.BeginFrame();
    EXPECT_EQ(in.typedText(), "");
    EXPECT_FALSE(in.textInputRequested());
}

TEST(InputScriptTouches, ScriptsLandMoveAndLiftFingersAndType) {
    std::string error;
    // The text for frame 2 stands last, so events need not be sorted by frame. A touch event
    // without "down" is a move.
    auto script = InputScript::FromJson(R"({ "events": [
        { "frame": 1, "touch": 3, "position": [10, 20], "down": true },
        { "frame": 2, "touch": 3, "position": [15, 20] },
        { "frame": 3, "touch": 3, "position": [16, 20], "down": false },
        { "frame": 2, "text": "Ada" } ] })",
                                        error);
    ASSERT_TRUE(script) << error;
    InputState in;
    std::vector<std::string> seen;
    for (uint64_t frame = 1; frame <= 4; ++frame) {
        in.BeginFrame();
        // After BeginFrame, which would otherwise wipe the text just applied.
        script->Apply(frame, in);
        const Touch* t = in.FindTouch(3);
        // Writes the phase as its number, then x: "3@16" is Ended at 16. Reordering TouchPhase
        // would break the expected strings.
        seen.push_back(t ? std::to_string(int(t->phase)) + "@" + std::to_string(int(t->position.x)) : "-");
        if (frame == 2) {
            EXPECT_EQ(in.typedText(), "Ada");
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0@10", "1@15", "3@16", "-"}));

    // A touch event with just a frame and a finger is refused, and the message points to it by
    // index.
    EXPECT_FALSE(InputScript::FromJson(R"({ "events": [ { "frame": 1, "touch": 3 } ] })", error));
    EXPECT_NE(error.find("events[0]"), std::string::npos);
}

}  // namespace
}  // namespace mh
