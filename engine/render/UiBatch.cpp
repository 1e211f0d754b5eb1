/*
 * Keeps CPU-side texture pixels and gathers the triangles of the interface for one frame. An image
 * file is checked by its header in Decode, held in its encoded form, and turned into pixels by
 * DecodeFile when Pixels() first needs them; the edits that build on existing contents call
 * Pixels() first for that reason. Changes to size or contents raise the version, which tells the
 * renderer that its GPU copy is stale. Submit and SubmitWorld both go through Append, which copies
 * the vertices into one shared list and describes runs of them as batches until Clear empties
 * both.
 */
#include "engine/render/UiBatch.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/GpuGarbage.h"

namespace engine {

namespace {
bool g_decodeAtLoad = false;
}

// ---------------------------------------------------------------------------------------------
// Texture

void Texture::SetDecodeAtLoad(bool on) {
    g_decodeAtLoad = on;
}

Texture::Texture() = default;

Texture::~Texture() {
    // A name of 0 means nothing was uploaded; otherwise the handle is passed on, so the destructor
    // makes no GL call of its own.
    if (_gpu.name) internal::GpuGarbage::ReleaseTexture(_gpu);
}

std::unique_ptr<Texture> Texture::Create(int width, int height, const uint8_t* pixels, Format format) {
    auto t = std::make_unique<Texture>();
    // Set before Resize, which sizes the buffer from the bytes per pixel of the format.
    t->_format = format;
    t->Resize(width, height);
    if (pixels) t->Update(pixels);
    return t;
}

std::unique_ptr<Texture> Texture::Decode(const void* data, size_t size, const std::string& name) {
    // The decoder takes its length as an int, so a larger size could not be passed on intact.
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX))
        throw std::runtime_error(name + ": empty or oversized image data");
    const auto* bytes = static_cast<const stbi_uc*>(data);
    // PNG and JPEG only: what the game ships. The decoder's other formats are reachable by any
    // file renamed to .png, and some of them crash on malformed headers.
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    const bool png = size >= sizeof kPng && std::memcmp(bytes, kPng, sizeof kPng) == 0;
    const bool jpeg = size >= sizeof kJpeg && std::memcmp(bytes, kJpeg, sizeof kJpeg) == 0;
    if (!png && !jpeg) throw std::runtime_error(name + ": not a PNG or JPEG image");
    int w = 0, h = 0, channels = 0;
    // A few header bytes can claim gigapixels: look at the size before decoding anything.
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels))
        throw std::runtime_error(name + ": not a readable image (" + stbi_failure_reason() + ")");
    // Both limits count: 16384x4096 is exactly the allowed 67108864 pixels and passes, while
    // 16384x4097 is refused although each side is in range.
    if (w < 1 || h < 1 || w > kMaxSize || h > kMaxSize || int64_t{w} * h > kMaxDecodedPixels)
        throw std::runtime_error(name + ": the image is " + std::to_string(w) + "x" + std::to_string(h) +
                                 " pixels; textures may have 1.." + std::to_string(kMaxSize) +
                                 " on a side and " + std::to_string(kMaxDecodedPixels) + " pixels in all");
    auto t = std::make_unique<Texture>();
    t->_width = w;
    t->_height = h;
    // A copy, so the caller may free its data while decoding is still pending.
    t->_encoded.assign(bytes, bytes + size);
    t->_source = name;
    t->SetName(name);
    if (g_decodeAtLoad)
        if (const char* why = t->DecodeFile())
            throw std::runtime_error(name + ": not a readable image (" + why + ")");
    return t;
}

const char* Texture::DecodeFile() const {
    std::vector<uint8_t> encoded;
    // Taking the file out marks the texture as decoded whatever happens next: a failure is not
    // retried on each read, and the encoded bytes are freed on return.
    encoded.swap(_encoded);
    const size_t row = static_cast<size_t>(_width) * 4;
    // Zeroed before decoding, so that both failure returns leave a transparent buffer of the full
    // size.
    _pixels.assign(row * static_cast<size_t>(_height), 0);
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), &w, &h, &channels, 4),
        &stbi_image_free);
    if (!pixels) return stbi_failure_reason();
    // The copy below trusts the size read from the header; a different one would run past a row or
    // the buffer.
    if (w != _width || h != _height) return "its size changed";
    // Image files store the top row first; textures keep the bottom row first.
    for (int y = 0; y < h; ++y)
        std::memcpy(_pixels.data() + static_cast<size_t>(h - 1 - y) * row,
                    pixels.get() + static_cast<size_t>(y) * row, row);
    return nullptr;
}

void Texture::DecodePixels() const {
    if (const char* why = DecodeFile())
        SS_LOG_ERROR("{}: not a readable image ({}); it is drawn transparent", _source, why);
}

// Made on first use and released from its unique_ptr, so no destructor ever runs for it and
// batches can hold the bare pointer.
const Texture* Texture::White() {
    // Kept for the whole run: it outlives every draw and the object table's shutdown.
    static Texture* white = [] {
        const uint8_t px[4] = {255, 255, 255, 255};
        auto t = Create(1, 1, px);
        t->SetName("White");
        return t.release();
    }();
    return white;
}

namespace {
// Resize and Enlarge call this before changing anything, so a refused size leaves the texture as
// it was.
void CheckSize(int width, int height) {
    if (width < 1 || height < 1 || width > Texture::kMaxSize || height > Texture::kMaxSize)
        throw std::invalid_argument("Texture size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is out of range (1.." + std::to_string(Texture::kMaxSize) + ")");
}
}  // namespace

void Texture::Resize(int width, int height) {
    CheckSize(width, height);
    _encoded.clear();  // the new contents replace the file's
    _width = width;
    _height = height;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * BytesPerPixel();
    // Shrinking from 1024x1024 to 512x512 in RGBA8 needs 1048576 bytes against a capacity of at
    // least 4194304, so the buffer is replaced; a milder shrink reuses it.
    if (_pixels.capacity() > 2 * bytes)
        std::vector<uint8_t>(bytes, 0).swap(_pixels);  // a shrunk atlas gives its memory back
    else
        _pixels.assign(bytes, 0);
    ++_version;
}

void Texture::Enlarge(int width, int height) {
    CheckSize(width, height);
    // Decodes a waiting file while the size still matches it; decoding after the change would fail
    // the size check and wipe the texels.
    Pixels();
    if (width < _width || height < _height)
        throw std::invalid_argument("Texture::Enlarge: " + std::to_string(width) + "x" +
                                    std::to_string(height) + " is smaller than " + std::to_string(_width) +
                                    "x" + std::to_string(_height));
    const size_t bpp = static_cast<size_t>(BytesPerPixel());
    const size_t oldRow = static_cast<size_t>(_width) * bpp, newRow = static_cast<size_t>(width) * bpp;
    if (width == _width) {
        _pixels.resize(newRow * static_cast<size_t>(height), 0);  // rows stay where they are
    } else {
        // A new width moves the row starts: going from 2 to 4 texels in RGBA8, row 1 moves from
        // byte 8 to byte 16, so rows are copied one by one.
        std::vector<uint8_t> grown(newRow * static_cast<size_t>(height), 0);
        for (int y = 0; y < _height; ++y)
            std::memcpy(grown.data() + static_cast<size_t>(y) * newRow,
                        _pixels.data() + static_cast<size_t>(y) * oldRow, oldRow);
        _pixels.swap(grown);
    }
    _width = width;
    _height = height;
    ++_version;
}

void Texture::Update(const uint8_t* pixels) {
    if (!pixels) return;
    // Empties the encoded file first, or a later Pixels() would decode it over the new contents.
    // It also gives the buffer its full size, which is the number of bytes read from the caller.
    Pixels();
    std::memcpy(_pixels.data(), pixels, _pixels.size());
    ++_version;
}

void Texture::UpdateRegion(int x, int y, int w, int h, const uint8_t* pixels) {
    if (!pixels || w <= 0 || h <= 0) return;
    // Clip to the texture; the source keeps its own stride.
    const size_t bpp = static_cast<size_t>(BytesPerPixel());
    // With x = -2 and w = 8 on a texture 4 wide, x0 is 0 and x1 is 4: each row skips 2 source
    // texels and copies 4, while the source still advances by 8 per row.
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(_width, x + w), y1 = std::min(_height, y + h);
    if (x0 >= x1 || y0 >= y1) return;
    Pixels();
    for (int row = y0; row < y1; ++row) {
        const uint8_t* src =
            pixels + (static_cast<size_t>(row - y) * static_cast<size_t>(w) + (x0 - x)) * bpp;
        uint8_t* dst = _pixels.data() + (static_cast<size_t>(row) * static_cast<size_t>(_width) + x0) * bpp;
        std::memcpy(dst, src, static_cast<size_t>(x1 - x0) * bpp);
    }
    ++_version;
}

// ---------------------------------------------------------------------------------------------
// UiBatch

UiBatch& UiBatch::Current() {
    static UiBatch batch;
    return batch;
}

void UiBatch::Submit(const UiVertex* verts, size_t count, const Texture* tex, const RectInt* scissor) {
    Append(false, Matrix4x4(1.0f), verts, count, tex, scissor);
}

void UiBatch::SubmitWorld(const Matrix4x4& model, const UiVertex* verts, size_t count, const Texture* tex,
                          const RectInt* scissor) {
    Append(true, model, verts, count, tex, scissor);
}

void UiBatch::Append(bool world, const Matrix4x4& model, const UiVertex* verts, size_t count,
                     const Texture* tex, const RectInt* scissor) {
    // 7 vertices become 6, and 2 become none, which returns below.
    count -= count % 3;
    if (!verts || count == 0) return;
    // Nothing drew the batches for a long time (no renderer running): drop rather than grow forever.
    constexpr size_t kMaxVertices = 1u << 20;
    // The whole submission is dropped before either list changes, so the batches still match the
    // vertices. The warning appears once per run.
    if (_vertices.size() + count > kMaxVertices) {
        static bool warned = false;
        if (!warned) SS_LOG_WARN("UI batch is full ({} vertices); is a renderer running?", kMaxVertices);
        warned = true;
        return;
    }
    if (scissor && (scissor->width <= 0 || scissor->height <= 0)) return;  // clipped away entirely
    if (!tex) tex = Texture::White();
    size_t first = _vertices.size();
    _vertices.insert(_vertices.end(), verts, verts + count);
    if (!_batches.empty()) {
        Batch& last = _batches.back();
        // Equal when both have no scissor, or both have one with the same rectangle.
        bool sameScissor = (scissor != nullptr) == last.hasScissor && (!scissor || *scissor == last.scissor);
        // Only the last batch is a candidate, since joining an earlier one would change the
        // drawing order. The model matters for world batches alone. Two matching submissions of 6
        // vertices give one batch of 12.
        if (last.texture == tex && sameScissor && last.world == world && (!world || last.model == model) &&
            last.first + last.count == first) {
            last.count += count;
            return;
        }
    }
    Batch b;
    b.texture = tex;
    b.hasScissor = scissor != nullptr;
    if (scissor) b.scissor = *scissor;
    b.world = world;
    b.model = model;
    b.first = first;
    b.count = count;
    _batches.push_back(b);
}

// Batches index into the vertices, so the two lists are emptied together.
void UiBatch::Clear() {
    _vertices.clear();
    _batches.clear();
}

}  // namespace engine
