// Hostile interface input: a broken bundled font, texts of megabytes, absurd font sizes.
#include <spdlog/sinks/ringbuffer_sink.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "tests/support/TempRoot.h"

using namespace engine;

namespace {

// Installs itself as one more sink on the shared logger for as long as it lives, so a test sees
// just the lines logged after it was declared. The buffer holds 64 lines and drops the oldest, so
// a noisy test can lose lines before they are counted.
class LogCapture {
  public:
    LogCapture() : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        _sink->set_pattern("%l %v");
        Log::Get().sinks().push_back(_sink);
    }
    // The logger shares ownership of the sink, so it must be taken out here or it would go on
    // collecting during later tests. The cast gives std::erase the pointer type the list holds.
    ~LogCapture() { std::erase(Log::Get().sinks(), std::static_pointer_cast<spdlog::sinks::sink>(_sink)); }
    // Counts matching lines, not matches: a line that has the text twice adds one.
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& l : _sink->last_formatted()) n += l.find(what) != std::string::npos;
        return n;
    }

  private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
};

class TextHardeningTest : public uitest::UiFixture {};

// Every text asks for the font every frame: a broken one is read and reported once, and looked
// for again only when the resource folders change.
TEST_F(TextHardeningTest, ABrokenFontIsReadAndReportedOnce) {
    auto dir = sstest::TempRoot() / ("ss-font-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Fonts");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the folder becomes a root.
    std::ofstream(dir / "Fonts/DejaVuSans.ttf") << "not a font";
    Resources::SetRoots({dir.string()});
    LogCapture log;
    Canvas* canvas = MakeCanvas();
    for (int i = 0; i < 8; ++i)
        MakeRect(canvas, "Label", {400, 100})->GetSceneObject()->AddComponent<Text>()->SetText("hello");
    Frames(3);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Font::Default(), nullptr);
    EXPECT_EQ(log.Count("DejaVuSans"), 2) << "one failed load, one line saying texts are not drawn";

    // Also puts the real assets back for later tests before the temporary folder is deleted.
    Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
    EXPECT_NE(Font::Default(), nullptr) << "new folders are looked in again";
    std::filesystem::remove_all(dir);
}

TEST_F(TextHardeningTest, HugeTextsAndFontSizesAreClampedWithAWarning) {
    LogCapture log;
    Canvas* canvas = MakeCanvas();
    Text* text = MakeRect(canvas, "Label", {400, 100})->GetSceneObject()->AddComponent<Text>();
    std::string huge;
    for (int i = 0; i < 20000; ++i) huge += "\xD0\x96";  // a Cyrillic letter, two bytes
    text->SetText(huge);
    EXPECT_LE(text->GetText().size(), Text::kMaxTextBytes);
    // Every letter here takes two bytes, so an odd size would mean half a letter was left at the
    // end.
    EXPECT_EQ(text->GetText().size() % 2, 0u) << "cut between letters, not inside one";
    text->SetFontSize(INT_MAX);
    EXPECT_EQ(text->FontSize(), Text::kMaxFontSize);
    // One warning for the text and one for the font size, each naming the object.
    EXPECT_GE(log.Count("Text on 'Label'"), 2);
    Frames(1);
}

}  // namespace
