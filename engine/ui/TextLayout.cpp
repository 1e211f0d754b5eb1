/*
 * Turns UTF-8 text into positioned glyph quads. LayoutText decodes the bytes to code points, and
 * LayoutOnce breaks them into lines, trims trailing spaces, measures the block and places each
 * line by the anchor. Line breaking and placement share one advance function, so measured widths
 * match the drawn ones. Asking the font for glyphs can change its atlas, which is why a layout may
 * be run a second time.
 */
#include "engine/ui/TextLayout.h"

#include <cmath>

#include "engine/ui/Font.h"

namespace engine {

// Reads the sequence length from the lead byte, then checks the whole sequence before accepting
// it. Reserving one code point per byte is enough, because no sequence yields more code points
// than it has bytes.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Also keeps the loop below from reading past the end. The whole incomplete tail becomes a
        // single U+FFFD.
        if (i + static_cast<size_t>(extra) >= n) {  // cut off at the end
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: D0 96 starts as 0x10 and becomes 0x416.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point allowed for each count of extra bytes. It rejects overlong
        // forms: C0 80 decodes to 0, which is below 0x80.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;  // resynchronise on the next byte
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

namespace {

struct Line {
    size_t begin = 0, end = 0;  // code point range, end exclusive (trailing spaces excluded)
    float width = 0;
};

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0;
}

}  // namespace

static void LayoutOnce(const std::u32string& text, const TextSettings& st, TextLayoutResult& out) {
    out.quads.clear();
    out.lineCount = 0;
    out.preferredSize = {0, 0};
    Font* font = st.font;
    if (!font || text.empty()) return;
    const int px = st.pixelSize;
    const FontMetrics fm = font->Metrics(px);
    const float lineHeight = fm.lineHeight * st.lineSpacing;
    // Includes the kerning with the next character, so an advance depends on the neighbour as well
    // as on the glyph.
    auto advanceOf = [&](size_t i) {
        float a = font->GetGlyph(text[i], px).advance;
        if (i + 1 < text.size()) a += font->Kerning(text[i], text[i + 1], px);
        return a;
    };

    // Break into lines.
    std::vector<Line> lines;
    Line cur;
    cur.begin = 0;
    // SIZE_MAX means that the current line has no space to break at yet.
    size_t lastBreak = SIZE_MAX;  // index of the space where the line may be broken
    float widthAtBreak = 0;
    float pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\n') {
            cur.end = i;
            cur.width = pen;
            lines.push_back(cur);
            cur = Line{};
            cur.begin = i + 1;
            pen = 0;
            lastBreak = SIZE_MAX;
            continue;
        }
        if (c == U'\r') continue;
        float a = advanceOf(i);
        if (IsSpace(c)) {
            // A space does not trigger a wrap itself; it may hang over the edge and is trimmed
            // later.
            lastBreak = i;
            widthAtBreak = pen;
        } else if (st.wrap && pen + a > st.size.x && i > cur.begin) {
            if (lastBreak != SIZE_MAX && lastBreak > cur.begin) {
                // With a width of 50 and advances of 10, "aaa bbb" overflows at the second b. The
                // line ends at the space with width 30, and the next one starts at index 4 with
                // the pen at 10.
                cur.end = lastBreak;
                cur.width = widthAtBreak;
                lines.push_back(cur);
                cur = Line{};
                cur.begin = lastBreak + 1;
                // Re-measure the carried-over part of the word.
                pen = 0;
                for (size_t k = cur.begin; k < i; ++k) pen += advanceOf(k);
            } else {
                // A word longer than the line breaks where it overflows.
                cur.end = i;
                cur.width = pen;
                lines.push_back(cur);
                cur = Line{};
                cur.begin = i;
                pen = 0;
            }
            // The remembered space belongs to the finished line and must not be used again.
            lastBreak = SIZE_MAX;
        }
        pen += a;
    }
    // Text ending in a newline gets an empty last line, which counts in the height.
    cur.end = text.size();
    cur.width = pen;
    lines.push_back(cur);

    // Trailing spaces do not count for alignment.
    for (Line& l : lines) {
        while (l.end > l.begin && IsSpace(text[l.end - 1])) {
            l.width -= advanceOf(l.end - 1);
            --l.end;
        }
    }

    out.lineCount = static_cast<int>(lines.size());
    float maxWidth = 0;
    for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);
    // Three lines with ascender 30, descender -10 and line height 48 need 40 + 96 = 136.
    const float blockHeight =
        (fm.ascender - fm.descender) + lineHeight * static_cast<float>(lines.size() - 1);
    out.preferredSize = {maxWidth, blockHeight};

    // Relies on the enum listing three columns per row from the top: MiddleRight is 5, so column 2
    // and row 1.
    int col = static_cast<int>(st.anchor) % 3, row = static_cast<int>(st.anchor) / 3;
    float top;  // y of the block's top edge
    if (row == 0)
        top = st.size.y;
    else if (row == 1)
        top = (st.size.y + blockHeight) * 0.5f;
    else
        top = blockHeight;
    // Baselines and line starts are rounded to whole pixels, so glyph quads do not begin between
    // pixels.
    float baseline = std::round(top - fm.ascender);
    for (const Line& l : lines) {
        float x = col == 0 ? 0.0f : (col == 1 ? (st.size.x - l.width) * 0.5f : st.size.x - l.width);
        x = std::round(x);
        for (size_t i = l.begin; i < l.end; ++i) {
            if (text[i] == U'\r') continue;
            const Glyph& g = font->GetGlyph(text[i], px);
            if (g.width > 0 && g.height > 0) {
                GlyphQuad q;
                q.min = {x + static_cast<float>(g.bearingX),
                         baseline + static_cast<float>(g.bearingY - g.height)};
                q.max = {q.min.x + static_cast<float>(g.width), q.min.y + static_cast<float>(g.height)};
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                out.quads.push_back(q);
            }
            // Advances for glyphs without pixels too, so spaces keep their width.
            x += advanceOf(i);
        }
        baseline -= std::round(lineHeight);
    }
}

void LayoutText(std::string_view utf8, const TextSettings& st, TextLayoutResult& out) {
    std::u32string text = DecodeUtf8(utf8);
    if (!st.font) {
        out = {};
        return;
    }
    // Read before any glyph is requested, so that a change during the layout can be noticed.
    uint64_t gen = st.font->AtlasGeneration();
    LayoutOnce(text, st, out);
    // The atlas grew or was cleared while we added glyphs: earlier quads point at stale places.
    if (st.font->AtlasGeneration() != gen) LayoutOnce(text, st, out);
}

}  // namespace engine
