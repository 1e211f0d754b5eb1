// Text: a label in the bundled TrueType font (or another Font asset); UTF-8, Cyrillic included.
//
// Index
//   _text, _font (empty: the bundled font), _fontSize (canvas units), _alignment (TextAnchor),
//   _wrap (break lines to the rectangle's width), _lineSpacing
//   PreferredSize   the size the text needs (after a layout)
// Glyphs are rasterised at the canvas's pixel scale, so labels stay sharp on any window size.
#pragma once

#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Text : public Graphic {
  public:
    SS_CLASS(Text, Graphic)
    SS_FIELDS(_text, _font, _fontSize, _alignment, _wrap, _lineSpacing)
    SS_METHODS(SetText)

    const std::string& GetText() const { return _text; }
    void SetText(std::string t) {
        _text = std::move(t);
        ClampToLimits();
    }
    Font* GetFont() const;
    void SetFont(Font* f) { _font.Reset(f); }
    int FontSize() const { return _fontSize; }
    void SetFontSize(int s) {
        _fontSize = s;
        ClampToLimits();
    }
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor a) { _alignment = a; }
    bool Wrap() const { return _wrap; }
    void SetWrap(bool w) { _wrap = w; }
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float s) { _lineSpacing = s; }

    Vector2 PreferredSize() const { return _preferred; }
    int LineCount() const { return _layout.lineCount; }

    // A label longer than this is cut (with a warning): laying out more would stall the frame.
    static constexpr size_t kMaxTextBytes = 16384;
    static constexpr int kMaxFontSize = 1024;  // canvas units

    const Texture* MainTexture() const override;
    void Populate(UiMeshBuilder& out, const PopulateContext& ctx) override;

  private:
    void ClampToLimits();

    std::string _text;
    Ref<Font> _font;
    int _fontSize = 40;
    TextAnchor _alignment = TextAnchor::MiddleCenter;
    bool _wrap = true;
    float _lineSpacing = 1.0f;

    // Layout cache: rebuilt when anything it depends on changes.
    struct CacheKey {
        std::string text;
        const Font* font = nullptr;
        int pixelSize = 0;
        Vector2 size{0};
        TextAnchor anchor{};
        bool wrap = true;
        float lineSpacing = 1;
        uint64_t generation = 0;
        bool operator==(const CacheKey&) const = default;
    };
    CacheKey _key;
    TextLayoutResult _layout;
    float _layoutScale = 1.0f;
    Vector2 _preferred{0};
};

}  // namespace engine
