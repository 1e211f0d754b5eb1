/*
 * Converts anchors, pivot and offsets into a size and a local position, and back. Setters change
 * the fields and mark the rectangle dirty; UpdateLayout later computes the result and writes it to
 * the transform. It remembers the position it wrote, so a difference found later counts as an
 * outside move and is added to the anchored position. Parents must be laid out before children,
 * because a child's result depends on the parent's size and pivot.
 */
#include "engine/ui/UiRect.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace engine {

// Works relative to the parent's pivot. In an 800 by 600 parent with a centred pivot, anchors 0 to
// 1 and a sizeDelta of -20 give a size of 780 by 580.
RectLayout UiRect::ComputeLayout(Vector2 parentSize, Vector2 parentPivot, Vector2 anchorMin,
                                 Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
                                 Vector2 sizeDelta) {
    Vector2 parentMin = -parentPivot * parentSize;
    Vector2 aMin = parentMin + anchorMin * parentSize;
    Vector2 aMax = parentMin + anchorMax * parentSize;
    RectLayout out;
    out.size = (aMax - aMin) + sizeDelta;
    out.localPosition = aMin + (aMax - aMin) * pivot + anchoredPosition;
    return out;
}

// Looks at the direct parent only, so a plain object in between ends the chain of rectangles.
UiRect* UiRect::ParentRect() const {
    Transform* t = GetTransform();
    Transform* p = t ? t->Parent() : nullptr;
    return p ? p->GetSceneObject()->GetComponent<UiRect>() : nullptr;
}

Vector2 UiRect::ParentSize() const {
    if (UiRect* p = ParentRect()) return p->Size();
    return {0, 0};
}

Vector2 UiRect::AnchorReference(Vector2 parentSize, Vector2 parentPivot) const {
    RectLayout l = ComputeLayout(parentSize, parentPivot, _anchorMin, _anchorMax, _pivot, {0, 0}, _sizeDelta);
    return l.localPosition;
}

Vector2 UiRect::AnchoredPosition() const {
    // A script may have moved the transform since the last layout: report where it really is.
    Transform* t = GetTransform();
    if (_hasWritten && t && !_drivenByCanvas) {
        Vector2 local(t->LocalPosition());
        if (local != _written) return _anchoredPosition + (local - _written);
    }
    return _anchoredPosition;
}

// Forget a move made by a script once a new anchored position was set on top of it.
void UiRect::SyncWritten() {
    // Setters that fold an outside move into the new position call this, or the next layout would
    // add the same move again.
    if (Transform* t = GetTransform(); t && _hasWritten) _written = Vector2(t->LocalPosition());
}

void UiRect::SetAnchoredPosition(Vector2 v) {
    _anchoredPosition = v;
    SyncWritten();
    MarkDirty();
}

void UiRect::UpdateLayout() {
    UpdateLayout(ParentRect());
}

void UiRect::WhenCreated() {
    if (UiRect* parent = ParentRect()) UpdateLayout(parent);
}

void UiRect::EnsureLayout() {
    // The chain of rectangles up to the outermost canvas, then laid out from the top.
    UiRect* chain[32];
    int n = 0;
    for (UiRect* r = this; r && n < 32; r = r->ParentRect()) chain[n++] = r;
    Canvas* canvas = nullptr;
    // Searches from the outermost rectangle inwards, so the topmost root canvas is the one
    // updated, before the rectangles that depend on its size.
    for (int i = n - 1; i >= 0 && !canvas; --i)
        if (auto* c = chain[i]->GetSceneObject()->GetComponent<Canvas>(); c && c->IsRootCanvas()) canvas = c;
    if (canvas) canvas->UpdateRoot();
    for (int i = n - 1; i >= 0; --i)
        if (!chain[i]->IsDrivenByCanvas()) chain[i]->UpdateLayout(i + 1 < n ? chain[i + 1] : nullptr);
}

void UiRect::UpdateLayout(UiRect* parent) {
    Transform* t = GetTransform();
    if (!t || _drivenByCanvas) return;
    if (!parent) {
        // A root rectangle (a world-space canvas) stays where its transform puts it.
        _size = _sizeDelta;
        // There is no written position to compare with now, so a later layout under a parent will
        // not take the current place for an outside move.
        _hasWritten = false;
        _dirty = false;
        return;
    }
    Vector2 parentSize = parent->Size();
    Vector2 parentPivot = parent->Pivot();
    Vector3 local = t->LocalPosition();
    // If 10 was written and a tween has moved x to 15, the anchored position grows by 5 and the
    // layout lands on 15 again.
    if (_hasWritten && Vector2(local) != _written) _anchoredPosition += Vector2(local) - _written;
    RectLayout l =
        ComputeLayout(parentSize, parentPivot, _anchorMin, _anchorMax, _pivot, _anchoredPosition, _sizeDelta);
    _size = l.size;
    // An unchanged position is not written again, and z is kept because anchors place only x and
    // y.
    if (!_hasWritten || Vector2(local) != l.localPosition)
        t->SetLocalPosition({l.localPosition.x, l.localPosition.y, local.z});
    _written = l.localPosition;
    _hasWritten = true;
    _dirty = false;
}

Vector2 UiRect::Size() const {
    // Computed without storing, so the flag stays set until UpdateLayout. The parent's Size does
    // the same, which takes in pending changes further up.
    if (_dirty && !_drivenByCanvas) {
        // Keep reads right after a change correct without waiting for the frame's layout.
        UiRect* parent = ParentRect();
        Vector2 ps = parent ? parent->Size() : Vector2(0, 0);
        Vector2 pp = parent ? parent->Pivot() : Vector2(0.5f, 0.5f);
        return ComputeLayout(ps, pp, _anchorMin, _anchorMax, _pivot, _anchoredPosition, _sizeDelta).size;
    }
    return _size;
}

Rect UiRect::LocalRect() const {
    Vector2 s = Size();
    return {-_pivot.x * s.x, -_pivot.y * s.y, s.x, s.y};
}

// Offsets are measured from the anchor box's corners, so they do not depend on the parent's size.
Vector2 UiRect::OffsetMin() const {
    return AnchoredPosition() - _sizeDelta * _pivot;
}
Vector2 UiRect::OffsetMax() const {
    return AnchoredPosition() + _sizeDelta * (Vector2(1) - _pivot);
}

void UiRect::SetOffsetMin(Vector2 v) {
    // Read through the getter, so that a move made on the transform is included before SyncWritten
    // forgets it.
    Vector2 ap = AnchoredPosition();
    Vector2 offset = v - (ap - _sizeDelta * _pivot);
    _sizeDelta -= offset;
    // Shifting by the part beyond the pivot keeps the opposite corner still. With pivot 0.5, size
    // 100 and position 0, moving the minimum from -50 to -30 gives size 80 and position 10, so the
    // maximum stays at 50.
    _anchoredPosition = ap + offset * (Vector2(1) - _pivot);
    SyncWritten();
    MarkDirty();
}

void UiRect::SetOffsetMax(Vector2 v) {
    Vector2 ap = AnchoredPosition();
    Vector2 offset = v - (ap + _sizeDelta * (Vector2(1) - _pivot));
    _sizeDelta += offset;
    // The mirror case: shifting by the pivot's share leaves the minimum corner in place.
    _anchoredPosition = ap + offset * _pivot;
    SyncWritten();
    MarkDirty();
}

void UiRect::Stretch(float left, float bottom, float right, float top) {
    _anchorMin = {0, 0};
    _anchorMax = {1, 1};
    // With full anchors: size = parent + sizeDelta; min corner = ap - pivot*size + pivot*parent.
    _sizeDelta = {-(left + right), -(bottom + top)};
    // Left 10 and right 30 with pivot 0.5 give -10. In a parent 200 wide the size is 160, spanning
    // -90 to 70 within -100 to 100.
    _anchoredPosition = {left * (1 - _pivot.x) - right * _pivot.x, bottom * (1 - _pivot.y) - top * _pivot.y};
    SyncWritten();
    MarkDirty();
}

void UiRect::GetWorldCorners(Vector3 out[4]) const {
    Rect r = LocalRect();
    const Matrix4x4& m = GetTransform()->LocalToWorldMatrix();
    Vector2 c[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    // A w of 1 makes the matrix apply its translation as well.
    for (int i = 0; i < 4; ++i) out[i] = Vector3(m * Vector4(c[i], 0, 1));
}

Rect UiRect::WorldRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    // Starts from a real corner, since starting from 0 would wrongly stretch the bounds to the
    // origin.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 UiRect::WorldToLocal(Vector2 p) const {
    Matrix4x4 inv = glm::inverse(GetTransform()->LocalToWorldMatrix());
    return Vector2(inv * Vector4(p, 0, 1));
}

bool UiRect::ContainsWorldPoint(Vector2 p) const {
    Vector2 l = WorldToLocal(p);
    Rect r = LocalRect();
    // Tested in local space, so a rotated rectangle is checked against its own edges and not its
    // bounds. Edges count as inside, so two touching rectangles both contain a point on their
    // shared edge.
    return l.x >= r.x && l.x <= r.x + r.width && l.y >= r.y && l.y <= r.y + r.height;
}

}  // namespace engine
