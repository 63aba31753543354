// Damaged templates, scenes and data assets: each gives a null result and one error line that names the
// file and the field, and nothing crashes.

#include <string>
#include <vector>

#include "Fixtures.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Prefab.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using namespace test;

// The kind picks both the path a case is written to and the loader that reads it back. PathFor and
// Load each switch on it, so a new value needs a case in both.
enum class Kind { Template, Scene, Data };

// One row of the table: the text goes to the path for its kind exactly as given, and each fragment
// is then searched for as a plain substring. The name also becomes part of the test's name, so it
// has to stay unique once spaces and punctuation have turned into underscores.
struct DamageCase {
    const char* name;
    Kind kind;
    std::string text;                    // written to the file that is loaded
    std::vector<std::string> fragments;  // every one appears in the single error line
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// DamageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// A template whose root has FixtureFields with the given field values and one child, Body.
std::string WithFields(const std::string& fields) {
    // The argument is pasted in as raw JSON, so it must be a complete object, braces included. The
    // component is the first of the root, which is why the expected paths run through
    // (root).components[0].fields. Body gives the entity references something to meet: "Body/Nope"
    // gets past the first step and fails on the second, while "Body" is found but has no
    // FixtureMarker.
    return R"({ "name": "T", "components": [ { "type": "FixtureFields", "fields": )" + fields +
           R"( } ], "children": [ { "name": "Body" } ] })";
}

// Cases of one kind share one file name. Two other places repeat it by hand and must change with
// it: the scene name in Load, and the template that lists templates/Damaged.json as its own child.
const char* PathFor(Kind kind) {
    switch (kind) {
        case Kind::Template:
            return "templates/Damaged.json";
        case Kind::Scene:
            return "scenes/Damaged.json";
        case Kind::Data:
            return "data/Damaged.json";
    }
    // Reached only by a value outside the enum; the switch covers the named ones.
    return "";
}

// Each row holds exactly one fault, because the test accepts exactly one error line; a second slip
// in a row's JSON would fail it. Numbers are picked against the field's type: 3000000000 is above
// the int limit of 2147483647, and 1e30 is far above what a long long holds, about 9.2e18. The
// table is a local static, built at the first call, so it does not depend on the order in which
// globals are set up.
const std::vector<DamageCase>& Cases() {
    static const std::vector<DamageCase> cases = {
        {"template not JSON", Kind::Template, R"({ "name": "T", )", {"not valid JSON", "line 1"}},
        {"data not JSON", Kind::Data, R"([1, 2)", {"not valid JSON", "line 1"}},
        {"unknown component type",
         Kind::Template,
         R"({ "components": [ { "type": "NoSuchThing" } ] })",
         {"(root).components[0].type", "NoSuchThing"}},
        {"unknown field",
         Kind::Template,
         WithFields(R"({ "spede": 1 })"),
         {"(root).components[0].fields.spede", "unknown field"}},
        {"unknown field in a record",
         Kind::Template,
         WithFields(R"({ "range": { "mid": 1 } })"),
         {"(root).components[0].fields.range.mid", "unknown field"}},
        {"unknown field in a list element",
         Kind::Template,
         WithFields(R"({ "waves": [ {}, { "enemys": "x" } ] })"),
         {"fields.waves[1].enemys", "unknown field"}},
        {"unknown entity field",
         Kind::Template,
         R"({ "children": [ { "name": "A", "colour": 1 } ] })",
         {"(root).children[0].colour", "unknown field"}},
        {"unknown data field", Kind::Data, R"({ "sped": 2 })", {"sped", "unknown field"}},
        {"string for a number",
         Kind::Template,
         WithFields(R"({ "count": "three" })"),
         {"fields.count", "whole number", "a string"}},
        {"fraction for a whole number", Kind::Template, WithFields(R"({ "count": 2.5 })"), {"fields.count"}},
        {"whole number too big",
         Kind::Template,
         WithFields(R"({ "count": 3000000000 })"),
         {"fields.count", "out of range"}},
        {"whole number far too big",
         Kind::Template,
         WithFields(R"({ "big": 1e30 })"),
         {"fields.big", "out of range"}},
        {"boolean for a number in data", Kind::Data, R"({ "speed": true })", {"speed", "a boolean"}},
        {"number for an enum", Kind::Template, WithFields(R"({ "mood": 1 })"), {"fields.mood", "a number"}},
        {"unknown enum value",
         Kind::Template,
         WithFields(R"({ "mood": "Furious" })"),
         {"fields.mood", "Furious", "Calm, Angry, Asleep"}},
        {"colour with a bad digit",
         Kind::Template,
         WithFields(R"({ "hexColour": "#12345g" })"),
         {"fields.hexColour", "colour"}},
        {"colour with spaces",
         Kind::Template,
         WithFields(R"({ "hexColour": "# 1 2 3" })"),
         {"fields.hexColour", "colour"}},
        {"colour name", Kind::Template, WithFields(R"({ "hexColour": "red" })"), {"fields.hexColour"}},
        {"colour of two channels",
         Kind::Template,
         WithFields(R"({ "listColour": [1, 0] })"),
         {"fields.listColour"}},
        {"vector too long", Kind::Template, WithFields(R"({ "offset": [1, 2, 3] })"), {"fields.offset"}},
        {"vector of strings", Kind::Template, WithFields(R"({ "where": ["1", "2"] })"), {"fields.where"}},
        {"wrong element in a list",
         Kind::Template,
         WithFields(R"({ "numbers": [1, "two"] })"),
         {"fields.numbers[1]"}},
        {"missing asset",
         Kind::Template,
         WithFields(R"({ "settings": "data/Missing.json" })"),
         {"fields.settings", "data/Missing.json"}},
        {"missing asset in data",
         Kind::Data,
         R"({ "others": ["data/Missing.json"] })",
         {"others[0]", "data/Missing.json"}},
        {"asset path out of the roots",
         Kind::Template,
         WithFields(R"({ "settings": "../secret.json" })"),
         {"fields.settings", "../secret.json"}},
        {"asset path of the wrong type", Kind::Data, R"({ "next": 3 })", {"next", "a number"}},
        {"missing entity path",
         Kind::Template,
         WithFields(R"({ "target": "Body/Nope" })"),
         {"fields.target", "Body/Nope"}},
        {"entity path of the wrong type",
         Kind::Template,
         WithFields(R"({ "target": 4 })"),
         {"fields.target", "a number"}},
        {"entity without the component",
         Kind::Template,
         WithFields(R"({ "marker": "Body" })"),
         {"fields.marker", "\"Body\""}},
        {"component named by a type it lacks",
         Kind::Template,
         WithFields(R"({ "typed": "#FixtureOther" })"),
         {"fields.typed", "FixtureOther"}},
        {"component path of the wrong type",
         Kind::Template,
         WithFields(R"({ "marker": 5 })"),
         {"fields.marker", "a number"}},
        {"template containing itself",
         Kind::Template,
         R"({ "name": "Loop", "children": [ { "template": "templates/Damaged.json" } ] })",
         {"(root).children[0].template", "contains itself"}},
        {"bad layer", Kind::Template, R"({ "layer": "Nowhere" })", {"(root).layer"}},
        {"scene with an unknown component",
         Kind::Scene,
         R"({ "entities": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] })",
         {"entities[0].components[0].type", "Nope"}},
        {"scene reference to a missing root",
         Kind::Scene,
         R"({ "entities": [ { "name": "M", "components": [ { "type": "FixtureFields",
              "fields": { "target": "Ghost/Hand" } } ] } ] })",
         {"entities[0].components[0].fields.target", "Ghost/Hand"}},
        {"scene whose entities are no list", Kind::Scene, R"({ "entities": {} })", {"entities", "list"}},
    };
    return cases;
}

// Joins the world fixture, which supplies the log and WriteAsset, with one DamageCase per test.
class DamagedInputTest : public WorldTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // Has to run before a load: a component type that is not registered is itself an error, so the
    // field cases would stop at the type and never reach the field they are about.
    DamagedInputTest() { RegisterFixtureTypes(); }

    // Turns three different result types into one answer: true when the loader gave an object,
    // false when it gave null.
    bool Load(Kind kind) {
        switch (kind) {
            case Kind::Template:
                return Assets::Load<Prefab>(PathFor(kind)) != nullptr;
            case Kind::Scene:
                // Scenes are asked for by bare name, not by path; "Damaged" stands for
                // scenes/Damaged.json.
                return SceneAsset::Find("Damaged") != nullptr;
            case Kind::Data:
                return Assets::Load<SettingsSO>(PathFor(kind)) != nullptr;
        }
        return false;
    }
};

// Runs one row from end to end: write the file, load it, check the log, then load it once more.
TEST_P(DamagedInputTest, GivesNullAndOneLineNamingFileAndField) {
    const DamageCase& c = GetParam();
    // Must come before the first load, since a failed result is kept and a file written later
    // would not be looked at.
    WriteAsset(PathFor(c.kind), c.text);
    EXPECT_FALSE(Load(c.kind));
    std::vector<std::string> errors = log.Texts(LogLevel::Error);
    // An ASSERT, because the lines below index errors[0], which is undefined on an empty vector.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(PathFor(c.kind)), std::string::npos) << errors[0];
    // Fragments are checked one by one, so their order within the line is free and a failure tells
    // which one is absent.
    for (const auto& f : c.fragments)
        EXPECT_NE(errors[0].find(f), std::string::npos) << f << " in " << errors[0];

    // The failure is remembered: asking again is quiet.
    log.Clear();
    EXPECT_FALSE(Load(c.kind));
    // Counts lines of every level, so even a warning on the second request would fail here.
    EXPECT_EQ(log.Lines().size(), 0u);
}

// Makes one test per row and names it after the row, since GoogleTest wants unique names without
// spaces: "template not JSON" becomes template_not_JSON.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedInputTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             std::string n;
                             // Wrapped in a string because a range-for cannot walk a bare char
                             // pointer; the temporary lives until the loop ends.
                             for (char ch : std::string(info.param.name))
                                 n += std::isalnum(ch) ? ch : '_';
                             return n;
                         });

// For faults that need several files or a live world, which the one-file table cannot express.
class DamagedChainTest : public WorldTest {
protected:
    DamagedChainTest() { RegisterFixtureTypes(); }
};

// A fault inside a nested template or a referenced asset is told where it is, and then once more by each
// file that depended on it, so the author can follow the chain.
TEST_F(DamagedChainTest, FaultsDeeperDownNameEveryFileOnTheWay) {
    // The field is an int and gets text, so the real fault sits in the inner file; the outer one
    // is sound apart from what it refers to.
    WriteAsset("templates/Inner.json", WithFields(R"({ "count": "x" })"));
    WriteAsset("templates/Outer.json", R"({ "children": [ { "template": "templates/Inner.json" } ] })");
    EXPECT_EQ(Assets::Load<Prefab>("templates/Outer.json"), nullptr);
    std::vector<std::string> errors = log.Texts(LogLevel::Error);
    // The order is part of the check: the inner file fails while the outer one is still loading,
    // so its line comes first.
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("templates/Inner.json: (root).components[0].fields.count"), std::string::npos);
    EXPECT_NE(errors[1].find("templates/Outer.json: (root).children[0].template"), std::string::npos);

    // Without this the two lines from the first half would be counted again below.
    log.Clear();
    // Loading A opens B, and B asks for A while A is still being loaded. So B is the file that
    // reports the circle, and A then fails because its child did.
    WriteAsset("templates/A.json", R"({ "children": [ { "template": "templates/B.json" } ] })");
    WriteAsset("templates/B.json", R"({ "children": [ { "template": "templates/A.json" } ] })");
    EXPECT_EQ(Assets::Load<Prefab>("templates/A.json"), nullptr);
    errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("templates/B.json: (root).children[0].template"), std::string::npos);
    EXPECT_NE(errors[0].find("contains itself"), std::string::npos);
    EXPECT_NE(errors[1].find("templates/A.json: (root).children[0].template"), std::string::npos);
}

// Three independent faults in one object: text for a float, a field that does not exist and a
// reference to a missing file. A count of three shows that reading goes on after the first fault,
// and that the missing file adds one line, not two.
TEST_F(DamagedChainTest, EveryFindingOfOneFileIsListed) {
    WriteAsset("data/Many.json", R"({ "speed": "fast", "sped": 1, "next": "data/Nope.json" })");
    EXPECT_EQ(Assets::Load<SettingsSO>("data/Many.json"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 3u) << ::testing::PrintToString(log.Texts(LogLevel::Error));
}

TEST_F(DamagedChainTest, LoadingADamagedSceneLeavesTheWorldAsItWas) {
    WriteAsset("scenes/Bad.json", R"({ "entities": [ { "components": [ { "type": "Nope" } ] } ] })");
    // An entity that was there before the load lets the count of 1 catch both mistakes: something
    // added by the broken scene, or something cleared away for it.
    world.CreateEntity("Kept");
    world.LoadScene("Bad");
    EXPECT_EQ(world.entityCount(), 1u);
    // The failed scene must not be left registered under its name either.
    EXPECT_EQ(world.GetScene("Bad"), nullptr);
    std::vector<std::string> errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);  // the finding, then what it meant
    EXPECT_NE(errors[0].find("scenes/Bad.json: entities[0].components[0].type"), std::string::npos);
    EXPECT_NE(errors[1].find("Scene Bad could not be loaded"), std::string::npos);
}

}  // namespace
}  // namespace mh
