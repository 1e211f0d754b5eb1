/*
 * Checks the geometry and pixels that drawing starts from: generated primitives, OBJ models,
 * textures and the batches of the user interface. The mesh tests walk the index list three at a
 * time and compare the cross product of two edges with the direction the face should look, since a
 * wrong winding leaves bounds and counts unchanged. Files are parsed directly from text as well as
 * through Resources, which turns a failure into null where the direct call throws. The batch test
 * works on one shared object and therefore clears it before and after use.
 */
#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "engine/render/Mesh.h"
#include "engine/render/UiBatch.h"
#include "tests/support/TempRoot.h"

using namespace engine;
using rendertest::RenderFixture;

TEST(Mesh, PrimitivesHaveTheirSizeAndFaceOutward) {
    struct Case {
        Mesh::PrimitiveType type;
        Vector3 size;
        Vector3 expectedExtents;
        bool convex;  // centred and convex: every face points away from the centre
    };
    // Sizes are full lengths and extents are half of them: a box of 2 x 1 x 3 reaches 1, 0.5 and
    // 1.5 from its centre.
    const Case cases[] = {
        {Mesh::PrimitiveType::Box, {2, 1, 3}, {1, 0.5f, 1.5f}, true},
        {Mesh::PrimitiveType::Sphere, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, true},
        {Mesh::PrimitiveType::Capsule, {1, 2, 1}, {0.5f, 1, 0.5f}, true},
        {Mesh::PrimitiveType::Cylinder, {1, 2, 1}, {0.5f, 1, 0.5f}, true},
        {Mesh::PrimitiveType::Cone, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, true},
        {Mesh::PrimitiveType::Plane, {10, 0, 10}, {5, 0, 5}, false},
        {Mesh::PrimitiveType::Quad, {1, 1, 1}, {0.5f, 0.5f, 0}, false},
    };
    for (const Case& c : cases) {
        auto m = Mesh::CreatePrimitive(c.type, c.size, 12, 8, true);
        SCOPED_TRACE(m->Name());
        ASSERT_GT(m->TriangleCount(), 0u);
        ASSERT_EQ(m->SubMeshes().size(), 1u);
        EXPECT_NEAR(glm::distance(m->GetBounds().extents, c.expectedExtents), 0.0f, 0.02f);
        const auto& v = m->Vertices();
        const auto& idx = m->Indices();
        for (size_t t = 0; t < idx.size(); t += 3) {
            Vector3 a = v[idx[t]].position, b = v[idx[t + 1]].position, cc = v[idx[t + 2]].position;
            // Clockwise seen from the front in this left-handed world: cross(b-a, c-a) faces out.
            Vector3 n = glm::cross(b - a, cc - a);
            // For a convex shape the way from the centre to the middle of the triangle points
            // outward. In a flat shape the centre lies in the same plane, so that vector says
            // nothing about the side, and the expected facing is given instead: up for the plane,
            // -Z for the quad.
            Vector3 reference =
                c.convex ? (a + b + cc) / 3.0f - m->GetBounds().center
                         : (c.type == Mesh::PrimitiveType::Plane ? Vector3(0, 1, 0) : Vector3(0, 0, -1));
            // The comparison is strict, so a triangle without area fails too: its cross product is
            // zero.
            ASSERT_GT(glm::dot(n, reference), 0.0f) << "triangle " << t / 3 << " faces inward";
            ASSERT_GT(glm::dot(n, v[idx[t]].normal), 0.0f) << "normal disagrees with the winding";
        }
    }
}

TEST(Mesh, ObjModelsLoadMirroredAndBadOnesNameTheFile) {
    // A right-handed unit quad facing +Z in the file (towards a viewer at +Z).
    const std::string quad =
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "vn 0 0 1\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "usemtl Paint\nf 1/1/1 2/2/1 3/3/1 4/4/1\n";
    auto m = Mesh::LoadObj(quad, "Meshes/Quad.obj");
    // The file holds one face with four corners, which has to be split into two triangles.
    ASSERT_EQ(m->TriangleCount(), 2u);
    EXPECT_NEAR(m->GetBounds().Min().x, -1.0f, 1e-5f) << "X is mirrored into the left-handed world";
    for (size_t t = 0; t < m->Indices().size(); t += 3) {
        const auto& v = m->Vertices();
        Vector3 a = v[m->Indices()[t]].position, b = v[m->Indices()[t + 1]].position,
                c = v[m->Indices()[t + 2]].position;
        // Mirroring alone would turn the face round. The corners (0,0), (1,0), (1,1) have a cross
        // product along +Z; as (0,0), (-1,0), (-1,1) in the same order it is along -Z. The loader
        // must therefore also reverse the order of the corners, while the z of the normal stays 1.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), Vector3(0, 0, 1)), 0.0f)
            << "still faces the same viewer";
        EXPECT_NEAR(v[m->Indices()[t]].normal.z, 1.0f, 1e-5f);
    }

    // Each text must end in an AssetError that names the file: no data at all, an index 9 with
    // only two vertices, and vertices that no face uses.
    const std::pair<const char*, const char*> bad[] = {
        {"empty", ""},
        {"face refers to a missing vertex", "v 0 0 0\nv 1 0 0\nf 1 2 9\n"},
        {"no faces", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"},
    };
    for (const auto& [name, text] : bad) {
        SCOPED_TRACE(name);
        try {
            Mesh::LoadObj(text, "Meshes/Broken.obj");
            ADD_FAILURE() << "expected an error";
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find("Broken.obj"), std::string::npos) << e.what();
        }
    }
}

TEST_F(RenderFixture, MeshAndTextureAssetsLoadThroughResources) {
    auto* cube = Resources::Load<Mesh>("Meshes/Cube");
    ASSERT_NE(cube, nullptr);
    // Six sides of two triangles each.
    EXPECT_EQ(cube->TriangleCount(), 12u);
    auto* capsule = Resources::Load<Mesh>("Meshes/Capsule");
    ASSERT_NE(capsule, nullptr);
    EXPECT_NEAR(capsule->GetBounds().extents.y, 1.0f, 1e-3f);

    auto* grid = Resources::Load<Texture>("Textures/Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Width(), 64);
    EXPECT_EQ(grid->GetWrap(), Texture::Wrap::Repeat);
    // The file's top two rows are the darker grid line; stored bottom row first they come last.
    const auto& px = grid->Pixels();
    // The index is (row * width + column) * 4 bytes, and it picks the first channel. Row 63 is the
    // last one stored and so the top of the image, where the line is; row 10 lies between lines.
    EXPECT_EQ(px[(63 * 64 + 10) * 4], 200);
    EXPECT_EQ(px[(10 * 64 + 10) * 4], 255);

    // Models through the ".obj" loader; a broken one is reported and not cached.
    auto dir = sstest::TempRoot() / "ss_render_mesh_test";
    std::filesystem::create_directories(dir / "Models");
    std::ofstream(dir / "Models" / "Tri.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    std::ofstream(dir / "Models" / "Broken.obj") << "f 1 2 3\n";
    // This replaces the roots, so from here on only the temporary directory is searched; the
    // assets above have to be loaded before it.
    Resources::SetRoots({dir.string()});
    auto* tri = Resources::Load<Mesh>("Models/Tri");
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->Name(), "Tri");
    EXPECT_EQ(tri->TriangleCount(), 1u);
    EXPECT_EQ(Resources::Load<Mesh>("Models/Broken"), nullptr);
    std::filesystem::remove_all(dir);

    const uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_THROW(Texture::Decode(junk, sizeof(junk), "Textures/Junk.png"), std::runtime_error);
}

TEST(UiBatch, SubmissionsKeepOrderAndMergeOnlyLikeNeighbours) {
    // SubmitUi takes no batch argument and adds to this shared one, so anything left from earlier
    // use would shift the counts below.
    UiBatch& ui = UiBatch::Current();
    ui.Clear();
    auto tex = Texture::Create(2, 2, nullptr);
    UiVertex tri[3] = {{{0, 0}, {0, 0}, Color::White()},
                       {{10, 0}, {1, 0}, Color::White()},
                       {{0, 10}, {0, 1}, Color::White()}};
    RectInt clip{0, 0, 50, 50};
    RenderSettings::SubmitUi(tri, 3, nullptr, nullptr);
    RenderSettings::SubmitUi(tri, 3, nullptr, nullptr);    // merges with the one before
    RenderSettings::SubmitUi(tri, 3, tex.get(), nullptr);  // new texture
    RenderSettings::SubmitUi(tri, 3, tex.get(), &clip);    // new scissor
    RenderSettings::SubmitUi(tri, 3, nullptr, nullptr);    // back to white: a new batch, order kept
    RenderSettings::SubmitUi(tri, 2, nullptr, nullptr);    // not a whole triangle: ignored
    RectInt empty{0, 0, 0, 10};
    RenderSettings::SubmitUi(tri, 3, nullptr, &empty);  // clipped away entirely
    ASSERT_EQ(ui.Batches().size(), 4u);
    // The two like submissions share one batch of 6 vertices and the next three have 3 each. The
    // last batch therefore starts at 6 + 3 + 3 = 12 and the total is 15; the two refused
    // submissions leave no vertices behind.
    EXPECT_EQ(ui.Batches()[0].count, 6u);
    EXPECT_EQ(ui.Batches()[0].texture, Texture::White());
    EXPECT_EQ(ui.Batches()[1].texture, tex.get());
    EXPECT_TRUE(ui.Batches()[2].hasScissor);
    EXPECT_EQ(ui.Batches()[3].first, 12u);
    EXPECT_EQ(ui.Vertices().size(), 15u);
    ui.Clear();
}

// Growing a texture keeps each texel at its place counted from the bottom-left corner, for both
// formats, wider or only taller; the new texels are transparent black. A smaller size is refused.
TEST(TextureTest, EnlargeKeepsTheTexelsWhereTheyWere) {
    struct Case {
        Texture::Format format;
        int w, h, newW, newH;
    };
    for (const Case& c : {Case{Texture::Format::Rgba8, 2, 2, 3, 4}, Case{Texture::Format::Alpha8, 3, 2, 3, 8},
                          Case{Texture::Format::Alpha8, 2, 3, 5, 3}}) {
        const int bpp = c.format == Texture::Format::Alpha8 ? 1 : 4;
        std::vector<uint8_t> px(static_cast<size_t>(c.w * c.h * bpp));
        // Counting from 1 keeps zero out of the old texels, so they can't be mistaken for new
        // ones. The largest case has 16 bytes, so no value wraps.
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i + 1);
        auto t = Texture::Create(c.w, c.h, px.data(), c.format);
        const uint64_t version = t->Version();
        t->Enlarge(c.newW, c.newH);
        EXPECT_GT(t->Version(), version);
        ASSERT_EQ(t->Pixels().size(), static_cast<size_t>(c.newW * c.newH * bpp));
        for (int y = 0; y < c.newH; ++y)
            for (int x = 0; x < c.newW; ++x)
                for (int k = 0; k < bpp; ++k) {
                    // Source and result are indexed with their own widths. Growing 2x3 to 5x3, the
                    // texel at x 1, y 2 moves from index 5 to index 11 and must still read 6.
                    const uint8_t want =
                        x < c.w && y < c.h ? px[static_cast<size_t>((y * c.w + x) * bpp + k)] : 0;
                    EXPECT_EQ(t->Pixels()[static_cast<size_t>((y * c.newW + x) * bpp + k)], want)
                        << c.w << "x" << c.h << " -> " << c.newW << "x" << c.newH << " at " << x << "," << y;
                }
        // The limit is the size reached by now, not the first one: after 2x2 has grown to 3x4, a
        // width of 2 is refused although the texture began with it.
        EXPECT_THROW(t->Enlarge(c.newW - 1, c.newH), std::invalid_argument);
    }
}
