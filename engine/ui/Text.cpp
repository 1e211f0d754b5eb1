/*
 * Draws a string as textured quads, redoing the layout only when an input to it has changed.
 * Populate first enforces the limits, then builds a key from the text, font, scaled size and
 * settings, and compares it with the key of the stored layout. The layout is held in pixels and
 * divided by its scale on output, which gives canvas units.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

void Text::ClampToLimits() {
    auto owner = [this] { return GetSceneObject() ? GetSceneObject()->Name() : std::string("?"); };
    if (_text.size() > kMaxTextBytes) {
        size_t cut = kMaxTextBytes;
        while (cut > 0 && (static_cast<unsigned char>(_text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8
        SS_LOG_WARN("Text on '{}': {} bytes of text cut to {}", owner(), _text.size(), cut);
        _text.resize(cut);
    }
    if (_fontSize < 1 || _fontSize > kMaxFontSize) {
        // A size of 0 becomes 1 and 5000 becomes 1024.
        int clamped = std::clamp(_fontSize, 1, kMaxFontSize);
        SS_LOG_WARN("Text on '{}': font size {} set to {} (1..{})", owner(), _fontSize, clamped,
                    kMaxFontSize);
        _fontSize = clamped;
    }
}

Font* Text::GetFont() const {
    if (Font* f = _font.Get()) return f;
    return Font::Default();
}

const Texture* Text::MainTexture() const {
    Font* f = GetFont();
    return f ? f->Atlas() : nullptr;
}

void Text::Populate(UiMeshBuilder& out, const PopulateContext& ctx) {
    ClampToLimits();  // fields read from a file have not been through the setters
    Font* font = GetFont();
    UiRect* rt = GetUiRect();
    if (!font || !rt || _text.empty()) return;
    Rect r = rt->LocalRect();
    float scale = ctx.pixelScale > 0 ? ctx.pixelScale : 1.0f;
    CacheKey key{_text,
                 font,
                 std::max(1, static_cast<int>(std::lround(static_cast<float>(_fontSize) * scale))),
                 {r.width * scale, r.height * scale},
                 _alignment,
                 _wrap,
                 _lineSpacing,
                 font->AtlasGeneration()};
    // Colour is not part of the key, so a tint change reuses the quads.
    if (!(key == _key)) {
        TextSettings st;
        st.font = font;
        st.pixelSize = key.pixelSize;
        st.size = key.size;
        st.anchor = _alignment;
        st.wrap = _wrap;
        st.lineSpacing = _lineSpacing;
        LayoutText(_text, st, _layout);
        // The layout may itself add glyphs and change the atlas generation. Storing the value from
        // before it would force another layout on the next call.
        key.generation = font->AtlasGeneration();
        _key = std::move(key);
        _layoutScale = scale;
        _preferred = _layout.preferredSize / scale;
    }
    engine::Color c = FinalColor();
    float inv = 1.0f / _layoutScale;
    // Quads start at the rectangle's bottom-left, while the mesh is relative to the pivot.
    Vector2 origin = r.Min();
    for (const GlyphQuad& q : _layout.quads)
        out.Quad(origin + q.min * inv, origin + q.max * inv, q.uvMin, q.uvMax, c);
}

}  // namespace engine
