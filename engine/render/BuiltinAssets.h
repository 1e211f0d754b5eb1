// Built-in render assets made in code: the default material, the particle and blob-shadow
// materials and their soft round textures. They live for the whole run.
#pragma once

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/UiBatch.h"

namespace engine::internal {

class BuiltinAssets {
  public:
    static const Material* DefaultMaterial();          // lit white
    static const Material* DefaultParticleMaterial();  // unlit, alpha-blended soft dot
    static const Material* DefaultLineMaterial();      // unlit, alpha-blended white
    static const Material* BlobShadowMaterial();       // unlit, alpha-blended radial falloff
    static const Texture* SoftDot();                   // white, alpha falling off to the rim
    static const Texture* BlobTexture();               // white, alpha a soft blob for shadows
};

}  // namespace engine::internal
