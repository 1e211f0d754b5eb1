// UTF-8 decoding and text layout with the bundled font (Latin and Cyrillic).
#include <cmath>
#include <fstream>
#include <iterator>

#include "UiTestSupport.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

using namespace engine;

TEST(Utf8, DecodesCyrillicAndReplacesBrokenBytes) {
    EXPECT_EQ(DecodeUtf8("Ok"), U"Ok");
    EXPECT_EQ(DecodeUtf8("Привет"), U"Привет");
    EXPECT_EQ(DecodeUtf8("€𝄞"), U"€𝄞");
    // A stray continuation byte, an overlong form, a surrogate and a cut-off sequence.
    EXPECT_EQ(DecodeUtf8("a\x80"
                         "b"),
              U"a\uFFFDb");
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");
    EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(DecodeUtf8("x\xE2\x82"), U"x\uFFFD");
}

class TextTest : public uitest::UiFixture {};

TEST_F(TextTest, TheBundledFontDrawsLatinAndCyrillic) {
    Font* font = Font::Default();
    ASSERT_NE(font, nullptr);
    for (char32_t c : std::u32string(U"AZaz09%/Ёётип"))
        EXPECT_TRUE(font->HasGlyph(c)) << static_cast<uint32_t>(c);
    const Glyph& g = font->GetGlyph(U'Ж', 48);
    EXPECT_GT(g.width, 10);
    EXPECT_GT(g.advance, 20.0f);
    // Coverage reached the atlas.
    const auto& px = font->Atlas()->Pixels();
    EXPECT_TRUE(std::any_of(px.begin(), px.end(), [](uint8_t v) { return v == 255; }));
}

TEST_F(TextTest, WrapsAtSpacesAndAlignsLinesInTheRectangle) {
    TextSettings st;
    st.font = Font::Default();
    ASSERT_NE(st.font, nullptr);
    st.pixelSize = 40;
    st.size = {400, 300};
    st.anchor = TextAnchor::UpperLeft;
    TextLayoutResult one, wrapped;
    LayoutText("Уровень пройден", st, one);
    EXPECT_EQ(one.lineCount, 1);
    st.size.x = 200;
    LayoutText("Уровень пройден", st, wrapped);
    EXPECT_EQ(wrapped.lineCount, 2);
    EXPECT_LE(wrapped.preferredSize.x, 200.0f);
    // No glyph leaves the rectangle on the right; the second line sits below the first.
    float maxX = 0, minY = 1e9f, maxY = -1e9f;
    for (const GlyphQuad& q : wrapped.quads) {
        maxX = std::max(maxX, q.max.x);
        minY = std::min(minY, q.min.y);
        maxY = std::max(maxY, q.max.y);
    }
    EXPECT_LE(maxX, 200.5f);
    EXPECT_LE(maxY, 300.5f);
    EXPECT_GT(maxY - minY, 60.0f);

    // Alignment: a centred line has equal margins, a right-aligned one ends at the edge.
    st.size = {600, 100};
    st.wrap = false;
    TextLayoutResult centred, right;
    st.anchor = TextAnchor::MiddleCenter;
    LayoutText("Tap to start", st, centred);
    st.anchor = TextAnchor::MiddleRight;
    LayoutText("Tap to start", st, right);
    float cMin = 1e9f, cMax = 0, rMax = 0;
    for (const GlyphQuad& q : centred.quads) {
        cMin = std::min(cMin, q.min.x);
        cMax = std::max(cMax, q.max.x);
    }
    for (const GlyphQuad& q : right.quads) rMax = std::max(rMax, q.max.x);
    EXPECT_NEAR(cMin, 600.0f - cMax, 6.0f);
    EXPECT_NEAR(rMax, 600.0f, 6.0f);
    // A word longer than the line breaks inside instead of overflowing.
    st.wrap = true;
    st.size = {100, 400};
    st.anchor = TextAnchor::UpperLeft;
    TextLayoutResult longWord;
    LayoutText("Непобедимый", st, longWord);
    EXPECT_GE(longWord.lineCount, 2);
}

TEST_F(TextTest, ALabelRastersAtTheCanvasScaleAndKeepsItsCanvasSize) {
    Screen::SetSize(540, 960);  // scale 0.5
    Canvas* canvas = MakeCanvas();
    UiRect* rt = MakeRect(canvas, "Label", {800, 200});
    auto* text = rt->GetSceneObject()->AddComponent<Text>();
    text->SetText("Knocked out!");
    text->SetFontSize(80);
    UiSystem::Instance().LayoutAll();
    UiSystem::Instance().Draw();
    ASSERT_GT(UiSystem::Instance().LastVertexCount(), 0u);
    // 80 canvas units tall glyphs at scale 0.5 were rastered at 40 pixels: the preferred size in canvas
    // units does not depend on the window.
    Vector2 atHalf = text->PreferredSize();
    Screen::SetSize(1080, 1920);
    UiSystem::Instance().LayoutAll();
    UiSystem::Instance().Draw();
    Vector2 atFull = text->PreferredSize();
    EXPECT_NEAR(atHalf.x, atFull.x, atFull.x * 0.06f);
    EXPECT_GT(atFull.x, 300.0f);
    UiBatch::Current().Clear();
}

TEST(FontLoading, ABrokenFontFileIsAClearErrorNamingIt) {
    std::vector<uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
    try {
        Font::FromMemory(junk, "Fonts/Broken");
        ADD_FAILURE() << "junk was taken for a font";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Fonts/Broken"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Font::FromMemory({}, "Fonts/Empty"), std::runtime_error);
}

namespace {
std::unique_ptr<Font> OwnBundledFont() {
    std::ifstream f(std::string(SS_ASSETS_DIR) + "/Resources/Fonts/DejaVuSans.ttf", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return Font::FromMemory(std::move(bytes), "Fonts/DejaVuSans");
}

// The atlas texels a glyph's UVs point at, row by row.
std::vector<uint8_t> TexelsOf(const Font& font, const Glyph& g) {
    const Texture& t = *font.Atlas();
    const float x = g.uvMin.x * static_cast<float>(t.Width()), y = g.uvMin.y * static_cast<float>(t.Height());
    EXPECT_EQ(x, std::floor(x)) << "u lands between texels";
    EXPECT_EQ(y, std::floor(y)) << "v lands between texels";
    EXPECT_EQ(g.uvMax.x * static_cast<float>(t.Width()) - x, static_cast<float>(g.width));
    EXPECT_EQ(g.uvMax.y * static_cast<float>(t.Height()) - y, static_cast<float>(g.height));
    std::vector<uint8_t> out;
    for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col)
            out.push_back(
                t.Pixels()[static_cast<size_t>(y + row) * t.Width() + static_cast<size_t>(x + col)]);
    return out;
}
}  // namespace

// One byte of coverage per texel, the atlas as high as its glyphs need; growing keeps every glyph
// where it was, so a layout made before draws the same texels as one made after; only a full atlas
// at the largest size is cleared.
TEST(FontAtlas, StartsSmallGrowsKeepingItsGlyphsAndClearsOnlyWhenFullAtTheLargestSize) {
    auto font = OwnBundledFont();
    const Texture& atlas = *font->Atlas();
    EXPECT_EQ(atlas.GetFormat(), Texture::Format::Alpha8);
    EXPECT_EQ(atlas.Width(), Font::kAtlasSize);
    EXPECT_EQ(atlas.Height(), Font::kAtlasMinHeight);
    EXPECT_EQ(atlas.Pixels().size(), static_cast<size_t>(Font::kAtlasSize) * Font::kAtlasMinHeight);

    TextSettings st;
    st.font = font.get();
    st.pixelSize = 30;
    st.size = {1000, 200};
    TextLayoutResult before;
    LayoutText("Жук 42", st, before);
    const Glyph zhe = font->GetGlyph(U'Ж', 30);
    const std::vector<uint8_t> zheTexels = TexelsOf(*font, zhe);
    EXPECT_TRUE(std::any_of(zheTexels.begin(), zheTexels.end(), [](uint8_t v) { return v == 255; }));
    const uint64_t generation = font->AtlasGeneration();

    // Glyphs at larger sizes until the atlas has doubled a few times.
    int size = 40;
    for (char32_t c = U'A'; atlas.Height() < 512; c = c == U'Z' ? U'A' : c + 1)
        font->GetGlyph(c, c == U'Z' ? size++ : size);
    EXPECT_GT(font->AtlasGeneration(), generation) << "layouts made before the growth must be redone";
    const Glyph& grown = font->GetGlyph(U'Ж', 30);
    EXPECT_EQ(grown.uvMin.x, zhe.uvMin.x);
    EXPECT_EQ(grown.uvMin.y, zhe.uvMin.y * static_cast<float>(Font::kAtlasMinHeight) / atlas.Height());
    EXPECT_EQ(TexelsOf(*font, grown), zheTexels) << "the glyph's texels moved or were lost";
    TextLayoutResult after;
    LayoutText("Жук 42", st, after);
    ASSERT_EQ(after.quads.size(), before.quads.size());
    for (size_t i = 0; i < after.quads.size(); ++i) {
        EXPECT_EQ(after.quads[i].min, before.quads[i].min);
        EXPECT_EQ(after.quads[i].uvMin.x, before.quads[i].uvMin.x);
        EXPECT_EQ(after.quads[i].uvMax.y * atlas.Height(), before.quads[i].uvMax.y * Font::kAtlasMinHeight);
    }

    // Big glyphs until the largest atlas is full: it starts over, small again, and places the glyph
    // that did not fit.
    const uint64_t beforeClear = font->AtlasGeneration();
    int heightWhenCleared = 0;
    for (int i = 0; i < 2000; ++i) {
        const size_t count = font->GlyphCount();
        const int height = atlas.Height();
        font->GetGlyph(U'A' + static_cast<char32_t>(i % 26), Font::kMaxPixelSize - i / 26);
        if (font->GlyphCount() <= count) {
            heightWhenCleared = height;
            break;
        }
    }
    EXPECT_EQ(heightWhenCleared, Font::kAtlasSize);
    EXPECT_GT(font->AtlasGeneration(), beforeClear);
    EXPECT_EQ(font->GlyphCount(), 1u);
    EXPECT_LE(atlas.Height(), 512);
    const Glyph& again = font->GetGlyph(U'Ж', 30);
    const std::vector<uint8_t> againTexels = TexelsOf(*font, again);
    EXPECT_EQ(againTexels, zheTexels) << "the same glyph rasterises the same after a clear";
}
