/*
 * Keeps one shared list of enabled lights, which AllLights hands out by reference: enabling adds a
 * light, disabling or destroying it takes it out.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
std::vector<Light*>& Registry() {
    static std::vector<Light*> lights;
    return lights;
}
}  // namespace

Vector3 Light::Direction() const {
    return Vec::Normalized(GetTransform()->Forward());
}

const std::vector<Light*>& Light::AllLights() {
    return Registry();
}

void Light::WhenEnabled() {
    // A repeated enable must not list the light twice.
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
}

void Light::WhenDisabled() {
    std::erase(Registry(), this);
}

Light::~Light() {
    // Keeps a destroyed light's pointer out of the list.
    std::erase(Registry(), this);
}

}  // namespace engine
