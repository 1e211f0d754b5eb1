// Feeds arbitrary bytes to the model (OBJ) and image (PNG) readers: a mesh, a texture or an
// AssetError, never a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/render/Mesh.h"
#include "engine/render/UiBatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto mesh = engine::Mesh::LoadObj(text, "fuzz.obj");
    } catch (const engine::AssetError&) {
    }
    try {
        auto tex = engine::Texture::Decode(data, size, "fuzz.png");
    } catch (const std::runtime_error&) {  // the documented failure of Decode
    }
    return 0;
}
