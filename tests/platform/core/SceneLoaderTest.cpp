/*
 * Feeds scene texts to SceneLoader and checks the World that comes out, the error line, or the
 * scene saved again. The components declared here list their fields by name, and the fixture
 * registers them under the type names the scenes use, so its set-up has to run before a scene is
 * loaded. A scene reaches a World by two routes, from parsed JSON values or from a cooked file
 * written and opened again, and several tests hold both routes to the same errors and the same
 * saved result. Texts go through files in a temporary folder that is also the content directory,
 * which lets scenes name the prefab by a relative path.
 */
#include "platform/core/SceneLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/CookedJson.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Engine;

namespace {

// Scenes write a Kind as its number, so the explicit values belong to the tested format: "kind": 1
// must read back as moving.
enum class Kind { stable = 0, moving = 1 };

// Not a component but a group of fields inside one. Errors in it are named by the way down to the
// field, such as 'settings.count', or 'groups[1].cont' when it sits in a list.
struct Settings {
    int count = 0;
    std::vector<Weak<Object>> items;
    static void Describe(FieldList<Settings>& f) {
        f.Add("count", &Settings::count).Add("items", &Settings::items);
    }
};

struct Holder : Component {
    int sensitivity = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vec3 offset;
    Rgba color;
    Kind kind = Kind::stable;
    Weak<Object> target;
    Settings settings;
    Prefab piece;
    // Left out of Describe, so a scene cannot set it. The start value tells two failures apart: -1
    // means Awake did not run, 0 means it ran while sensitivity still had its default.
    int awakeSawSensitivity = -1;

    static void Describe(FieldList<Holder>& f) {
        f.Add("sensitivity", &Holder::sensitivity)
            .Add("speed", &Holder::speed)
            .Add("flag", &Holder::flag)
            .Add("label", &Holder::label)
            .Add("offset", &Holder::offset)
            .Add("color", &Holder::color)
            .Add("kind", &Holder::kind)
            .Add("target", &Holder::target)
            .Add("settings", &Holder::settings)
            .Add("piece", &Holder::piece);
    }
    void Awake() override { awakeSawSensitivity = sensitivity; }
};

// The reference is to a component, while the scene gives the path of an object. The loader has to
// look up the Holder on that object, and the load fails if the object has none.
struct Pointer : Component {
    Weak<Holder> holder;
    static void Describe(FieldList<Pointer>& f) { f.Add("holder", &Pointer::holder); }
};

// A setting whose name is the component entry's own "type" key.
struct Typed : Component {
    Kind type = Kind::stable;
    static void Describe(FieldList<Typed>& f) { f.Add("type", &Typed::type); }
};

// The setting kinds Holder leaves out.
struct Kinds : Component {
    Vec2 at;
    Quat turn;
    double fine = 0;
    // The limits follow from the field's own type: 255 loads, and -1 is refused with "expected an
    // integer from 0 to 255".
    std::uint8_t small = 0;
    // The limits come from AddInRange rather than from int, and both ends belong to the range: -3
    // loads, 4 is refused.
    int ranged = 0;
    std::vector<float> weights;
    std::vector<std::string> names;
    std::vector<Vec3> points;
    std::vector<Settings> groups;
    static void Describe(FieldList<Kinds>& f) {
        f.Add("at", &Kinds::at)
            .Add("turn", &Kinds::turn)
            .Add("fine", &Kinds::fine)
            .Add("small", &Kinds::small)
            .AddInRange("ranged", &Kinds::ranged, -3, 3)
            .Add("weights", &Kinds::weights)
            .Add("names", &Kinds::names)
            .Add("points", &Kinds::points)
            .Add("groups", &Kinds::groups);
    }
};

class SceneLoaderTest : public ::testing::Test {
protected:
    // Runs before each test, so the same four names are registered again each time and Register
    // has to accept the repeat.
    void SetUp() override {
        ComponentRegistry::Instance().Register<Holder>("TestHolder");
        ComponentRegistry::Instance().Register<Pointer>("TestPointer");
        ComponentRegistry::Instance().Register<Typed>("TestTyped");
        ComponentRegistry::Instance().Register<Kinds>("TestKinds");
        dir_ = std::filesystem::temp_directory_path() /
               ("rimeway-scene-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name of a parameterised test contains a slash, as in
        // "NamesFileObjectAndFieldAndLoadsNothing/BadPath", so dir_ can be more than one level
        // deep. create_directories makes each missing level, "prefabs" included.
        std::filesystem::create_directories(dir_ / "prefabs");
        // The content directory is shared beyond this fixture, so the old value has to be read
        // before it is replaced; TearDown puts it back.
        previousContent_ = Content::Directory();
        Content::SetDirectory(dir_.string());
        // References in a template are relative to its own root: "." is the root itself and "Tip"
        // its child, whereas a scene's references start from the scene's root objects. TestPointer
        // stands before TestHolder, so its reference is to a component declared later on the same
        // object.
        Write("prefabs/piece.json", R"({"name": "Piece", "children": [{"name": "Tip"}],
            "components": [{"type": "TestPointer", "holder": {"ref": "."}}, {"type": "TestHolder", "target": {"ref": "Tip"}}]})");
    }
    // The directory is restored before the folder goes, so that Content is not left naming a
    // deleted path.
    void TearDown() override {
        Content::SetDirectory(previousContent_);
        std::filesystem::remove_all(dir_);
    }
    // The stream is a temporary and closes at the end of the statement, so the text is in the file
    // before a caller goes on to read it. An existing file of that name is replaced.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    // Goes through a real file rather than a string, so that errors carry the file name the error
    // tests look for.
    bool Load(const std::string& text, std::string& error) {
        Write("scene.json", text);
        return SceneLoader::BuildScene(world, (dir_ / "scene.json").string(), error);
    }
    // Builds `text` into `into` from its cooked form, under the same file name as Load; false
    // with no error when the text does not even parse.
    bool LoadCooked(const std::string& text, World& into, std::string& error) {
        std::string source = (dir_ / "scene.json").string(), cooked = source + ".cooked";
        Write("scene.json", text);
        Json values;
        // Without parsed values there is nothing to cook, so a malformed text ends here and `into`
        // stays untouched.
        if (!SceneLoader::ParseJson(text, source, values, error)) return false;
        EXPECT_TRUE(CookedJson::Write(source, values, cooked, error)) << error;
        CookedDocument form;
        // Only the outcome Read will do: the test is about the form taken from the cooked file
        // just written.
        EXPECT_EQ(CookedJson::Open(source, cooked, form, error), CookedJson::Outcome::Read) << error;
        // Whatever cooking left in the string is dropped, because callers compare it with the
        // message of a plain load.
        error.clear();
        // The path passed on is that of the source, not of the cooked file, so that messages name
        // scene.json on both routes. `form` ends with this function, so the world must not depend
        // on it afterwards.
        return SceneLoader::BuildSceneCooked(into, form.Root(), source, error);
    }

    std::filesystem::path dir_;
    std::string previousContent_;
    World world;
};

// The references run both ways: Road names Other/Child, which comes later in the text, and Child
// names Road, which comes earlier. A loader that resolved each one as it read it would fail on the
// first.
TEST_F(SceneLoaderTest, ReadsObjectsSettingsAndReferences) {
    std::string error;
    ASSERT_TRUE(Load(R"({"name": "t", "objects": [
        {"name": "Road", "layer": 8, "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "TestHolder", "sensitivity": 4, "speed": 0.25, "flag": true, "label": "x",
                         "offset": [0, 1, 0], "color": [1, 0, 0], "kind": 1, "target": {"ref": "Other/Child"},
                         "settings": {"count": 2, "items": [{"ref": "Other"}, null]}, "piece": "prefabs/piece.json"}],
         "children": [{"name": "Anchor", "active": false}]},
        {"name": "Other", "children": [{"name": "Child", "components": [{"type": "TestPointer", "holder": {"ref": "Road"}}]}]}
    ]})",
                     error))
        << error;
    Object* road = world.Find("Road");
    ASSERT_NE(road, nullptr);
    auto* h = road->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(road->layer, 8);
    EXPECT_EQ(road->tag, "Player");
    EXPECT_EQ(road->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(h->sensitivity, 4);
    EXPECT_EQ(h->awakeSawSensitivity, 4); // settings are in place before any code runs
    EXPECT_FLOAT_EQ(h->speed, 0.25f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->kind, Kind::moving);
    // The scene gives three numbers for the color; the alpha left out becomes 1.
    EXPECT_EQ(h->color, (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(h->target.Get(), world.Find("Other/Child")); // resolved although declared later
    // The null item keeps its place as an empty reference, so the list has two entries and the
    // indexes below match the text. The size is asserted because those indexes rely on it.
    ASSERT_EQ(h->settings.items.size(), 2u);
    EXPECT_EQ(h->settings.items[0].Get(), world.Find("Other"));
    EXPECT_FALSE(h->settings.items[1]);
    // The scene names the object Road, and what arrives is the Holder on it.
    EXPECT_EQ(world.Find("Other/Child")->GetComponent<Pointer>()->holder.Get(), h);
    // Find has to return inactive objects too, or this line would dereference null.
    EXPECT_FALSE(world.Find("Road/Anchor")->activeSelf());
    EXPECT_TRUE(h->piece.valid());
}

// Two instances of one file are needed here: a reference resolved once and shared, or looked up
// from the scene's root, could look right for one of them but not for both.
TEST_F(SceneLoaderTest, TemplateInstanceResolvesItsOwnReferencesAndTakesOverrides) {
    std::string error;
    ASSERT_TRUE(Load(R"({"objects": [{"prefab": "prefabs/piece.json", "name": "P1", "position": [0, 0, 5]},
                                      {"prefab": "prefabs/piece.json", "name": "P2"}]})",
                     error))
        << error;
    Object* p1 = world.Find("P1");
    Object* p2 = world.Find("P2");
    ASSERT_TRUE(p1 && p2);
    // Keys written beside "prefab" apply to the instance, so P1 takes its own name and position
    // while its components come from the template.
    EXPECT_EQ(p1->transform().position().z, 5);
    EXPECT_EQ(p1->GetComponent<Pointer>()->holder.Get(), p1->GetComponent<Holder>());
    // P2 must find its own Tip; P1/Tip has the same name and comes from the same file.
    EXPECT_EQ(p2->GetComponent<Holder>()->target.Get(), world.Find("P2/Tip"));
}

// gtest uses `name` as the end of the test's name, so each must be unique and made of letters,
// digits or underscores.
struct ErrorCase {
    const char* name;
    const char* scene;
    const char* expected; // part of the one error line
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class SceneErrorTest : public SceneLoaderTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(SceneErrorTest, NamesFileObjectAndFieldAndLoadsNothing) {
    std::string error;
    EXPECT_FALSE(Load(GetParam().scene, error));
    EXPECT_NE(error.find("scene.json"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // The roots are counted after a frame and not straight after the failed load, since
    // destruction in a World can stay pending for a while.
    world.Frame(1.0f / 60);
    EXPECT_TRUE(world.SceneRoots().empty()) << "half-loaded scene left objects behind";
}

TEST_P(SceneErrorTest, TheCookedFormGivesTheSameErrorAndLoadsNothing) {
    std::string fromValues, fromForm;
    ASSERT_FALSE(Load(GetParam().scene, fromValues));
    // A world of its own, so that the roots counted at the end can come only from the cooked
    // route; the load above used the fixture's world.
    World other;
    EXPECT_FALSE(LoadCooked(GetParam().scene, other, fromForm));
    if (fromForm.empty()) return; // the text does not parse: it has no form to read
    // The whole message is compared, not a part as in the test above, which works because both
    // routes are given the same source path.
    EXPECT_EQ(fromForm, fromValues);
    other.Frame(1.0f / 60);
    EXPECT_TRUE(other.SceneRoots().empty()) << "half-loaded scene left objects behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrorTest,
    ::testing::Values(
        ErrorCase{"UnknownComponent",
                  R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Nope"}]}]})",
                  "object 'B': component 'Nope': unknown component type"},
        ErrorCase{
            "UnknownField",
            R"({"objects": [{"name": "A", "children": [{"name": "C", "components": [{"type": "TestHolder", "speeed": 1}]}]}]})",
            "object 'A/C': component 'TestHolder': field 'speeed': unknown field"},
        ErrorCase{
            "UnknownFieldDeeper",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{"name": "C", "components": [{"type": "TestHolder", "speeed": 1}]}]}]}]})",
            "object 'A/B/C': component 'TestHolder': field 'speeed': unknown field"},
        ErrorCase{"UnknownFieldInRenamedTemplate",
                  R"({"objects": [{"name": "A", "children": [{"prefab": "prefabs/piece.json", "name": "P",
                                   "components": [{"type": "TestHolder", "speeed": 1}]}]}]})",
                  "object 'A/P': component 'TestHolder': field 'speeed': unknown field"},
        ErrorCase{
            "WrongType",
            R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "sensitivity": "high"}]}]})",
            "field 'sensitivity': expected an integer"},
        ErrorCase{
            "FractionForInteger",
            R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "sensitivity": 1.5}]}]})",
            "expected an integer"},
        ErrorCase{
            "NestedField",
            R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "settings": {"count": true}}]}]})",
            "field 'settings.count': expected an integer"},
        ErrorCase{
            "BadPath",
            R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "target": {"ref": "A/Missing"}}]}]})",
            "field 'target': no object at path 'A/Missing'"},
        ErrorCase{
            "MissingComponentAtPath",
            R"({"objects": [{"name": "A", "components": [{"type": "TestPointer", "holder": {"ref": "A"}}]}]})",
            "has no component of the referenced type"},
        ErrorCase{"UnknownObjectKey", R"({"objects": [{"name": "A", "posiiton": [0, 0, 0]}]})",
                  "object 'A': field 'posiiton': unknown key"},
        ErrorCase{"BadVector", R"({"objects": [{"name": "A", "position": [0, 0]}]})",
                  "expected an array of 3 numbers"},
        ErrorCase{"MissingTemplate", R"({"objects": [{"name": "A", "prefab": "prefabs/none.json"}]})",
                  "none.json: cannot read the file"},
        ErrorCase{"MalformedJson", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "line 2, column"},
        ErrorCase{"UnknownSceneKey", R"({"objets": []})", "field 'objets': unknown key"},
        ErrorCase{"ObjectsNotAnArray", R"({"objects": {}})", "field 'objects': expected an array of objects"},
        ErrorCase{"ComponentWithoutType",
                  R"({"objects": [{"name": "A", "components": [{"enabled": true}]}]})",
                  "a component needs a \"type\""},
        ErrorCase{"ChildrenNotAnArray", R"({"objects": [{"name": "A", "children": {}}]})",
                  "field 'children': expected an array"},
        ErrorCase{"FloatOutOfRange",
                  R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "speed": 1e300}]}]})",
                  "a number beyond the range of a float"},
        ErrorCase{"NegativeForUnsigned",
                  R"({"objects": [{"name": "A", "components": [{"type": "TestKinds", "small": -1}]}]})",
                  "field 'small': expected an integer from 0 to 255"},
        ErrorCase{"BeyondRange",
                  R"({"objects": [{"name": "A", "components": [{"type": "TestKinds", "ranged": 4}]}]})",
                  "field 'ranged': expected an integer from -3 to 3"},
        ErrorCase{
            "BadListElement",
            R"({"objects": [{"name": "A", "components": [{"type": "TestKinds", "points": [[1, 2, 3], [1, 2]]}]}]})",
            "field 'points[1]': expected an array of 3 numbers"},
        ErrorCase{
            "BadNestedListElement",
            R"({"objects": [{"name": "A", "components": [{"type": "TestKinds", "groups": [{"count": 1}, {"cont": 1}]}]}]})",
            "field 'groups[1].cont': unknown field"},
        ErrorCase{"EnabledNotABool",
                  R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "enabled": 1}]}]})",
                  "field 'enabled': expected true or false"},
        ErrorCase{"BadLayer", R"({"objects": [{"name": "A", "layer": 32}]})", "a layer is 0 to 31"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST_F(SceneLoaderTest, InstantiateCopiesSettingsAndRemapsInnerReferences) {
    std::string error;
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Outside"}, {"name": "Src", "children": [{"name": "Tip"}],
        "components": [{"type": "TestHolder", "sensitivity": 7, "target": {"ref": "Src/Tip"}},
                       {"type": "TestPointer", "holder": {"ref": "Src"}}]},
        {"name": "Ext", "components": [{"type": "TestHolder", "target": {"ref": "Outside"}}]}]})",
                     error))
        << error;
    Object& copy = Instantiate(*world.Find("Src"), Vec3{0, 0, 9}, Quat::Identity());
    auto* h = copy.GetComponent<Holder>();
    EXPECT_EQ(copy.name, "Src(Clone)");
    EXPECT_EQ(h->sensitivity, 7);
    // An Awake that ran before the settings were copied would have recorded Holder's default, 0.
    EXPECT_EQ(h->awakeSawSensitivity, 7);
    // Compared with the copy's own first child, because the source has a Tip of the same name and
    // the reference must not lead back there.
    EXPECT_EQ(h->target.Get(), &copy.transform().GetChild(0)->object());
    EXPECT_EQ(copy.GetComponent<Pointer>()->holder.Get(), h);
    EXPECT_EQ(copy.transform().position().z, 9);
    Object& ext = Instantiate(*world.Find("Ext"));
    EXPECT_EQ(ext.GetComponent<Holder>()->target.Get(), world.Find("Outside")); // outside refs stay
}

TEST_F(SceneLoaderTest, SavedSceneReadsBackTheSame) {
    std::string error;
    ASSERT_TRUE(Load(R"({"objects": [{"name": "A", "layer": 3, "position": [1, 0, 0],
        "components": [{"type": "TestHolder", "sensitivity": 2, "target": {"ref": "A/B"}, "piece": "prefabs/piece.json"}],
        "children": [{"name": "B", "active": false}]}]})",
                     error))
        << error;
    // The world is saved to values and built again in a second world, so nothing found there can
    // be left over from the first.
    Json saved = SceneLoader::SaveScene(world, "t");
    World other;
    ASSERT_TRUE(SceneLoader::BuildSceneJson(other, saved, "saved", error)) << error;
    Object* a = other.Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->layer, 3);
    EXPECT_EQ(a->GetComponent<Holder>()->sensitivity, 2);
    EXPECT_EQ(a->GetComponent<Holder>()->target.Get(), other.Find("A/B"));
    EXPECT_FALSE(other.Find("A/B")->activeSelf());
    // Saving the rebuilt world must give equal values, which also covers what the checks above do
    // not name, such as the position and the piece.
    EXPECT_EQ(SceneLoader::SaveScene(other, "t"), saved);
}

// When a component has a setting called "type", the entry names the component under "component"
// instead, and "type": 1 is then read as the setting. The saver must make the same choice, or the
// second build could not recover both.
TEST_F(SceneLoaderTest, SettingNamedTypeReadsAndSavesUnderTheComponentKey) {
    std::string error;
    ASSERT_TRUE(
        Load(R"({"objects": [{"name": "A", "components": [{"component": "TestTyped", "type": 1}]}]})", error))
        << error;
    ASSERT_NE(world.Find("A")->GetComponent<Typed>(), nullptr);
    EXPECT_EQ(world.Find("A")->GetComponent<Typed>()->type, Kind::moving);
    Json saved = SceneLoader::SaveScene(world, "t");
    World other;
    ASSERT_TRUE(SceneLoader::BuildSceneJson(other, saved, "saved", error)) << error;
    EXPECT_EQ(other.Find("A")->GetComponent<Typed>()->type, Kind::moving);
}

TEST_F(SceneLoaderTest, SavedSceneLeavesOutChildrenWhoseDestructionIsPending) {
    std::string error;
    ASSERT_TRUE(
        Load(R"({"objects": [{"name": "A", "children": [{"name": "Gone"}, {"name": "Kept"}]}]})", error))
        << error;
    // No frame runs between this call and the save, so Gone is still waiting to be removed when
    // the scene is written.
    world.Destroy(*world.Find("A/Gone"));
    Json saved = SceneLoader::SaveScene(world, "t");
    // Asserted, because the next line reads element 0.
    ASSERT_EQ(saved["objects"][0]["children"].size(), 1u);
    EXPECT_EQ(saved["objects"][0]["children"][0]["name"], "Kept");
}

// Each scene built from its values and from its cooked form: the same objects and settings.
TEST_F(SceneLoaderTest, TheCookedFormBuildsWhatTheValuesBuild) {
    const char* scenes[] = {
        // every object key, every setting kind of Holder, references both ways
        R"({"name": "t", "objects": [
            {"name": "Road", "layer": 8, "tag": "Player", "active": false, "position": [1, 2.5, -3],
             "rotation": [10, 90, -45], "scale": [2, 2, 1],
             "components": [{"type": "TestHolder", "enabled": false, "sensitivity": 4, "speed": 0.25, "flag": true,
                             "label": "x\u00e9", "offset": [0, 1, 0], "color": [1, 0, 0], "kind": 1,
                             "target": {"ref": "Other/Child"}, "piece": "prefabs/piece.json",
                             "settings": {"count": 2, "items": [{"ref": "Other"}, null]}}],
             "children": [{"name": "Anchor", "active": true, "children": [{"name": "Deeper"}]}]},
            {"name": "Other", "children": [{"name": "Child",
             "components": [{"type": "TestPointer", "holder": {"ref": "Road"}}]}]}]})",
        // the other kinds, numbers of every type where a float or an integer goes
        R"({"objects": [{"name": "K", "components": [{"type": "TestKinds", "at": [1, -2.5], "turn": [0, 45, 0],
            "fine": 0.1, "small": 255, "ranged": -3, "weights": [1, 2.0, -0.5, 0], "names": ["a", ""],
            "points": [[1, 2, 3], [4.5, 5, 6]], "groups": [{"count": 3, "items": []}, {"count": 2.0}]},
            {"type": "TestHolder", "sensitivity": 3.0, "speed": 2, "color": [0.5, 0.5, 0.5, 0.25]},
            {"component": "TestTyped", "type": 1}]}]})",
        // templates, renamed and with their settings overridden, and no name at all
        R"({"objects": [{"prefab": "prefabs/piece.json", "name": "P1", "position": [0, 0, 5]},
                        {"name": "Holder", "children": [{"prefab": "prefabs/piece.json",
                         "components": [{"type": "TestKinds", "names": ["extra"]}]}]},
                        {"layer": 0}]})",
        R"({"objects": []})",
    };
    for (const char* scene : scenes) {
        // Adds the scene's text to a failure message, since the checks in the loop are the same
        // for each scene.
        SCOPED_TRACE(scene);
        World fromValues, fromForm;
        std::string error;
        Json values;
        ASSERT_TRUE(SceneLoader::ParseJson(scene, "scene.json", values, error)) << error;
        ASSERT_TRUE(SceneLoader::BuildSceneJson(fromValues, values, "scene.json", error)) << error;
        ASSERT_TRUE(LoadCooked(scene, fromForm, error)) << error;
        Json expected = SceneLoader::SaveScene(fromValues, "t");
        // Two routes that lost the same object would still agree with each other, so the count is
        // held against the text itself; the scene with templates must give 3.
        EXPECT_EQ(expected["objects"].size(), values["objects"].size());
        // The dumped texts are compared, so a difference in how a number is written counts too.
        EXPECT_EQ(SceneLoader::SaveScene(fromForm, "t").dump(), expected.dump());
    }
}

} // namespace
