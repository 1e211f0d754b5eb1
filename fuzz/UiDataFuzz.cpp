// Feeds arbitrary bytes to the interface and animation data readers: animation clips and curves
// from JSON, texts (any bytes as UTF-8) through the layout with the bundled font, and font files.
// Every input must end in a value or an AssetError / runtime_error, never a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Font* font = [] {
        RegisterCoreTypes();
        RegisterUiTypes();
        RegisterAnimTypes();
        Engine::Instance().Initialize({});
        Resources::SetRoots({"assets/Resources"});
        return Font::Default();
    }();
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 3;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (mode == 0) {
        Json j = Json::parse(text, nullptr, false);
        if (j.is_discarded()) return 0;
        LoadContext ctx;
        ctx.file = "fuzz.json";
        try {
            AnimationClip clip;
            ReadFields(clip, j, ctx);
            clip.OnLoaded();
            for (const ClipCurve& c : clip.Curves()) (void)c.curve.Evaluate(0.5f);
            AnimationCurve curve;
            ReadValue(curve, j, ctx);
            (void)curve.Evaluate(0.25f);
        } catch (const AssetError&) {
        }
    } else if (mode == 1) {
        if (!font) return 0;
        TextSettings st;
        st.font = font;
        st.pixelSize = 8 + (size % 40);
        st.size = {static_cast<float>(size % 500), 300};
        st.wrap = (size & 1) != 0;
        TextLayoutResult out;
        LayoutText(text, st, out);
    } else {
        try {
            auto f = Font::FromMemory(std::vector<uint8_t>(text.begin(), text.end()), "fuzz.ttf");
            (void)f->GetGlyph('A', 16);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
