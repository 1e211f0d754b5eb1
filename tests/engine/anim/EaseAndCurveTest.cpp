// Easing curves and animation curves: exact ends, shapes, holds beyond the keys, smooth tangents
// that never overshoot, and the curve's JSON form.
#include <gtest/gtest.h>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Ease.h"

using namespace engine;

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutElastic); ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_EQ(EvaluateEase(e, 0.0f), 0.0f) << EnumName(e);
        EXPECT_EQ(EvaluateEase(e, 1.0f), 1.0f) << EnumName(e);
        EXPECT_EQ(EvaluateEase(e, -3.0f), 0.0f) << EnumName(e);
        EXPECT_EQ(EvaluateEase(e, 7.0f), 1.0f) << EnumName(e);
    }
}

TEST(Ease, ShapesOfTheCurves) {
    struct Case {
        Ease ease;
        float at, expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},       {Ease::InQuad, 0.5f, 0.25f},    {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f}, {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InSine, 0.5f, 0.29289f}, {Ease::OutSine, 0.5f, 0.70711f},
        {Ease::InOutSine, 0.5f, 0.5f},      {Ease::Unset, 0.5f, 0.75f},  // the default ease is out-quadratic
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateEase(c.ease, c.at), c.expected, 1e-4f) << EnumName(c.ease);
    // Back overshoots past the goal on the way out and dips below the start on the way in.
    float maxOut = 0, minIn = 0;
    for (int i = 1; i < 100; ++i) {
        maxOut = std::max(maxOut, EvaluateEase(Ease::OutBack, i / 100.0f));
        minIn = std::min(minIn, EvaluateEase(Ease::InBack, i / 100.0f));
    }
    EXPECT_GT(maxOut, 1.05f);
    EXPECT_LT(minIn, -0.05f);
    // Elastic rings around the goal.
    EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(AnimationCurve, HoldsTheEndValuesBeyondTheKeysAndInterpolatesBetween) {
    AnimationCurve linear = AnimationCurve::Linear(1, 10, 3, 30);
    EXPECT_FLOAT_EQ(linear.Evaluate(-5), 10);
    EXPECT_FLOAT_EQ(linear.Evaluate(1), 10);
    EXPECT_FLOAT_EQ(linear.Evaluate(2), 20);
    EXPECT_FLOAT_EQ(linear.Evaluate(3), 30);
    EXPECT_FLOAT_EQ(linear.Evaluate(100), 30);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
    AnimationCurve single({Keyframe(0.5f, 4)});
    EXPECT_FLOAT_EQ(single.Evaluate(0), 4);
    EXPECT_FLOAT_EQ(single.Evaluate(9), 4);
    // An infinite tangent is a step.
    AnimationCurve step({Keyframe(0, 0, 0, INFINITY), Keyframe(1, 1, INFINITY, 0)});
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 0);
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 1);
}

TEST(AnimationCurve, AutomaticTangentsNeverOvershoot) {
    // The flight scale curve: s held until the change point, then down to 0.
    const float s = 1.4f;
    AnimationCurve scale({{0.0f, s}, {0.7f, s}, {1.0f, 0.0f}});
    for (int i = 0; i <= 70; ++i)
        EXPECT_FLOAT_EQ(scale.Evaluate(i / 100.0f), s) << "between equal keys at " << i;
    for (int i = 70; i <= 100; ++i) {
        float v = scale.Evaluate(i / 100.0f);
        EXPECT_LE(v, s + 1e-6f);
        EXPECT_GE(v, -1e-6f);
    }
    EXPECT_FLOAT_EQ(scale.Evaluate(2.0f), 0.0f);
    // A peak stays the peak; a steep rise next to a flat run stays within its keys.
    AnimationCurve bumpy({{0, 0}, {0.1f, 10}, {1, 10.5f}, {2, 0}});
    for (int i = 0; i <= 200; ++i) {
        float t = i / 100.0f, v = bumpy.Evaluate(t);
        EXPECT_GE(v, -1e-4f) << t;
        EXPECT_LE(v, 10.5f + 1e-4f) << t;
        if (t >= 0.1f && t <= 1.0f) {
            EXPECT_GE(v, 10.0f - 1e-4f) << t;
        }
    }
}

TEST(AnimationCurve, ReadsItsJsonFormsAndNamesBadKeys) {
    LoadContext ctx;
    ctx.file = "Animations/Test.json";
    AnimationCurve c;
    ReadValue(
        c, Json::parse(R"([[0, 0], {"time": 1, "value": 2, "inTangent": 0, "outTangent": 0}, [2, 4, 1, 1]])"),
        ctx);
    ASSERT_EQ(c.Length(), 3);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 2);
    EXPECT_FLOAT_EQ(c[2].inTangent, 1);
    ReadValue(c, Json::parse(R"({"keys": [[0, 1], [1, 1]]})"), ctx);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1);
    // Written and read back it is the same curve.
    SaveContext sctx;
    AnimationCurve back;
    ReadValue(back, Json::parse(WriteValue(c, sctx).dump()), ctx);
    EXPECT_FLOAT_EQ(back.Evaluate(0.3f), c.Evaluate(0.3f));

    const char* bad[] = {R"([[1, 0], [0.5, 1]])", R"([[0]])", R"([{"time": 0}])", R"("curve")",
                         R"([[0, "x"]])"};
    for (const char* b : bad) {
        try {
            ReadValue(c, Json::parse(b), ctx);
            ADD_FAILURE() << "accepted " << b;
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find("Animations/Test.json"), std::string::npos) << e.what();
        }
    }
}
