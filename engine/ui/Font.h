// Font: a TrueType face (FreeType) with a glyph atlas that fills on demand.
//
// Index
//   Font::FromMemory     a face from the bytes of a .ttf/.otf file (throws naming the file)
//   Font::Default        the bundled font ("Fonts/DejaVuSans" through Resources)
//   Font::GetGlyph       metrics and atlas place of a code point at a pixel size
//   Font::Metrics        ascender, descender and line height at a pixel size
//   Font::Kerning        horizontal adjustment between two code points
//   Font::Atlas          the Alpha8 texture (one byte of coverage per texel) the glyphs live in
//   Font::AtlasGeneration   grows when the atlas grew or was cleared; cached layouts must be rebuilt
//   RegisterFontLoader   ".ttf" / ".otf" assets load as Font
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/render/UiBatch.h"

namespace engine {

struct Glyph {
    bool valid = false;              // false: the face has no outline for it (drawn as nothing)
    float advance = 0;               // pen advance in pixels
    int width = 0, height = 0;       // bitmap size in pixels
    int bearingX = 0, bearingY = 0;  // left of the bitmap from the pen, top from the baseline
    Vector2 uvMin{0}, uvMax{0};
};

struct FontMetrics {
    float ascender = 0;   // above the baseline, pixels
    float descender = 0;  // below the baseline (negative), pixels
    float lineHeight = 0;
};

class Font : public Object {
  public:
    SS_CLASS(Font, Object)
    SS_FIELDS()

    static std::unique_ptr<Font> FromMemory(std::vector<uint8_t> bytes, const std::string& name);
    // The bundled font; falls back to null (with a log line) when the asset is missing.
    static Font* Default();

    Font();
    ~Font() override;

    const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
    FontMetrics Metrics(int pixelSize);
    float Kerning(uint32_t left, uint32_t right, int pixelSize);
    bool HasGlyph(uint32_t codepoint) const;

    Texture* Atlas() const { return _atlas.get(); }
    uint64_t AtlasGeneration() const { return _generation; }
    size_t GlyphCount() const { return _glyphs.size(); }

    // Pixel sizes are kept in this range (larger text is rare on a phone and would fill the atlas).
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 256;
    // The atlas is kAtlasSize texels wide and starts kAtlasMinHeight high; it doubles its height,
    // keeping the glyphs placed (their v coordinates halve, exactly), and is cleared only when full at
    // kAtlasSize high.
    static constexpr int kAtlasSize = 2048;
    static constexpr int kAtlasMinHeight = 64;

  private:
    struct Impl;
    void SetSize(int pixelSize);
    bool Place(int w, int h, int& x, int& y);
    void GrowAtlas(int height);
    void ClearAtlas();

    std::unique_ptr<Impl> _impl;
    std::unique_ptr<Texture> _atlas;
    std::unordered_map<uint64_t, Glyph> _glyphs;  // (size << 32) | code point
    int _currentSize = 0;
    int _shelfX = 1, _shelfY = 1, _shelfHeight = 0;
    uint64_t _generation = 1;
};

void RegisterFontLoader();

}  // namespace engine
