// Text layout: UTF-8 decoding, line breaking and alignment of glyph quads inside a rectangle.
//
// Index
//   DecodeUtf8        code points of a UTF-8 text (bad bytes become U+FFFD, never a crash)
//   TextAnchor        where the block of lines sits in its rectangle
//   TextSettings      font, pixel size, rectangle size, alignment, wrapping, line spacing
//   GlyphQuad         one glyph to draw: pixel rectangle relative to the rectangle's bottom-left, uv
//   LayoutText        the quads (and the lines' bounds) of a text
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class Font;

std::u32string DecodeUtf8(std::string_view text);

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextSettings {
    Font* font = nullptr;
    int pixelSize = 32;
    Vector2 size{100, 100};  // the rectangle, pixels
    TextAnchor anchor = TextAnchor::UpperLeft;
    bool wrap = true;          // break lines at spaces (or inside a word too long for a line)
    float lineSpacing = 1.0f;  // multiple of the font's line height
};

struct GlyphQuad {
    Vector2 min, max;  // pixels, origin at the rectangle's bottom-left
    Vector2 uvMin, uvMax;
};

struct TextLayoutResult {
    std::vector<GlyphQuad> quads;
    int lineCount = 0;
    Vector2 preferredSize{0};  // width of the longest line, height of all lines
};

void LayoutText(std::string_view utf8, const TextSettings& settings, TextLayoutResult& out);

}  // namespace engine

SS_ENUM_NAMES(engine::TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
              LowerLeft, LowerCenter, LowerRight)
