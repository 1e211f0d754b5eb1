/*
 * Supplies the points of a route by index to whoever walks it. PositionsProvider works from a
 * stored list. SmoothPathRouter takes the raw points of another provider, cuts them into short
 * pieces, bends them into one curve and keeps the result, doing so when first asked rather than on
 * creation. Before that it checks its settings and the expected cost, and a route it must refuse
 * is logged once and counts as completed. Scene providers are listed in PathProviderLocator while
 * they are enabled.
 */
#include "game/movement/PathProviders.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace game {

using engine::Vector3;

void MonoPathProvider::WhenEnabled() {
    PathProviderLocator::Register(this);
}
void MonoPathProvider::WhenDisabled() {
    PathProviderLocator::Unregister(this);
}

std::vector<MonoPathProvider*>& PathProviderLocator::Providers() {
    // Built on the first call, so it exists whenever a provider registers. It holds plain pointers
    // and owns none of them; WhenDisabled has to take a provider out before it is destroyed.
    static std::vector<MonoPathProvider*> providers;
    return providers;
}
void PathProviderLocator::Register(MonoPathProvider* p) {
    auto& list = Providers();
    // Null and repeated registrations are ignored, so one Unregister is enough.
    if (p && std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
}
void PathProviderLocator::Unregister(MonoPathProvider* p) {
    auto& list = Providers();
    list.erase(std::remove(list.begin(), list.end(), p), list.end());
}

// --- PositionsProvider ---------------------------------------------------------------------------
Vector3 PositionsProvider::StartPosition() const {
    return _targetPositions.empty() ? Vector3(0) : _targetPositions[0];
}
std::optional<Vector3> PositionsProvider::GetTargetPosition(int index) {
    // The sign needs its own test, because IsCompleted(-1) is false.
    if (IsCompleted(index) || index < 0) return std::nullopt;
    return _targetPositions[static_cast<size_t>(index)] + StartPosition();
}
bool PositionsProvider::IsCompleted(int currentIndex) {
    return currentIndex >= static_cast<int>(_targetPositions.size());
}
// Finds the smallest squared distance first, then returns the first point that matches it
// approximately, so near ties go to the lower index. An empty list gives 0.
int PositionsProvider::GetNearestPoint(Vector3 position) {
    if (_targetPositions.empty()) return 0;
    float best = INFINITY;
    for (const Vector3& p : _targetPositions) best = std::min(best, engine::Vec::SqrMagnitude(p - position));
    for (size_t i = 0; i < _targetPositions.size(); ++i)
        if (engine::Mathf::Approximately(engine::Vec::SqrMagnitude(_targetPositions[i] - position), best))
            return static_cast<int>(i);
    // Reached when no distance compares equal, as with NaN coordinates.
    return 0;
}
// Gives the unit direction of the segment that arrives at the point; index 0 takes the first
// segment. For (0,0,0), (2,0,0), (2,0,5), indices 0 and 1 give (1,0,0), and 2 or anything above
// gives (0,0,1).
Vector3 PositionsProvider::GetNormal(int index) const {
    if (_targetPositions.size() < 2) return Vector3(0);
    size_t i = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(_targetPositions.size()) - 1));
    if (i == 0) return engine::Vec::Normalized(_targetPositions[1] - _targetPositions[0]);
    return engine::Vec::Normalized(_targetPositions[i] - _targetPositions[i - 1]);
}

// --- CurveUtility ----------------------------------------------------------------------------------
std::vector<Vector3> CurveUtility::MakeSmoothCurve(const std::vector<Vector3>& points, float smoothness) {
    // Evaluates one Bezier curve with all points as controls (de Casteljau). It begins at the
    // first point and ends at the last; those between pull the curve without lying on it. Three
    // points at smoothness 2 give 6 samples, at t = 0, 0.2 … 1.
    std::vector<Vector3> result;
    const size_t n = points.size();
    if (n == 0) return result;
    // Below 1 the count could round to 0 and leave no samples.
    smoothness = std::max(smoothness, 1.0f);
    const auto r = static_cast<size_t>(std::nearbyint(smoothness));  // halves to even
    const size_t m = n * r;
    result.reserve(m);
    std::vector<Vector3> work(n);
    for (size_t i = 0; i < m; ++i) {
        // A single sample would divide 0 by 0.
        const float t = m > 1 ? static_cast<float>(i) / static_cast<float>(m - 1) : 0.0f;
        // The blending below overwrites the row, so each sample starts from a fresh copy.
        std::copy(points.begin(), points.end(), work.begin());
        // Each pass shortens the row by one. Going left to right works in place, as work[k + 1]
        // still holds its old value when it is read.
        for (size_t j = n - 1; j >= 1; --j)
            for (size_t k = 0; k < j; ++k) work[k] = (1.0f - t) * work[k] + t * work[k + 1];
        result.push_back(work[0]);
    }
    return result;
}

// --- SmoothPathRouter ------------------------------------------------------------------------------
void SmoothPathRouter::WhenCreated() {
    if (std::string problem = Problem(); !problem.empty()) {
        SS_LOG_ERROR("route '{}': {}", GetSceneObject() ? GetSceneObject()->Name() : std::string(), problem);
        // Keeps EnsureSmoothed from logging the same route again.
        _reported = true;
    }
}

std::string SmoothPathRouter::Problem() const {
    // Points already made count as proof, so later changes of the settings are not checked until
    // SmoothPath clears them.
    if (!_parsedPoints.empty()) return {};
    IPathProvider* inner = _provider.Get();
    if (!inner) return "no inner route is set, so the route has no points";
    if (inner->FullPath().empty()) return "the inner route has no points";
    return StallProblem();
}

// For n points smoothing takes n * r samples of about n * n steps, hence the cube root. Smoothness
// 8 allows about half the points of smoothness 1. The rounding mirrors MakeSmoothCurve.
size_t SmoothPathRouter::MaxRoutePoints(float smoothness) {
    const double r = std::max(1.0, std::nearbyint(static_cast<double>(smoothness)));
    return static_cast<size_t>(std::cbrt(kMaxSmoothingCost / r));
}

std::string SmoothPathRouter::StallProblem() const {
    // Written as a negated range so that NaN is refused too.
    if (!(_smoothness >= 0 && _smoothness <= kMaxSmoothness))
        return fmt::format("_smoothness is {}; 0 to {} are allowed", _smoothness, kMaxSmoothness);
    if (!(_segmentDistance > 0) || !std::isfinite(_segmentDistance))
        return fmt::format("_segmentDistance must be above 0, got {}", _segmentDistance);
    IPathProvider* inner = _provider.Get();
    if (!inner) return {};
    const std::vector<Vector3>& raw = inner->FullPath();
    double length = 0;
    for (size_t i = 0; i + 1 < raw.size(); ++i) length += engine::Vec::Distance(raw[i], raw[i + 1]);
    // An upper bound on the cut: 10 m in 3 raw points at 0.5 gives 23.
    const double points = length / _segmentDistance + static_cast<double>(raw.size());
    const size_t most = MaxRoutePoints(_smoothness);
    // In the message the max keeps the divisor at 1 or more; an unsigned difference could
    // otherwise wrap or be 0.
    if (!(points <= static_cast<double>(most)))
        return fmt::format(
            "_segmentDistance {} cuts the {:.1f} m route into {:.0f} points; at _smoothness {} at most {} "
            "are "
            "allowed (a _segmentDistance of at least {:.3f})",
            _segmentDistance, length, points, _smoothness, most,
            length / static_cast<double>(std::max<size_t>(most, raw.size() + 1) - raw.size()));
    return {};
}

void SmoothPathRouter::SmoothPath() {
    IPathProvider* inner = _provider.Get();
    // Must come before Problem(), which reports nothing while points exist.
    _parsedPoints.clear();
    _parsedPoints2 = nullptr;
    if (!inner || !Problem().empty()) return;
    const std::vector<Vector3> raw = inner->FullPath();
    std::vector<Vector3> dense;
    for (size_t i = 0; i + 1 < raw.size(); ++i) {
        const Vector3 a = raw[i], b = raw[i + 1];
        // Rounds down: 1.2 m at 0.5 gives 2 pieces of 0.6. A segment shorter than _segmentDistance
        // gives 0 and adds no point.
        const int count = static_cast<int>(std::floor(engine::Vec::Distance(a, b) / _segmentDistance));
        for (int j = 0; j < count; ++j) dense.push_back(a + (b - a) * (static_cast<float>(j) / count));
    }
    // The loop leaves out the end of each segment, so the last raw point is added here. Problem()
    // has already refused an empty path.
    dense.push_back(raw.back());
    _parsedPoints = CurveUtility::MakeSmoothCurve(dense, _smoothness);
    _parsedPoints2 = &_parsedPoints;
}

bool SmoothPathRouter::EnsureSmoothed() {
    // Tried again on each call after a failure, so an inner route set later is still picked up.
    if (!IsSmoothed()) SmoothPath();
    if (IsSmoothed()) return true;
    if (!_reported) {
        SS_LOG_ERROR("route '{}' cannot be smoothed: {}",
                     GetSceneObject() ? GetSceneObject()->Name() : std::string(), Problem());
        _reported = true;
    }
    return false;
}

Vector3 SmoothPathRouter::StartPosition() const {
    IPathProvider* inner = _provider.Get();
    return inner ? inner->StartPosition() : Vector3(0);
}
const std::vector<Vector3>& SmoothPathRouter::FullPath() const {
    // Static because a reference is returned and must outlive the call.
    static const std::vector<Vector3> empty;
    IPathProvider* inner = _provider.Get();
    return inner ? inner->FullPath() : empty;
}
std::optional<Vector3> SmoothPathRouter::GetTargetPosition(int index) {
    // IsCompleted comes first because it also does the smoothing that fills the points indexed
    // below.
    if (IsCompleted(index) || index < 0) return std::nullopt;
    return _parsedPoints[static_cast<size_t>(index)];
}
bool SmoothPathRouter::IsCompleted(int currentIndex) {
    // A route that cannot be smoothed has nothing to walk: it counts as done, so nobody waits forever.
    if (!EnsureSmoothed()) return true;
    return currentIndex >= static_cast<int>(_parsedPoints.size());
}
// The index counts smoothed points, not those of the inner route. The strict comparison keeps the
// first of equal distances.
int SmoothPathRouter::GetNearestPoint(Vector3 position) {
    if (!EnsureSmoothed()) return 0;
    int best = 0;
    float bestD = INFINITY;
    for (size_t i = 0; i < _parsedPoints.size(); ++i) {
        float d = engine::Vec::SqrMagnitude(_parsedPoints[i] - position);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace game
