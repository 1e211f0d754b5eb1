/*
 * Ties a component to its scene object: look-ups through the owner, destruction, enabling and the
 * start of routines. A component without an owner gets null, an empty tag or false from the
 * look-ups. DestroyNow works in a fixed order, which is disable, WhenDestroyed, detach and delete,
 * while SetEnabled passes changes on to Lifecycle.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

Transform* Component::GetTransform() const {
    return _sceneObject ? _sceneObject->GetTransform() : nullptr;
}

const std::string& Component::Tag() const {
    // Static because a reference is returned, which a local string would leave dangling.
    static const std::string none;
    return _sceneObject ? _sceneObject->Tag() : none;
}
bool Component::CompareTag(std::string_view tag) const {
    return _sceneObject && _sceneObject->CompareTag(tag);
}

void Component::DestroyNow() {
    // A transform goes only together with its scene object; otherwise the request is withdrawn.
    if (dynamic_cast<Transform*>(this) && _sceneObject && !_sceneObject->IsDestroyRequested()) {
        SS_LOG_WARN("a transform cannot be destroyed on its own ('{}')", _sceneObject->Name());
        _destroyRequested = false;
        return;
    }
    if (_enableCalled) Lifecycle::DisableComponent(this);
    // Copied now because WhenDestroyed may lead to this object's deletion, after which its members
    // cannot be read.
    ObjectId self = Id();
    if (_createdCalled && !_destroyCalled) {
        // Set before the hook, so a nested DestroyNow does not run it twice.
        _destroyCalled = true;
        WhenDestroyed();
    }
    if (!Object::IsAlive(self)) return;
    if (_sceneObject) _sceneObject->RemoveComponent(this);
    delete this;
}

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    SceneObject* go = GetSceneObject();
    // The flag is already stored; only the lifecycle calls are left out for templates and objects
    // under construction.
    if (!go || go->_constructing || go->IsTemplate()) return;
    if (enabled)
        Lifecycle::EnableComponent(this);
    else
        Lifecycle::DisableComponent(this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return _enabled && GetSceneObject() && GetSceneObject()->ActiveInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // Allowed from WhenCreated on (before WhenEnabled has run), as long as the behaviour is enabled and
    // active.
    if (!IsActiveAndEnabled() || IsDestroyRequested() || !IsCreated()) {
        SS_LOG_WARN("routine not started: '{}' ({}) is inactive or disabled",
                    GetSceneObject() ? GetSceneObject()->Name() : "", GetClass().name);
        return {};
    }
    return internal::RoutineScheduler::Instance().Start(this, std::move(routine));
}
void Behaviour::StopRoutine(RoutineHandle handle) {
    // A refused StartRoutine returns an empty handle, and stopping that does nothing.
    if (handle.id) internal::RoutineScheduler::Instance().Stop(handle.id);
}
void Behaviour::StopAllRoutines() {
    internal::RoutineScheduler::Instance().StopAllOf(this);
}

}  // namespace engine
