// Routes: ordered target points with a start position, and their smoothing into dense curves.
//
// Index
//   IPathProvider, ISmoothPathProvider   what a follower asks a route
//   MonoPathProvider, PathProviderLocator   scene routes and the list of the enabled ones
//   PositionsProvider                    points given as offsets from the first point
//   CurveUtility::MakeSmoothCurve        samples of the one Bezier curve of a control polygon
//   SmoothPathRouter                     subdivides and smooths an inner route; the result is
//                                        stored with the level so no frame has to compute it
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class IPathProvider {
  public:
    virtual ~IPathProvider() = default;
    virtual engine::Vector3 StartPosition() const = 0;
    // Absent once the index is past the end.
    virtual std::optional<engine::Vector3> GetTargetPosition(int index) = 0;
    virtual const std::vector<engine::Vector3>& FullPath() const = 0;
    virtual int GetNearestPoint(engine::Vector3 position) = 0;
    virtual bool IsCompleted(int currentIndex) = 0;
};

class ISmoothPathProvider : public IPathProvider {
  public:
    virtual void SmoothPath() = 0;
};

class MonoPathProvider : public engine::Behaviour, public IPathProvider {
  public:
    SS_CLASS(MonoPathProvider, engine::Behaviour)
    SS_FIELDS()
    virtual bool IsValid() const { return true; }

  protected:
    void WhenEnabled() override;
    void WhenDisabled() override;
};

class PathProviderLocator {
  public:
    // The enabled providers in order of registration, without duplicates.
    static std::vector<MonoPathProvider*>& Providers();
    static void Register(MonoPathProvider* p);
    static void Unregister(MonoPathProvider* p);
};

class PositionsProvider : public MonoPathProvider {
  public:
    SS_CLASS(PositionsProvider, MonoPathProvider)
    SS_FIELDS(_targetPositions)

    engine::Vector3 StartPosition() const override;
    std::optional<engine::Vector3> GetTargetPosition(int index) override;
    const std::vector<engine::Vector3>& FullPath() const override { return _targetPositions; }
    int GetNearestPoint(engine::Vector3 position) override;
    bool IsCompleted(int currentIndex) override;
    engine::Vector3 GetNormal(int index) const;
    // A route needs at least one point.
    bool IsValid() const override { return !_targetPositions.empty(); }

    std::vector<engine::Vector3> _targetPositions;
};

struct CurveUtility {
    // m = n x round-half-even(max(s, 1)) samples at evenly spaced parameters from 0 to 1 of the
    // Bezier curve whose control polygon is `points` (de Casteljau). Work grows with m x n^2.
    static std::vector<engine::Vector3> MakeSmoothCurve(const std::vector<engine::Vector3>& points,
                                                        float smoothness);
};

class SmoothPathRouter : public engine::Behaviour, public ISmoothPathProvider {
  public:
    SS_CLASS(SmoothPathRouter, engine::Behaviour)
    SS_FIELDS(_provider, _smoothness, _segmentDistance, _parsedPoints)

    bool IsSmoothed() const { return !_parsedPoints.empty(); }
    void SmoothPath() override;

    engine::Vector3 StartPosition() const override;
    std::optional<engine::Vector3> GetTargetPosition(int index) override;
    const std::vector<engine::Vector3>& FullPath() const override;
    int GetNearestPoint(engine::Vector3 position) override;
    bool IsCompleted(int currentIndex) override;
    const std::vector<engine::Vector3>& SmoothedPoints() const { return _parsedPoints; }

    // Why this route cannot be used (empty when it can): a missing inner route or one without
    // points, or values that would make smoothing run for minutes or not at all.
    std::string Problem() const;
    // The part of Problem that would stall the game or leave the route unusable for good
    // (`_smoothness`, `_segmentDistance`); empty when there is none. Checked on level templates.
    std::string StallProblem() const;

    // Smoothing costs about points³ × smoothness operations: this keeps the first glide quick.
    static constexpr float kMaxSmoothness = 10;
    static constexpr double kMaxSmoothingCost = 5e8;
    // The most points a route of this smoothness may be cut into.
    static size_t MaxRoutePoints(float smoothness);

    engine::Ref<IPathProvider> _provider;
    float _smoothness = 1;
    float _segmentDistance = 0.1f;
    std::vector<engine::Vector3> _parsedPoints;  // saved with the level: loaded ready-made

  protected:
    void WhenCreated() override;

  private:
    bool EnsureSmoothed();
    const std::vector<engine::Vector3>* _parsedPoints2 = nullptr;
    bool _reported = false;
};

}  // namespace game
