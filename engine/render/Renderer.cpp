/*
 * Implements the renderer registry, per-renderer materials, and the frustum and queue operations
 * that turn visible renderers into draw items. Enabling and disabling keep the registry and each
 * _registryIndex in step, so removal needs no search, though it changes the list's order. Material
 * slots refer to shared materials until GetMaterial or GetMaterials swaps in private copies, which
 * _ownedMaterials keeps alive. Queue items are appended during collection and ordered afterwards
 * by Sort. Frame and screenshot requests go to the active RenderSystem.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> r;
    return r;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Frustum and queue

Frustum Frustum::FromMatrix(const Matrix4x4& m) {
    // Rows of the matrix (GLM is column-major: m[col][row]).
    auto row = [&](int r) { return Vector4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    // In clip space a point is inside when x, y and z each lie between -w and w. The left test, x
    // + w >= 0, is row 3 plus row 0; the other planes follow the same pattern. The near plane, r3
    // + r2, relies on OpenGL's -1 to 1 depth range.
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    // Dividing all four components makes w a distance in world units. An orthographic half-width
    // of 10 gives a left plane of (0.1, 0, 0, 1), which becomes (1, 0, 0, 10), meaning x >= -10.
    // The length check avoids dividing by zero.
    for (Vector4& p : f.planes) {
        float len = glm::length(Vector3(p));
        if (len > 1e-12f) p /= len;
    }
    return f;
}

void RenderQueue::AddMesh(const Mesh* mesh, uint32_t subMesh, const Material* material,
                          const Matrix4x4& model, float depth, int sortingOrder) {
    DrawItem d;
    d.kind = DrawItem::Kind::Mesh;
    d.mesh = mesh;
    d.subMesh = subMesh;
    d.material = material;
    // Stores the address, not a copy, so the caller's matrix must stay in place until the frame is
    // drawn.
    d.model = &model;
    d.depth = depth;
    d.queue = material->RenderQueue();
    d.sortingOrder = sortingOrder;
    (material->IsTransparent() ? transparent : opaque).push_back(d);
}

// The returned pointer is good only until the next AddDynamic or Clear, since growing the vector
// can move its storage. Items therefore store an index: with 6 vertices present, adding 3 gives
// firstVertex 6 and a pointer to element 6.
DynamicVertex* RenderQueue::AddDynamic(const Material* material, uint32_t vertexCount, float depth,
                                       int sortingOrder) {
    DrawItem d;
    d.kind = DrawItem::Kind::Dynamic;
    d.material = material;
    d.firstVertex = static_cast<uint32_t>(dynamicVertices.size());
    d.vertexCount = vertexCount;
    d.model = &Identity();
    d.depth = depth;
    d.queue = material->RenderQueue();
    d.sortingOrder = sortingOrder;
    (material->IsTransparent() ? transparent : opaque).push_back(d);
    dynamicVertices.resize(dynamicVertices.size() + vertexCount);
    return dynamicVertices.data() + d.firstVertex;
}

void RenderQueue::SortList(std::vector<DrawItem>& items, bool backToFront) {
    // Small keys are sorted and the items moved once: draw items are large.
    _keys.resize(items.size());
    for (uint32_t i = 0; i < items.size(); ++i) {
        const DrawItem& d = items[i];
        // Negating the depth lets one ascending sort serve both directions: depths 2 and 9 become
        // -2 and -9, so the farther item comes first.
        _keys[i] = {d.queue, backToFront ? -d.depth : d.depth, d.sortingOrder, i};
    }
    std::sort(_keys.begin(), _keys.end(), [](const SortKey& a, const SortKey& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.order != b.order) return a.order < b.order;
        return a.index < b.index;  // submission order among equals: the same picture every frame
    });
    _scratch.resize(items.size());
    for (size_t i = 0; i < _keys.size(); ++i) _scratch[i] = items[_keys[i].index];
    // The swap hands the old storage to _scratch, so both buffers are reused by later sorts.
    items.swap(_scratch);
}

void RenderQueue::Sort() {
    // Opaque: by queue, then near to far (early depth rejection); transparent: by queue, then far
    // to near (correct blending), then sorting order.
    SortList(opaque, false);
    SortList(transparent, true);
}

// ---------------------------------------------------------------------------------------------
// Renderer

Renderer::Renderer() = default;

Renderer::~Renderer() {
    // Also here: an object torn down without its disable hook must not stay listed.
    auto& r = Registry();
    // Removal moves the last entry into the gap: taking A out of A, B, C leaves C, B, and C's
    // index becomes 0. The checks make sure the slot really holds this object.
    if (_registryIndex >= 0 && static_cast<size_t>(_registryIndex) < r.size() && r[_registryIndex] == this) {
        size_t i = static_cast<size_t>(_registryIndex);
        r[i] = r.back();
        r[i]->_registryIndex = static_cast<int>(i);
        r.pop_back();
    }
}

Material* Renderer::SharedMaterial() const {
    return _materials.empty() ? nullptr : _materials[0].Get();
}

// Replaces the first slot only. A private copy that sat there stays in _ownedMaterials, so
// pointers handed out earlier remain valid until the renderer is destroyed.
void Renderer::SetSharedMaterial(Material* m) {
    if (_materials.empty())
        _materials.emplace_back(m);
    else
        _materials[0] = m;
}

std::vector<Material*> Renderer::SharedMaterials() const {
    std::vector<Material*> out;
    out.reserve(_materials.size());
    for (const auto& r : _materials) out.push_back(r.Get());
    return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials) {
    _materials.assign(materials.begin(), materials.end());
}

// Ownership is decided by pointer identity, so a slot reassigned to a shared material stops
// counting as owned.
bool Renderer::OwnsMaterial(size_t index) const {
    if (index >= _materials.size()) return false;
    const Material* m = _materials[index].Get();
    if (!m) return false;
    return std::any_of(_ownedMaterials.begin(), _ownedMaterials.end(),
                       [m](const auto& p) { return p.get() == m; });
}

// The first call replaces slot 0 with a private copy, and later calls return that same copy, so
// edits do not reach other users of the shared material. An empty list first gains a slot to hold
// it.
Material* Renderer::GetMaterial() {
    if (_materials.empty()) _materials.emplace_back(nullptr);
    if (OwnsMaterial(0)) return _materials[0].Get();
    Material* shared = _materials[0].Get();
    std::unique_ptr<Material> copy;
    if (shared) {
        copy = shared->Clone();
    } else {
        copy = std::make_unique<Material>();
        copy->SetName("Default-Material (Instance)");
    }
    Material* raw = copy.get();
    _ownedMaterials.push_back(std::move(copy));
    _materials[0] = raw;
    return raw;
}

// Copies slot by slot, so one shared material used in two slots becomes two separate copies. Null
// slots receive a new Material, and an empty list ends up with one entry.
std::vector<Material*> Renderer::GetMaterials() {
    if (_materials.empty()) return {GetMaterial()};
    for (size_t i = 0; i < _materials.size(); ++i) {
        if (OwnsMaterial(i)) continue;
        Material* shared = _materials[i].Get();
        auto copy = shared ? shared->Clone() : std::make_unique<Material>();
        _materials[i] = copy.get();
        _ownedMaterials.push_back(std::move(copy));
    }
    return SharedMaterials();
}

const Material* Renderer::DrawMaterial(size_t index, const Material* fallback) const {
    if (_materials.empty()) return fallback;
    // Indices past the end reuse the last material: with 2 materials, index 3 draws with slot 1. A
    // null slot uses the fallback.
    const Material* m = _materials[std::min(index, _materials.size() - 1)].Get();
    return m ? m : fallback;
}

void Renderer::SetVisible(bool visible) {
    if (_visible == visible) return;
    // Stored before the hooks run, so a hook that leads back here with the same value returns at
    // once instead of firing again.
    _visible = visible;
    Behaviour::ForEachWithHook(GetSceneObject(), visible ? kHookWhenSeen : kHookWhenUnseen,
                               [visible](Behaviour* mb) {
                                   if (visible)
                                       mb->WhenSeen();
                                   else
                                       mb->WhenUnseen();
                               });
}

// Caches the hook search, because the casts below would be costly for each renderer and camera.
// The last serial number is compared along with the count, since removing one component and adding
// another leaves the count the same.
bool Renderer::WatchedForVisibility() {
    const std::vector<Component*>& all = GetSceneObject()->Components();
    const int last = all.back()->SerialNumber();  // [0] is the transform: never empty
    if (all.size() != _watchedCount || last != _watchedLast) {
        _watchedCount = all.size();
        _watchedLast = last;
        _watched = false;
        for (const Component* c : all)
            if (const auto* b = dynamic_cast<const Behaviour*>(c);
                b && b->HasHook(kHookWhenSeen | kHookWhenUnseen))
                _watched = true;
    }
    return _watched;
}

void Renderer::WhenEnabled() {
    auto& r = Registry();
    // Already listed; a second entry would break the one index kept per renderer.
    if (_registryIndex >= 0) return;
    _registryIndex = static_cast<int>(r.size());
    r.push_back(this);
}

void Renderer::WhenDisabled() {
    auto& r = Registry();
    if (_registryIndex >= 0) {
        size_t i = static_cast<size_t>(_registryIndex);
        r[i] = r.back();
        r[i]->_registryIndex = static_cast<int>(i);
        r.pop_back();
        // Must follow the swap: when this renderer is the last entry, r[i] is this same object and
        // the line above has just set its index again.
        _registryIndex = -1;
    }
    // UpdateVisibility walks only listed renderers, so a visible one has to get its unseen hook
    // here.
    SetVisible(false);
}

void Renderer::WhenDestroyed() {
    // Slots that refer to private copies go before the copies are freed; slots with shared
    // materials remain.
    for (auto& m : _ownedMaterials)
        std::erase_if(_materials, [&](const Ref<Material>& r) { return r.Get() == m.get(); });
    _ownedMaterials.clear();
}

// Without this step, slots carried over from the source would refer to materials that the source
// owns and frees when it is destroyed. Shared materials stay shared.
void Renderer::WhenCloned(const Component& source) {
    // A copy gets its own copies of the source's private materials, as if it had asked for them.
    const auto* src = dynamic_cast<const Renderer*>(&source);
    if (!src) return;
    for (size_t i = 0; i < _materials.size() && i < src->_materials.size(); ++i) {
        if (!src->OwnsMaterial(i)) continue;
        auto copy = src->_materials[i].Get()->Clone();
        // Gives the copy exactly the source's name, whatever Clone chose.
        copy->SetName(src->_materials[i].Get()->Name());
        _materials[i] = copy.get();
        _ownedMaterials.push_back(std::move(copy));
    }
}

// This is the live list, so enabling or disabling a renderer while walking it changes it
// underfoot.
const std::vector<Renderer*>& Renderer::AllRenderers() {
    return Registry();
}

// Does nothing when no render system exists.
void Renderer::RenderFrame() {
    if (RenderSystem* rs = RenderSystem::Active()) rs->RenderFrame();
}

bool Renderer::SaveScreenshot(const std::string& path) {
    RenderSystem* rs = RenderSystem::Active();
    if (!rs) {
        SS_LOG_ERROR("Cannot save the screenshot {}: no renderer is running", path);
        return false;
    }
    return rs->SaveScreenshot(path);
}

void Renderer::SubmitUi(const UiVertex* verts, size_t count, const Texture* tex, const RectInt* scissor) {
    UiBatch::Current().Submit(verts, count, tex, scissor);
}

void Renderer::SubmitUiWorld(const Matrix4x4& model, const UiVertex* verts, size_t count, const Texture* tex,
                             const RectInt* scissor) {
    UiBatch::Current().SubmitWorld(model, verts, count, tex, scissor);
}

}  // namespace engine
