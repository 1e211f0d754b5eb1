// Interface and tween costs per frame, each beside a baseline measured in the same run:
//   tweens        1,000 running position tweens advanced one frame  vs  the same lerps written by hand
//   ui            layout + draw submission of 500 elements (images and labels)  vs  submitting the
//                 same number of vertices ready-made
//   text          laying out 2,000 glyphs that changed this frame  vs  redrawing them from the cache
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Tween.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// The engine for the span of one benchmark, with an empty scene and a 1080 by 1920 screen. It is
// built before the timed loop and torn down after it, so neither is measured. The UI batch is
// reached through a static accessor, so it is emptied at the end to leave no vertices for the next
// benchmark.
struct World {
    World() {
        RegisterCoreTypes();
        RegisterRenderTypes();
        RegisterUiTypes();
        RegisterAnimTypes();
        EngineOptions o;
        Engine::Instance().Initialize(o);
        Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
        SceneLoader::CreateScene("Bench");
        Screen::SetSize(1080, 1920);
    }
    ~World() {
        Engine::Instance().Shutdown();
        UiBatch::Current().Clear();
    }
};

Canvas* MakeCanvas() {
    SceneObject* go = SceneObject::Create("Canvas");
    go->AddComponent<UiRect>();
    go->AddComponent<CanvasScaling>();
    return go->AddComponent<Canvas>();
}

void BM_Tweens1000(benchmark::State& state) {
    World w;
    std::vector<Transform*> ts;
    for (int i = 0; i < 1000; ++i) ts.push_back(SceneObject::Create("T")->GetTransform());
    // At 1/60 s a step, one pass of 1e6 seconds takes about 60 million steps, so in a run shorter
    // than that no tween reaches its end and the loop handling stays out of the figure.
    for (Transform* t : ts) Tween::Move(t, {10, 5, 1}, 1e6f).SetEase(Ease::InOutSine).SetLoops(-1);
    for (auto _ : state) Tween::Step(TweenUpdate::Normal, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Tweens1000);

void BM_Tweens1000_HandWritten(benchmark::State& state) {
    World w;
    std::vector<Transform*> ts;
    for (int i = 0; i < 1000; ++i) ts.push_back(SceneObject::Create("T")->GetTransform());
    float elapsed = 0;
    for (auto _ : state) {
        elapsed += 1.0f / 60.0f;
        // The ease is evaluated once a frame and shared by the 1,000 transforms, which leaves
        // little more than the lerp and the position write per object.
        float k = EvaluateEase(Ease::InOutSine, elapsed / 1e6f);
        for (Transform* t : ts) t->SetPosition(Vector3(0) + (Vector3(10, 5, 1) - Vector3(0)) * k);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Tweens1000_HandWritten);

// Lays out 10 columns by 50 rows: element 37 is in column 7 and row 3, at x = -500 + 700 = 200 and
// y = -900 + 108 = -792. Out of every five elements one is a label, one a filled image and three
// are plain images, which makes 100, 100 and 300.
void Build500(Canvas* canvas) {
    for (int i = 0; i < 500; ++i) {
        SceneObject* go = SceneObject::Create("E", canvas->GetTransform());
        auto* rt = go->AddComponent<UiRect>();
        rt->SetSizeDelta({90, 40});
        rt->SetAnchoredPosition(
            {-500.0f + static_cast<float>(i % 10) * 100.0f, -900.0f + static_cast<float>(i / 10) * 36.0f});
        if (i % 5 == 0) {
            go->AddComponent<Text>()->SetText("Item " + std::to_string(i));
        } else {
            auto* img = go->AddComponent<Image>();
            if (i % 5 == 1) {
                img->SetType(Image::Type::Filled);
                img->SetFillAmount(0.6f);
            }
        }
    }
}

void BM_Ui500_LayoutAndSubmit(benchmark::State& state) {
    World w;
    Build500(MakeCanvas());
    for (auto _ : state) {
        UiSystem::Instance().LayoutAll();
        UiSystem::Instance().Draw();
        // Without the clear, the vertices of earlier iterations would pile up in the batch and the
        // cost would depend on the iteration count.
        UiBatch::Current().Clear();
    }
    state.counters["vertices"] = static_cast<double>(UiSystem::Instance().LastVertexCount());
}
BENCHMARK(BM_Ui500_LayoutAndSubmit);

void BM_Ui500_ReadyMadeVertices(benchmark::State& state) {
    World w;
    Build500(MakeCanvas());
    UiSystem::Instance().LayoutAll();
    UiSystem::Instance().Draw();
    // A copy, because the batch is cleared next and then refilled from these same vertices in the
    // loop.
    std::vector<UiVertex> verts = UiBatch::Current().Vertices();
    UiBatch::Current().Clear();
    for (auto _ : state) {
        // Six vertices are one quad as two triangles, so the baseline makes one submit call per
        // quad.
        for (size_t i = 0; i < verts.size(); i += 6) RenderSettings::SubmitUi(&verts[i], 6, nullptr, nullptr);
        UiBatch::Current().Clear();
    }
    state.counters["vertices"] = static_cast<double>(verts.size());
}
BENCHMARK(BM_Ui500_ReadyMadeVertices);

void TextBench(benchmark::State& state, bool changeEachFrame) {
    World w;
    Canvas* canvas = MakeCanvas();
    SceneObject* go = SceneObject::Create("Label", canvas->GetTransform());
    auto* rt = go->AddComponent<UiRect>();
    rt->SetSizeDelta({1040, 1880});
    auto* text = go->AddComponent<Text>();
    text->SetFontSize(26);
    // 2,000 visible glyphs, Latin, digits and Cyrillic (spaces draw nothing and are not counted).
    std::string base;
    int glyphs = 0;
    const char* words[] = {"Уровень", "пройден", "1234", "abc", "Knocked", "out!"};
    for (int i = 0; glyphs < 2000; ++i) {
        std::u32string w = DecodeUtf8(words[i % 6]);
        // Lengths are counted in code points, since a Cyrillic letter takes two bytes in UTF-8.
        // One round of the six words is 32 glyphs, so 62 rounds give 1,984; the two Cyrillic words
        // then bring it to 1,998, "1234" would pass 2,000, and two x letters fill the rest.
        if (glyphs + static_cast<int>(w.size()) > 2000) {
            base += std::string(static_cast<size_t>(2000 - glyphs), 'x');
            break;
        }
        base += words[i % 6];
        base += ' ';
        glyphs += static_cast<int>(w.size());
    }
    text->SetText(base);
    // One draw before the timing, so that the cached case does not pay for the first layout inside
    // the loop.
    UiSystem::Instance().Draw();
    UiBatch::Current().Clear();
    int n = 0;
    for (auto _ : state) {
        if (changeEachFrame) {
            base[0] = static_cast<char>('A' + (n++ % 26));
            text->SetText(base);
        }
        UiSystem::Instance().Draw();
        UiBatch::Current().Clear();
    }
    // The count left by the last Draw, at six vertices a glyph.
    state.counters["glyphQuads"] = static_cast<double>(UiSystem::Instance().LastVertexCount() / 6);
}
void BM_Text2000_Changed(benchmark::State& s) {
    TextBench(s, true);
}
void BM_Text2000_Cached(benchmark::State& s) {
    TextBench(s, false);
}
BENCHMARK(BM_Text2000_Changed);
BENCHMARK(BM_Text2000_Cached);

}  // namespace

BENCHMARK_MAIN();
