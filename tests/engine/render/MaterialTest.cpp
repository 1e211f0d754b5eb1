/*
 * Checks materials from their JSON files to the renderers that draw with them. Loading is tried
 * with good assets and with a bad one, which the plain load answers with null and the checked load
 * with an exception. A loaded material is shared by the renderers it is set on until one of them
 * asks for its own, and from then on changes to that copy must not reach the others. The last test
 * needs no renderer: it copies a material directly and reads its values back through both the
 * named properties and the plain getters.
 */
#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "engine/render/Material.h"
#include "tests/support/TempRoot.h"

using namespace engine;
using rendertest::RenderFixture;

TEST_F(RenderFixture, MaterialAssetsLoadFromJson) {
    auto* red = Resources::Load<Material>("Materials/Red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->Name(), "Red");
    EXPECT_EQ(red->Shader(), Material::ShaderKind::Lit);
    EXPECT_FALSE(red->IsTransparent());
    // The red channel is written as a byte in hexadecimal: 0xE0 is 224, and 224 / 255 is about
    // 0.878.
    EXPECT_NEAR(red->GetColor().r, 0xE0 / 255.0f, 1e-4f);

    auto* sky = Resources::Load<Material>("Materials/SkyDay");
    ASSERT_NE(sky, nullptr);
    EXPECT_TRUE(sky->IsSky());
    auto* beam = Resources::Load<Material>("Materials/Beam");
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->Blend(), Material::BlendMode::Additive);
    ASSERT_NE(beam->MainTexture(), nullptr) << "texture references resolve to the PNG asset";
    EXPECT_EQ(beam->MainTexture()->Width(), 64);
}

TEST_F(RenderFixture, BrokenMaterialFileIsReportedAndNotLoaded) {
    auto dir = sstest::TempRoot() / "ss_render_material_test";
    std::filesystem::create_directories(dir / "Materials");
    std::ofstream(dir / "Materials" / "Bad.json") << R"({"$type": "Material", "_blend": "Sparkly"})";
    Resources::SetRoots({dir.string(), std::string(SS_ASSETS_DIR) + "/Resources"});
    // The same broken file is loaded twice: this call swallows the error and returns null, while
    // LoadChecked below lets it out, so the message can be examined.
    EXPECT_EQ(Resources::Load<Material>("Materials/Bad"), nullptr);
    try {
        Resources::LoadChecked("Materials/Bad");
        FAIL() << "a bad enumerator must fail";
    } catch (const AssetError& e) {
        // The message has to name both the file and the field, or the author of an asset could not
        // find the mistake.
        EXPECT_NE(std::string(e.what()).find("Bad.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("_blend"), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(RenderFixture, GetMaterialMakesAPrivateCopyAndLeavesTheSharedOneAlone) {
    auto* red = Resources::Load<Material>("Materials/Red");
    ASSERT_NE(red, nullptr);
    // Taken by value before anything changes, so the later comparison shows whether writing to the
    // copy reached the shared material.
    Color original = red->GetColor();
    MeshRenderer* a = MakeCube({0, 0, 5}, "A");
    MeshRenderer* b = MakeCube({1, 0, 5}, "B");
    a->SetSharedMaterial(red);
    b->SetSharedMaterial(red);

    Material* own = a->GetMaterial();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, red);
    EXPECT_EQ(own->Name(), "Red (Instance)");
    EXPECT_EQ(a->GetMaterial(), own) << "the copy is made once";
    EXPECT_EQ(a->SharedMaterial(), own) << "the renderer now draws with its copy";
    EXPECT_TRUE(a->OwnsMaterial(0));

    own->SetColor(Color(0, 1, 0, 0.5f));
    EXPECT_EQ(red->GetColor(), original);
    EXPECT_EQ(b->SharedMaterial(), red);
    EXPECT_FALSE(b->OwnsMaterial(0));

    // A copy of the object gets a copy of the private material, not a link to it.
    SceneObject* clone = Instantiate(a->GetSceneObject());
    auto* cr = clone->GetComponent<MeshRenderer>();
    ASSERT_NE(cr, nullptr);
    ASSERT_NE(cr->SharedMaterial(), nullptr);
    // SharedMaterial is used on the clone on purpose: GetMaterial may make a copy itself and would
    // then hide a link to the original's material.
    EXPECT_NE(cr->SharedMaterial(), own);
    EXPECT_EQ(cr->SharedMaterial()->GetColor(), own->GetColor());
    cr->SharedMaterial()->SetColor(Color::Blue());
    EXPECT_EQ(own->GetColor(), Color(0, 1, 0, 0.5f));

    // Without any material the renderer gets a fresh default copy.
    MeshRenderer* c = MakeCube({2, 0, 5}, "C");
    Material* def = c->GetMaterial();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetColor(), Color::White());
}

TEST_F(RenderFixture, MaterialCloneCopiesEveryValueAndNamedPropertiesMapToThem) {
    Material m;
    m.SetName("Sky");
    m.SetShader(Material::ShaderKind::SkyGradient);
    m.SetSkyColors(Color::Red(), Color::Green(), Color::Blue());
    m.SetSkyExponent(3);
    m.SetBlend(Material::BlendMode::Transparent);
    // The values are set by name here and read by getter below, or the other way round: "_Color"
    // is GetColor(), "_EmissionColor" is Emission(), and "_GroundColor" is the third colour of
    // SetSkyColors.
    m.SetColor("_Color", Color(0.1f, 0.2f, 0.3f, 0.4f));
    m.SetColor("_EmissionColor", Color(1, 1, 0, 1));
    auto c = m.Clone();
    EXPECT_EQ(c->Name(), "Sky (Instance)");
    EXPECT_EQ(c->Shader(), Material::ShaderKind::SkyGradient);
    EXPECT_EQ(c->SkyTopColor(), Color::Red());
    EXPECT_EQ(c->SkyHorizonColor(), Color::Green());
    EXPECT_EQ(c->GetColor("_GroundColor"), Color::Blue());
    EXPECT_EQ(c->SkyExponent(), 3);
    EXPECT_EQ(c->GetColor(), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(c->Emission(), Color(1, 1, 0, 1));
    EXPECT_EQ(c->RenderQueue(), 3000);
    EXPECT_FALSE(c->HasProperty("_Nonsense"));
    // Red differs from the colour set before, so an unknown name that fell through to the main
    // colour would show in the next check.
    c->SetColor("_Nonsense", Color::Red());  // ignored
    EXPECT_EQ(c->GetColor(), Color(0.1f, 0.2f, 0.3f, 0.4f));
}
