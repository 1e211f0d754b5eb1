// LineRenderer: a camera-facing strip through a list of points (beams, trails, aim lines).
// Width and colour run from the start value at the first point to the end value at the last.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
  public:
    SS_CLASS(LineRenderer, Renderer)
    SS_FIELDS(_positions, _startWidth, _endWidth, _startColor, _endColor, _useWorldSpace, _loop)

    const std::vector<Vector3>& Positions() const { return _positions; }
    int PositionCount() const { return static_cast<int>(_positions.size()); }
    void SetPositionCount(int n) { _positions.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    void SetPositions(std::vector<Vector3> points) { _positions = std::move(points); }
    // Out-of-range indices are ignored.
    void SetPosition(int index, Vector3 p) {
        if (index >= 0 && static_cast<size_t>(index) < _positions.size())
            _positions[static_cast<size_t>(index)] = p;
    }
    Vector3 GetPosition(int index) const {
        return index >= 0 && static_cast<size_t>(index) < _positions.size()
                   ? _positions[static_cast<size_t>(index)]
                   : Vector3(0);
    }
    void SetWidth(float start, float end) {
        _startWidth = start;
        _endWidth = end;
    }
    void SetWidth(float w) { SetWidth(w, w); }
    float StartWidth() const { return _startWidth; }
    float EndWidth() const { return _endWidth; }
    void SetColors(Color start, Color end) {
        _startColor = start;
        _endColor = end;
    }
    bool UseWorldSpace() const { return _useWorldSpace; }
    void SetUseWorldSpace(bool on) { _useWorldSpace = on; }
    bool Loop() const { return _loop; }
    void SetLoop(bool on) { _loop = on; }

    Bounds WorldBounds() const override;
    void Collect(RenderQueue& queue) override;

  private:
    // The points in world space (the first again at the end of a loop), into `out`.
    void WorldPoints(std::vector<Vector3>& out) const;
    std::vector<Vector3> _positions;
    float _startWidth = 0.1f;
    float _endWidth = 0.1f;
    Color _startColor = Color::White();
    Color _endColor = Color::White();
    bool _useWorldSpace = true;
    bool _loop = false;
};

}  // namespace engine
