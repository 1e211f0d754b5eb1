// Renderer: the base of everything drawn in the scene (mesh renderers, particle systems, line
// renderers, blob shadows), and the entry points of the frame for the application.
//
// Index
//   SharedMaterial / SharedMaterials      the assigned materials (shared with everyone using them)
//   GetMaterial / GetMaterials            this renderer's own copies, made on first call
//   Enabled (Behaviour)                   a disabled renderer draws nothing
//   IsVisible                             seen by at least one camera in the last frame
//   WorldBounds                           box used for culling
//   SortingOrder                          tie-break among transparent draws at the same depth
//   Renderer::RenderFrame / SaveScreenshot / SubmitUi / SubmitUiWorld   frame entry points
//   Renderer::AllRenderers                enabled renderers of the active objects
//
// Visibility: when a renderer becomes seen by some camera its object's behaviours get
// WhenSeen; when no camera sees it any more (or it is disabled) they get WhenUnseen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/UiBatch.h"

namespace engine {

class Renderer : public Behaviour {
  public:
    SS_CLASS(Renderer, Behaviour)
    SS_FIELDS(_materials, _sortingOrder)

    Renderer();
    ~Renderer() override;

    Material* SharedMaterial() const;
    void SetSharedMaterial(Material* m);
    std::vector<Material*> SharedMaterials() const;
    void SetSharedMaterials(const std::vector<Material*>& materials);
    size_t MaterialCount() const { return _materials.size(); }

    // This renderer's own copy of its first material: made on the first call (named
    // "<name> (Instance)") and used from then on; the shared material is not touched. With no
    // material assigned a new default material is made.
    Material* GetMaterial();
    void SetMaterial(Material* m) { SetSharedMaterial(m); }
    std::vector<Material*> GetMaterials();
    // True when slot `index` holds a copy owned by this renderer.
    bool OwnsMaterial(size_t index) const;

    bool IsVisible() const { return _visible; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    // World-space box used for culling; renderers with nothing to draw return extents < 0.
    virtual Bounds WorldBounds() const = 0;
    // Adds this renderer's draws for one camera (called only when enabled, active and in view).
    virtual void Collect(RenderQueue& queue) = 0;
    // Renderers whose geometry depends on the camera (particles, lines) or has no fixed box.
    virtual bool AlwaysCollect() const { return false; }

    // Frame entry points (forwarded to the active render system; safe no-ops without one).
    static void RenderFrame();
    // Writes the frame just rendered (call after RenderFrame, before the buffer swap) as a PNG.
    // Returns false (logged) when there is no GL frame or the file cannot be written.
    static bool SaveScreenshot(const std::string& path);
    static void SubmitUi(const UiVertex* verts, size_t count, const Texture* tex, const RectInt* scissor);
    static void SubmitUiWorld(const Matrix4x4& model, const UiVertex* verts, size_t count, const Texture* tex,
                              const RectInt* scissor = nullptr);

    static const std::vector<Renderer*>& AllRenderers();

    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;
    void WhenCloned(const Component& source) override;

    // Render-system bookkeeping.
    void SetVisible(bool visible);  // delivers the visibility hooks on a change
    uint64_t _seenFrame = 0;        // last frame some camera saw it
    // A behaviour of its object has a visibility hook (looked up again when the object's components
    // change): a run that builds no draw lists culls only these, nothing else can tell whether a
    // renderer is seen.
    bool WatchedForVisibility();

  protected:
    // Material of slot `index` for drawing: the assigned one, else the fallback.
    const Material* DrawMaterial(size_t index, const Material* fallback) const;

  private:
    std::vector<Ref<Material>> _materials;
    int _sortingOrder = 0;
    std::vector<std::unique_ptr<Material>> _ownedMaterials;
    bool _visible = false;
    bool _watched = false;
    size_t _watchedCount = 0;  // the object's components when _watched was looked up, and the last one
    int _watchedLast = 0;
    int _registryIndex = -1;
};

}  // namespace engine
