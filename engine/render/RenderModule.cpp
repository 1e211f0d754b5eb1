/*
 * Tells the reflection system which render classes exist and installs the loaders that turn image
 * and model bytes into named objects.
 */
#include "engine/render/RenderModule.h"

#include "engine/core/Resources.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Skybox.h"
#include "engine/render/UiBatch.h"

namespace engine {

void RegisterRenderTypes() {
    // The flag is set before any work, so later calls return at once and nothing is registered
    // twice.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterType<Texture>();
    RegisterType<Mesh>();
    RegisterType<Material>();
    RegisterType<Camera>();
    RegisterType<MeshFilter>();
    RegisterType<MeshRenderer>();
    RegisterType<Light>();
    RegisterType<Skybox>();
    RegisterType<ParticleSystem>();
    RegisterType<LineRenderer>();
    RegisterType<BlobShadow>();

    // Both loaders give up ownership with release(), so the caller has to take over the returned
    // object.
    Resources::RegisterLoader(
        ".png",
        [](const std::string& path, const std::string& file, const std::vector<uint8_t>& bytes) -> Object* {
            try {
                auto t = Texture::Decode(bytes.data(), bytes.size(), file);
                // "ui/icon.png" becomes "icon.png". With no slash, find_last_of gives npos, and
                // npos + 1 wraps to 0, which keeps the whole path.
                t->SetName(path.substr(path.find_last_of('/') + 1));
                t->SetWrap(Texture::Wrap::Repeat);  // image files tile by default, like art tools expect
                return t.release();
            } catch (const std::exception& e) {
                // Decoding errors are rethrown as AssetError so that they carry the file.
                throw AssetError(file, "", e.what());
            }
        });
    Resources::RegisterLoader(
        ".obj",
        [](const std::string& path, const std::string& file, const std::vector<uint8_t>& bytes) -> Object* {
            auto m = Mesh::LoadObj(std::string(bytes.begin(), bytes.end()), file);
            m->SetName(path.substr(path.find_last_of('/') + 1));
            return m.release();
        });
}

}  // namespace engine
