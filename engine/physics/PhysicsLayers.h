// PhysicsLayers: the data asset "Configs/PhysicsLayers" naming the 32 layers and listing the
// pairs of layers that do not collide.
//
//   {"$type": "PhysicsLayers",
//    "layers": ["Default", "TransparentFX", "Ignore Raycast", "Ground", ...],   // index = layer
//    "ignoreCollisions": [{"a": "Props", "b": "SuctionArea"}, ...]}
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Resources.h"

namespace engine {

struct LayerPair : public Reflectable {
    SS_CLASS(LayerPair, Reflectable)
    SS_FIELDS(a, b)
    std::string a, b;
};

class PhysicsLayers : public DataAsset {
  public:
    SS_CLASS(PhysicsLayers, DataAsset)
    SS_FIELDS(layers, ignoreCollisions)

    std::vector<std::string> layers;
    std::vector<LayerPair> ignoreCollisions;

    // Fills the names and the matrix (bit j of matrix[i]: layers i and j collide). On a bad entry
    // returns false with `error` naming the key; the valid entries are applied.
    bool Apply(std::array<std::string, 32>& names, uint32_t (&matrix)[32], std::string& error) const;
};

}  // namespace engine
