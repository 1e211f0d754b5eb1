// 2D submission for the UI: textured, coloured triangles in screen pixels, drawn after the 3D
// scene in the order they were submitted, and world-space canvases drawn with the scene.
//
// Index
//   UiVertex                   one corner: position in pixels (origin bottom-left), uv, colour
//   Texture                    RGBA8 or one-byte coverage texture (Create / Update; ".png" files load
//                              through Resources)
//   RenderSettings::SubmitUi       screen-space triangles for this frame (declared in RenderSettings.h)
//   RenderSettings::SubmitUiWorld  the same for a world-space canvas (model matrix: canvas pixels -> world)
//   UiBatch                    the per-frame list both calls fill; renderers read and clear it
//
// Vertex lists are triangle lists: `count` is the number of vertices (a multiple of 3; a trailing
// partial triangle is dropped). `tex` null means plain white; `scissor` null means no clipping,
// otherwise a rectangle in window pixels, origin bottom-left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

struct UiVertex {
    Vector2 position;  // pixels, origin bottom-left
    Vector2 uv;        // 0..1, v = 0 at the bottom row of the texture
    Color color;
};

// An RGBA8 texture, or an Alpha8 one (one byte of coverage per texel, drawn as white with that
// alpha; glyph atlases). Pixel rows are stored bottom row first (GL order). The GPU copy is made lazily by
// the renderer and refreshed whenever Version() changes, so a texture can be created and updated
// before any GL context exists (and in headless runs, where it never reaches a GPU).
class Texture : public Object {
  public:
    SS_CLASS(Texture, Object)
    SS_FIELDS()

    enum class Filter { Linear, Nearest };
    enum class Wrap { Clamp, Repeat };
    enum class Format { Rgba8, Alpha8 };

    // pixels: width*height texels of the format (4 bytes or 1), bottom row first; null gives a
    // transparent black texture.
    static std::unique_ptr<Texture> Create(int width, int height, const uint8_t* pixels,
                                           Format format = Format::Rgba8);
    // Largest side of a texture, and most pixels an image file may decode to.
    static constexpr int kMaxSize = 16384;
    static constexpr int64_t kMaxDecodedPixels = int64_t{8192} * 8192;
    // A PNG or JPEG from memory; rows are flipped to bottom-first. The header is read at once; the
    // pixels are decoded when first asked for (Pixels(), an update, the first upload), so an image
    // never drawn (every image of a headless run) costs its file's bytes only. Throws
    // std::runtime_error naming `name` when the data is not an image or claims a size beyond the
    // limits above. Image data that breaks off later is logged when decoded, and reads transparent.
    static std::unique_ptr<Texture> Decode(const void* data, size_t size, const std::string& name);
    // When on, Decode decodes the pixels at once and refuses data that breaks off after a good
    // header like any other unreadable image: the asset check reports every broken file up front.
    static void SetDecodeAtLoad(bool on);
    // The shared 1x1 white texture used when a draw has no texture.
    static const Texture* White();

    Texture();
    ~Texture() override;

    int Width() const { return _width; }
    int Height() const { return _height; }
    Format GetFormat() const { return _format; }
    int BytesPerPixel() const { return _format == Format::Alpha8 ? 1 : 4; }
    // Replaces every pixel (width*height texels, bottom row first).
    void Update(const uint8_t* pixels);
    // Replaces a rectangle of pixels (w*h texels, bottom row first); for glyph atlases.
    void UpdateRegion(int x, int y, int w, int h, const uint8_t* pixels);
    // Resizes (contents become transparent black).
    void Resize(int width, int height);
    // Grows to at least the old size, keeping every texel at its place (counted from the bottom-left
    // corner); the new texels are transparent black.
    void Enlarge(int width, int height);

    const std::vector<uint8_t>& Pixels() const {
        if (!_encoded.empty()) DecodePixels();
        return _pixels;
    }
    // False while the pixels of an image file wait to be decoded.
    bool PixelsDecoded() const { return _encoded.empty(); }
    uint64_t Version() const { return _version; }
    Filter GetFilter() const { return _filter; }
    void SetFilter(Filter f) {
        _filter = f;
        ++_version;
    }
    Wrap GetWrap() const { return _wrap; }
    void SetWrap(Wrap w) {
        _wrap = w;
        ++_version;
    }

    // Renderer-side handle (the GL name and the version it was uploaded at).
    struct GpuHandle {
        uint32_t name = 0;
        uint64_t uploadedVersion = 0;
        uint64_t contextGeneration = 0;
    };
    GpuHandle& Gpu() const { return _gpu; }

  private:
    // Decodes the file's pixels; null when it did, otherwise why not (the pixels then read
    // transparent).
    const char* DecodeFile() const;
    void DecodePixels() const;

    int _width = 0;
    int _height = 0;
    Format _format = Format::Rgba8;
    mutable std::vector<uint8_t> _pixels;
    mutable std::vector<uint8_t> _encoded;  // the image file, until its pixels are decoded
    std::string _source;                    // the file's name, for a decoding error
    uint64_t _version = 1;
    Filter _filter = Filter::Linear;
    Wrap _wrap = Wrap::Clamp;
    mutable GpuHandle _gpu;
};

// The UI geometry collected during one frame. Batches keep submission order; consecutive
// submissions with the same texture, scissor and space are merged.
class UiBatch {
  public:
    struct Batch {
        const Texture* texture = nullptr;  // never null (White() stands in)
        bool hasScissor = false;
        RectInt scissor{};
        bool world = false;
        Matrix4x4 model{1.0f};
        size_t first = 0;  // index of the first vertex in Vertices()
        size_t count = 0;  // vertices
    };

    static UiBatch& Current();

    void Submit(const UiVertex* verts, size_t count, const Texture* tex, const RectInt* scissor);
    void SubmitWorld(const Matrix4x4& model, const UiVertex* verts, size_t count, const Texture* tex,
                     const RectInt* scissor);
    void Clear();

    const std::vector<UiVertex>& Vertices() const { return _vertices; }
    const std::vector<Batch>& Batches() const { return _batches; }

  private:
    void Append(bool world, const Matrix4x4& model, const UiVertex* verts, size_t count, const Texture* tex,
                const RectInt* scissor);
    std::vector<UiVertex> _vertices;
    std::vector<Batch> _batches;
};

}  // namespace engine

#include "engine/render/RenderSettings.h"
