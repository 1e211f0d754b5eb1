/*
 * Rasterises glyphs with FreeType on first use and packs them into one shared Alpha8 atlas.
 * GetGlyph looks in the cache first; on a miss it renders the glyph, asks Place for a spot,
 * uploads the coverage and stores the texture coordinates. Place may grow the atlas, and when no
 * room is left GetGlyph clears it and starts over. Both raise the generation, which tells holders
 * of old coordinates that these no longer apply. The face holds one pixel size at a time, so each
 * size-dependent query sets it first.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
FT_Library Library() {
    // One library for the process; FreeType frees it with the process.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        // A throw leaves the static uninitialised, so the next call tries again.
        if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("FreeType could not be initialised");
        return l;
    }();
    return lib;
}
}  // namespace

struct Font::Impl {
    std::vector<uint8_t> bytes;  // FreeType reads the face from here for its whole life
    FT_Face face = nullptr;
    // This body runs before the members are destroyed, so the face is closed while its bytes still
    // exist.
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

Font::Font() : _impl(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
Font::~Font() = default;

std::unique_ptr<Font> Font::FromMemory(std::vector<uint8_t> bytes, const std::string& name) {
    auto font = std::make_unique<Font>();
    // The bytes must be in place before the face is opened and must not be resized afterwards,
    // since the face points into this buffer.
    font->_impl->bytes = std::move(bytes);
    auto& b = font->_impl->bytes;
    if (b.empty()) throw std::runtime_error(name + ": the font file is empty");
    FT_Error err =
        FT_New_Memory_Face(Library(), b.data(), static_cast<FT_Long>(b.size()), 0, &font->_impl->face);
    if (err != 0 || !font->_impl->face)
        throw std::runtime_error(name + ": not a readable font (FreeType error " + std::to_string(err) + ")");
    // Makes the character lookups below take Unicode code points.
    FT_Select_Charmap(font->_impl->face, FT_ENCODING_UNICODE);
    font->_atlas = Texture::Create(kAtlasSize, kAtlasMinHeight, nullptr, Texture::Format::Alpha8);
    font->_atlas->SetName(name + " atlas");
    font->SetName(name);
    return font;
}

Font* Font::Default() {
    // Every text asks for it each frame: a missing or broken font is looked for once, and again
    // only when the resource folders change.
    static uint64_t failedIn = 0;
    if (failedIn == Resources::Generation()) return nullptr;
    Font* f = Resources::Load<Font>("Fonts/DejaVuSans");
    if (!f) {
        // Remembers the generation of the failure, so the error is logged once rather than by
        // every text in every frame.
        failedIn = Resources::Generation();
        SS_LOG_ERROR("The bundled font \"Fonts/DejaVuSans\" is missing or broken; texts are not drawn");
    }
    return f;
}

void Font::SetSize(int pixelSize) {
    if (pixelSize == _currentSize) return;
    FT_Set_Pixel_Sizes(_impl->face, 0, static_cast<FT_UInt>(pixelSize));
    _currentSize = pixelSize;
}

bool Font::HasGlyph(uint32_t codepoint) const {
    return FT_Get_Char_Index(_impl->face, codepoint) != 0;
}

FontMetrics Font::Metrics(int pixelSize) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    SetSize(pixelSize);
    const FT_Size_Metrics& m = _impl->face->size->metrics;
    FontMetrics out;
    // FreeType gives these in 1/64 pixel: a value of 960 is 15 pixels.
    out.ascender = static_cast<float>(m.ascender) / 64.0f;
    out.descender = static_cast<float>(m.descender) / 64.0f;
    out.lineHeight = static_cast<float>(m.height) / 64.0f;
    return out;
}

// Gives 0 when the face has no kerning data or lacks either character, so callers can add the
// result without a check.
float Font::Kerning(uint32_t left, uint32_t right, int pixelSize) {
    if (!FT_HAS_KERNING(_impl->face)) return 0.0f;
    SetSize(std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize));
    FT_Vector k{};
    FT_UInt a = FT_Get_Char_Index(_impl->face, left), b = FT_Get_Char_Index(_impl->face, right);
    if (!a || !b || FT_Get_Kerning(_impl->face, a, b, FT_KERNING_DEFAULT, &k) != 0) return 0.0f;
    return static_cast<float>(k.x) / 64.0f;
}

void Font::ClearAtlas() {
    _glyphs.clear();
    _atlas->Resize(kAtlasSize, kAtlasMinHeight);
    // Starting at 1 leaves an empty texel along the left and bottom edges.
    _shelfX = _shelfY = 1;
    _shelfHeight = 0;
    ++_generation;
}

bool Font::Place(int w, int h, int& x, int& y) {
    // Shelf packing with one pixel of gap so linear filtering never reads a neighbour.
    if (_shelfX + w + 1 > kAtlasSize) {
        // Opens a new shelf above the tallest glyph of the current one. With the shelf at y 1 and
        // height 20, a glyph 30 wide at x 2020 would need 2051 texels, so it moves to x 1, y 22.
        _shelfX = 1;
        _shelfY += _shelfHeight + 1;
        _shelfHeight = 0;
    }
    if (_shelfY + h + 1 > _atlas->Height()) {
        // Doubles until the glyph fits: at height 64, a glyph 20 high on a shelf at y 50 needs 71,
        // so the atlas grows to 128.
        int height = _atlas->Height();
        while (height < kAtlasSize && _shelfY + h + 1 > height) height *= 2;
        if (_shelfY + h + 1 > height) return false;
        GrowAtlas(height);
    }
    x = _shelfX;
    y = _shelfY;
    _shelfX += w + 1;
    _shelfHeight = std::max(_shelfHeight, h);
    return true;
}

void Font::GrowAtlas(int height) {
    // Glyphs keep their texels; only v is measured against the new height (a power of two: exact).
    const float scale = static_cast<float>(_atlas->Height()) / static_cast<float>(height);
    // The scale is taken before this call because it needs the old height. From 64 to 128 it is
    // 0.5, so a v of 0.5 becomes 0.25.
    _atlas->Enlarge(kAtlasSize, height);
    for (auto& [key, g] : _glyphs) {
        g.uvMin.y *= scale;
        g.uvMax.y *= scale;
    }
    ++_generation;
}

// The reference points into the cache: a later call that grows the atlas changes its v
// coordinates, and one that clears the atlas ends its life. Copy the glyph if it must outlast the
// next call.
const Glyph& Font::GetGlyph(uint32_t codepoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;

    SetSize(pixelSize);
    Glyph g;
    FT_UInt index = FT_Get_Char_Index(_impl->face, codepoint);
    // If loading fails, the empty glyph is still cached, so the same failure is not repeated for
    // each text.
    if (FT_Load_Glyph(_impl->face, index, FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = _impl->face->glyph;
        const FT_Bitmap& bmp = slot->bitmap;
        // Index 0 is the face's missing-glyph shape: it is rendered and stored but marked invalid,
        // except for the replacement character U+FFFD.
        g.valid = index != 0 || codepoint == 0xFFFD;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.width = static_cast<int>(bmp.width);
        g.height = static_cast<int>(bmp.rows);
        g.bearingX = slot->bitmap_left;
        g.bearingY = slot->bitmap_top;
        // A space has an advance but no bitmap, so it takes no room in the atlas.
        if (g.width > 0 && g.height > 0) {
            int x = 0, y = 0;
            if (!Place(g.width, g.height, x, y)) {
                // Full: start over. Texts notice the new generation and lay themselves out again.
                ClearAtlas();
                SetSize(pixelSize);
                FT_Load_Glyph(_impl->face, index, FT_LOAD_RENDER);
                Place(g.width, g.height, x, y);
            }
            // The bitmap's top row goes to the highest atlas row (textures are bottom row first).
            std::vector<uint8_t> coverage(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
            const FT_Bitmap& b = _impl->face->glyph->bitmap;
            // Copied row by row because the source pitch can differ from the width. With height 3,
            // source row 0 lands in row 2.
            for (int row = 0; row < g.height; ++row)
                std::memcpy(
                    coverage.data() + static_cast<size_t>(g.height - 1 - row) * static_cast<size_t>(g.width),
                    b.buffer + static_cast<ptrdiff_t>(row) * b.pitch, static_cast<size_t>(g.width));
            _atlas->UpdateRegion(x, y, g.width, g.height, coverage.data());
            const float invW = 1.0f / static_cast<float>(kAtlasSize);
            // Read after Place, which may have changed the height.
            const float invH = 1.0f / static_cast<float>(_atlas->Height());
            g.uvMin = {static_cast<float>(x) * invW, static_cast<float>(y) * invH};
            g.uvMax = {static_cast<float>(x + g.width) * invW, static_cast<float>(y + g.height) * invH};
        }
    }
    // Inserted only now, so that growth or clearing inside Place neither rescales this glyph's
    // coordinates nor removes it.
    return _glyphs.emplace(key, g).first->second;
}

void RegisterFontLoader() {
    auto loader = [](const std::string& assetPath, const std::string& file,
                     const std::vector<uint8_t>& bytes) -> Object* {
        try {
            // FromMemory takes its own copy of the bytes, and release() hands the font to the
            // caller as a raw pointer.
            return Font::FromMemory(bytes, assetPath).release();
        } catch (const std::exception& e) {
            throw AssetError(file, "", e.what());
        }
    };
    Resources::RegisterLoader(".ttf", loader);
    Resources::RegisterLoader(".otf", loader);
}

}  // namespace engine
