/*
 * Checks the layer settings and writes them into the caller's name table and collision matrix.
 * Names go first because the ignored pairs are looked up by name. A bad entry is skipped and the
 * rest still applies.
 */
#include "engine/physics/PhysicsLayers.h"

namespace engine {

bool PhysicsLayers::Apply(std::array<std::string, 32>& names, uint32_t (&matrix)[32],
                          std::string& error) const {
    bool ok = true;
    auto fail = [&](std::string e) {
        // Only the first problem is kept as the message; later ones just leave the result false.
        if (ok) error = std::move(e);
        ok = false;
    };
    if (layers.size() > 32)
        fail("/layers has " + std::to_string(layers.size()) + " entries; at most 32 layers exist");
    for (size_t i = 0; i < layers.size() && i < 32; ++i) {
        for (size_t k = 0; k < i; ++k)
            if (!layers[i].empty() && layers[i] == layers[k])
                fail("/layers/" + std::to_string(i) + ": the name '" + layers[i] + "' is used twice");
        names[i] = layers[i];
    }
    // Starting from all layers colliding drops pairs ignored earlier, so a reload leaves only the
    // pairs listed now.
    for (uint32_t& m : matrix) m = 0xFFFFFFFFu;
    auto find = [&](const std::string& n) {
        for (int i = 0; i < 32; ++i)
            if (!n.empty() && names[static_cast<size_t>(i)] == n) return i;
        return -1;
    };
    for (size_t i = 0; i < ignoreCollisions.size(); ++i) {
        const LayerPair& p = ignoreCollisions[i];
        const int a = find(p.a), b = find(p.b);
        if (a < 0 || b < 0) {
            fail("/ignoreCollisions/" + std::to_string(i) + ": no layer is named '" + (a < 0 ? p.a : p.b) +
                 "'");
            continue;
        }
        matrix[a] &= ~(1u << b);
        matrix[b] &= ~(1u << a);
    }
    return ok;
}

}  // namespace engine
