// Feeds arbitrary bytes to the model (OBJ) and image (PNG) readers: a mesh, a texture or an
// error, never a crash, a leak or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <exception>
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
        (void)tex->Pixels();           // the pixels are decoded when first asked for
    } catch (const std::exception&) {  // any documented failure; what matters is nothing leaks
    }
    return 0;
}
