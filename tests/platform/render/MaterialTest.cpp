/*
 * Checks how material values reach a renderer: through a property block, through a private copy,
 * or from a scene's content. The first fixture gives two renderers one shared material, so a
 * change meant for one shows if it leaks to the other. The second writes material files into a
 * temporary content folder, builds scenes that name them, and looks at the materials or the error
 * text that come back. The content folder is global state, so that fixture saves the old one and
 * puts it back.
 */
#include "platform/render/Material.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderComponents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Engine;

namespace {

// Property names map to integer ids; the tests mix this id with the plain string "_ScrollSpeed"
// and expect both to reach the same value.
const int kScrollSpeed = Material::PropertyToID("_ScrollSpeed");

class RendererTest : public ::testing::Test {
protected:
    RendererTest() : glass(std::make_shared<Material>()) {
        // Half transparent white differs from the colours the blocks set, in alpha too, so a value
        // that falls through from the material can be told apart.
        glass->color = {1, 1, 1, 0.5f};
        for (MeshRenderer** r : {&pane, &fragment}) {
            *r = &world.CreateObject("Pane").AddComponent<MeshRenderer>();
            (*r)->sharedMaterial = glass;
        }
    }

    World world;
    std::shared_ptr<Material> glass;
    MeshRenderer* pane = nullptr;
    MeshRenderer* fragment = nullptr;
};

TEST_F(RendererTest, PropertyBlockColoursOneRendererAndLeavesTheSharedMaterialAlone) {
    MaterialPropertyBlock block;
    block.SetColor("_Color", {1, 0, 0, 1});
    pane->SetPropertyBlock(block);

    EXPECT_EQ(pane->EffectiveColor(), Rgba(1, 0, 0, 1));
    EXPECT_EQ(fragment->EffectiveColor(), Rgba(1, 1, 1, 0.5f));
    EXPECT_EQ(glass->color, Rgba(1, 1, 1, 0.5f));
    EXPECT_EQ(pane->sharedMaterial, glass);
    EXPECT_FALSE(pane->hasOwnMaterial());

    // The renderer keeps a copy: changing the block afterwards changes nothing drawn.
    block.SetColor("_Color", {0, 0, 1, 1});
    EXPECT_EQ(pane->EffectiveColor(), Rgba(1, 0, 0, 1));
    fragment->SetPropertyBlock(block);
    EXPECT_EQ(fragment->EffectiveColor(), Rgba(0, 0, 1, 1));
}

TEST_F(RendererTest, OwnMaterialIsACopyMadeOnFirstUse) {
    glass->SetFloat(kScrollSpeed, 1);
    pane->material().SetFloat(kScrollSpeed, 4.5f);
    EXPECT_TRUE(pane->hasOwnMaterial());
    // material() repoints sharedMaterial at the copy, so the renderer draws with its own values
    // while glass and fragment keep 1.
    EXPECT_NE(pane->sharedMaterial, glass);
    EXPECT_FLOAT_EQ(pane->EffectiveFloat(kScrollSpeed), 4.5f);
    EXPECT_FLOAT_EQ(glass->GetFloat(kScrollSpeed), 1);
    EXPECT_FLOAT_EQ(fragment->EffectiveFloat(kScrollSpeed), 1);
    // The copy is made once; later calls reach the same one.
    pane->material().SetFloat("_ScrollSpeed", 0);
    EXPECT_FLOAT_EQ(pane->EffectiveFloat(kScrollSpeed), 0);
    // A material assigned later is shared again until the next material() call.
    pane->sharedMaterial = glass;
    EXPECT_FALSE(pane->hasOwnMaterial());
}

TEST(MaterialProperties, ColorIsTheMainColourAndUnsetValuesReadAsDefaults) {
    Material m;
    m.SetColor("_Color", {0.2f, 0.3f, 0.4f, 1});
    EXPECT_EQ(m.color, Rgba(0.2f, 0.3f, 0.4f, 1));
    // "_Color" goes to the color field and is not stored a second time among the properties, so
    // the two cannot disagree.
    EXPECT_TRUE(m.properties().colors().empty());
    EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 0);
    EXPECT_FALSE(m.HasFloat(Material::PropertyToID("_Missing")));
    m.SetFloat("_ScrollSpeed", 3);
    m.SetFloat("_ScrollSpeed", 4);
    // Setting the same name twice overwrites the entry, 3 then 4, instead of adding another.
    EXPECT_EQ(m.properties().floats().size(), 1u);
    EXPECT_EQ(Material::PropertyName(kScrollSpeed), "_ScrollSpeed");
}

class MaterialContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents(ComponentRegistry::Instance());
        previous = Content::Directory();
        dir = std::filesystem::temp_directory_path() /
              (std::string("rimeway-material-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "materials");
        Content::SetDirectory(dir.string());
    }
    void TearDown() override {
        Content::SetDirectory(previous);
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& relative, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before a scene reads it.
        std::ofstream(dir / relative) << text;
    }

    std::string previous;
    std::filesystem::path dir;
    World world;
};

TEST_F(MaterialContentTest, SceneRenderersShareAFileMaterialAndReadInlineOnes) {
    Write("materials/ice.json", R"({"name": "Ice", "shader": "Standard", "color": [0.8, 0.9, 1],
                                    "texture": "textures/ice.png", "floats": {"_ScrollSpeed": 0}})");
    Json scene = Json::parse(R"({"objects": [
        {"name": "RoadA", "components": [{"type": "MeshRenderer", "material": "materials/ice.json"}]},
        {"name": "RoadB", "components": [{"type": "MeshRenderer", "material": "materials/ice.json"}]},
        {"name": "Sky", "components": [{"type": "MeshRenderer",
            "material": {"shader": "Sky", "colors": {"_HorizonColor": [1, 0.5, 0]}, "transparent": true}}]}]})");
    std::string error;
    ASSERT_TRUE(SceneLoader::BuildSceneJson(world, scene, "scenes/test.json", error)) << error;
    auto* a = world.Find("RoadA")->GetComponent<MeshRenderer>();
    auto* b = world.Find("RoadB")->GetComponent<MeshRenderer>();
    auto* sky = world.Find("Sky")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(a->sharedMaterial);
    EXPECT_EQ(a->sharedMaterial, b->sharedMaterial);
    EXPECT_EQ(a->sharedMaterial->name, "Ice");
    EXPECT_EQ(a->sharedMaterial->texture, "textures/ice.png");
    // The file sets 0, which GetFloat also returns for an unset value, so only HasFloat shows that
    // it was read.
    EXPECT_TRUE(a->sharedMaterial->HasFloat(kScrollSpeed));
    EXPECT_EQ(sky->sharedMaterial->shader, "Sky");
    EXPECT_TRUE(sky->sharedMaterial->transparent);
    // Three numbers in the content make an opaque colour: alpha becomes 1.
    EXPECT_EQ(sky->sharedMaterial->GetColor("_HorizonColor"), Rgba(1, 0.5f, 0, 1));

    Json saved = SceneLoader::SaveScene(world, "test");
    // A file material is saved as its path, an inline one with its values written out.
    EXPECT_NE(saved.dump().find("\"materials/ice.json\""), std::string::npos);
    EXPECT_NE(saved.dump().find("\"_HorizonColor\""), std::string::npos);
}

TEST_F(MaterialContentTest, ErrorsNameTheFileAndTheField) {
    Write("materials/bad.json", R"({"name": "Bad", "shine": 3})");
    struct Case {
        // JSON text pasted into the scene as it stands, which is why a path carries its own
        // quotes.
        const char* material;
        const char* expected;
    };
    // An error inside a file is reported with the file's path and its own field, one in an inline
    // material with the path of fields starting at material.
    for (Case c :
         {Case{R"("materials/bad.json")", "materials/bad.json: field 'shine': unknown material field"},
          Case{R"("materials/missing.json")", "cannot read the file"},
          Case{R"({"floats": {"_ScrollSpeed": "fast"}})", "field 'material.floats._ScrollSpeed'"}}) {
        Json scene = Json::parse(std::string(R"({"objects": [{"name": "Road", "components": [
            {"type": "MeshRenderer", "material": )") +
                                 c.material + "}]}]}");
        std::string error;
        EXPECT_FALSE(SceneLoader::BuildSceneJson(world, scene, "scenes/test.json", error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

} // namespace
