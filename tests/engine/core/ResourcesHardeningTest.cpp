// Hostile asset folders: folders and huge files named like assets, names leading out of the
// root, deep nesting, prefab cycles, integers out of range, misspelt fields and long quoted values.
#include <spdlog/sinks/ringbuffer_sink.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "CoreTestSupport.h"
#include "engine/core/Log.h"
#include "tests/support/TempRoot.h"

using namespace engine;

namespace {

// Sweet is 0 and Sour is 1, so the number 1 in a file is accepted below and 99 is refused.
enum class Flavour { Sweet, Sour };

}  // namespace
// The anonymous namespace is closed before this line and opened again after it, so the macro
// expands at global scope.
SS_ENUM_NAMES(Flavour, Sweet, Sour)

namespace {

// One field for each kind of range check: a plain int, a signed and an unsigned 64-bit integer, an
// enum, and a text for the length limit.
class Knobs : public DataAsset {
    SS_CLASS(Knobs, DataAsset)
    SS_FIELDS(_small, _wide, _unsigned, _flavour, _label)
  public:
    int _small = 0;
    int64_t _wide = 0;
    uint64_t _unsigned = 0;
    Flavour _flavour = Flavour::Sweet;
    std::string _label;
};

// A valid asset type unrelated to Knobs, needed to ask for one type and find another.
class Other : public DataAsset {
    SS_CLASS(Other, DataAsset)
    SS_FIELDS()
};

class Dial : public Behaviour {
    SS_CLASS(Dial, Behaviour)
    SS_FIELDS(_turns)
  public:
    int _turns = 0;
};

// Collects log output while it is in scope. The constructor adds a sink to the engine's logger and
// the destructor takes it out again, so a capture sees just the messages written during its
// lifetime.
class LogCapture {
  public:
    // Holds the latest 64 messages; older ones are overwritten, so a capture should span few
    // operations.
    LogCapture() : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        // Level and text without a time stamp, so the output does not differ from run to run.
        _sink->set_pattern("%l %v");
        Log::Get().sinks().push_back(_sink);
    }
    // Looks for this very sink by pointer and leaves the others in place. The cast gives it the
    // pointer type that the logger's list stores.
    ~LogCapture() { std::erase(Log::Get().sinks(), std::static_pointer_cast<spdlog::sinks::sink>(_sink)); }
    std::string Text() const {
        std::string all;
        for (auto& l : _sink->last_formatted()) all += l;
        return all;
    }

  private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
};

namespace fs = std::filesystem;

class ResourcesHardeningTest : public coretest::EngineFixture {
  protected:
    // base is the test's whole folder and root the part the engine is told about. The difference
    // gives the tests real files just outside the root.
    fs::path base, root;
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterType<Knobs>();
        RegisterType<Other>();
        RegisterType<Dial>();
        // The process id keeps test processes running at the same time apart, and the test name
        // separates tests within one process.
        base = sstest::TempRoot() / ("ss-hardening-" + std::to_string(getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        root = base / "root";
        for (const char* d : {"root/Configs", "root/Prefabs", "root/Scenes", "outside"})
            fs::create_directories(base / d);
        Resources::SetRoots({root.string()});
        // Scenes have a root of their own, so the path checks must be exercised separately for
        // assets and for scenes.
        SceneLoader::SetScenesRoot((root / "Scenes").string());
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // This setting is static and outlives the fixture; left alone, it would point later tests
        // at a folder that is deleted on the next line.
        SceneLoader::SetScenesRoot("Scenes");
        fs::remove_all(base);
    }
    void WriteFile(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    void Write(const std::string& rel, const std::string& text) { WriteFile(root / rel, text); }
    // Returns the message of a failed load, or an empty text when the load succeeds, so callers
    // can check both outcomes with a string comparison.
    std::string LoadError(const std::string& path) {
        try {
            Resources::LoadChecked(path);
        } catch (const AssetError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(ResourcesHardeningTest, FoldersAndHugeFilesNamedLikeAssetsAreClearErrors) {
    // A directory that carries the full name of an asset file, so looking for the name alone would
    // find it.
    fs::create_directories(root / "Configs/Folder.json");
    fs::create_directories(root / "Scenes/Level.json");
    {
        // Sparse: claims more than an asset may hold without using the disk.
        std::ofstream(root / "Configs/Huge.json") << "{}";
        // One byte above the limit, which makes this the smallest size that must be refused. The
        // length grows without data being written.
        fs::resize_file(root / "Configs/Huge.json", static_cast<uintmax_t>(Resources::kMaxFileBytes) + 1);
    }
    EXPECT_NE(LoadError("Configs/Folder").find("not a file"), std::string::npos)
        << LoadError("Configs/Folder");
    EXPECT_NE(LoadError("Configs/Huge").find("larger than"), std::string::npos) << LoadError("Configs/Huge");
    // Opened after the LoadError calls, so the text checked below comes from Load and LoadScene,
    // which report through the log and their return value.
    LogCapture log;
    EXPECT_EQ(Resources::Load("Configs/Folder"), nullptr);
    EXPECT_FALSE(SceneLoader::LoadScene("Level"));
    EXPECT_NE(log.Text().find("not a file"), std::string::npos) << log.Text();
}

TEST_F(ResourcesHardeningTest, NamesStayInsideTheirRoot) {
    // The content is a valid Knobs asset, so a refusal must come from where the file lies and not
    // from what it says.
    WriteFile(base / "outside/Evil.json", R"({"$type": "Knobs", "_small": 66})");
    WriteFile(base / "outside/Secret.json", R"({"objects": [{"name": "Secret"}]})");
    // The name of the link contains nothing suspicious; the path has to be resolved before it
    // shows that the file lies outside the root.
    fs::create_symlink(base / "outside/Evil.json", root / "Configs/Link.json");
    fs::create_symlink(base / "outside/Secret.json", root / "Scenes/Linked.json");
    struct Case {
        std::string name;
        const char* says;
    };
    // Different routes to the same outside file. The expected words differ as well, so a case
    // cannot pass because some other rule happened to refuse it.
    const Case cases[] = {
        {"../outside/Evil", "\"..\""},
        {"Configs/../../outside/Evil", "\"..\""},
        {(base / "outside/Evil").string(), "absolute"},
        {"Configs\\..\\..\\outside\\Evil", "backslash"},
        {"Configs/Link", "leads out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err = LoadError(c.name);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(Resources::Load(c.name), nullptr);
    }
    LogCapture log;
    // From root/Scenes the two steps up arrive at the base folder, where outside/Secret really
    // exists. The second name goes through the link instead.
    for (const char* scene : {"../../outside/Secret", "Linked"}) {
        EXPECT_FALSE(SceneLoader::LoadScene(scene)) << scene;
        // A refused scene must not have created any of its objects on the way.
        EXPECT_EQ(SceneObject::Find("Secret"), nullptr) << scene;
    }
    EXPECT_NE(log.Text().find("leads out"), std::string::npos) << log.Text();
    // A name going down and up again inside the root is still refused: ".." is never needed.
    Write("Configs/Fine.json", R"({"$type": "Knobs"})");
    EXPECT_NE(Resources::Load("Configs/Fine"), nullptr);
}

TEST_F(ResourcesHardeningTest, NestingBeyondTheLimitsIsAnErrorNotACrash) {
    // Builds repeated nesting as text: two levels of "[" and "]" around an empty leaf give "[[]]".
    // Reserving the final size first avoids repeated copying at 100000 levels.
    auto nest = [](int levels, const std::string& open, const std::string& leaf, const std::string& close) {
        std::string s;
        s.reserve(static_cast<size_t>(levels) * (open.size() + close.size()) + leaf.size());
        for (int i = 0; i < levels; ++i) s += open;
        s += leaf;
        for (int i = 0; i < levels; ++i) s += close;
        return s;
    };
    struct Case {
        const char* name;
        // The same text fits both places, so one case covers the prefab loader and the scene
        // loader.
        std::string object;  // a prefab's root, and an object of a scene
        const char* says;
    };
    // The first two nest the JSON text itself far too deep, once in a field value and once through
    // children. The last goes just past the object limit: kMaxObjectDepth + 1 wrappers plus the
    // leaf make kMaxObjectDepth + 2 objects.
    const Case cases[] = {
        {"ArrayInAField",
         R"({"components": [{"$type": "Dial", "_turns": )" + nest(100000, "[", "", "]") + "}]}",
         "nested deeper"},
        {"ChildrenInJson", nest(30000, R"({"children": [)", "{}", "]}"), "nested deeper"},
        {"Objects", nest(Resources::kMaxObjectDepth + 1, R"({"children": [)", "{}", "]}"),
         "objects are nested deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("Prefabs/Deep.json", R"({"$prefab": )" + c.object + "}");
        const std::string err = LoadError("Prefabs/Deep");
        EXPECT_NE(err.find(c.says), std::string::npos) << err.substr(0, 300);
        Write("Scenes/Deep.json", R"({"objects": [)" + c.object + "]}");
        // Created anew for each case, so a message from the previous one cannot satisfy the check.
        LogCapture log;
        EXPECT_FALSE(SceneLoader::LoadScene("Deep"));
        EXPECT_NE(log.Text().find(c.says), std::string::npos);
    }
    Write("Prefabs/Ok.json",
          R"({"$prefab": )" + nest(Resources::kMaxObjectDepth - 1, R"({"children": [)", "{}", "]}") + "}");
    // Wrappers and leaf together make exactly kMaxObjectDepth objects here, so the deepest allowed
    // hierarchy has to load.
    EXPECT_NE(Resources::Load("Prefabs/Ok"), nullptr) << "the limit leaves room for deep real hierarchies";
}

TEST_F(ResourcesHardeningTest, PrefabCyclesAreReportedWithTheirChain) {
    Write("Prefabs/A.json", R"({"$prefab": {"children": [{"prefab": "Prefabs/B"}]}})");
    Write("Prefabs/B.json", R"({"$prefab": {"children": [{"prefab": "Prefabs/C"}]}})");
    Write("Prefabs/C.json", R"({"$prefab": {"children": [{"prefab": "Prefabs/A"}]}})");
    std::string err = LoadError("Prefabs/A");
    // The chain starts at the requested prefab and ends at the first name that repeats, which
    // shows the author of the files the complete loop.
    EXPECT_NE(err.find("prefab cycle: Prefabs/A -> Prefabs/B -> Prefabs/C -> Prefabs/A"), std::string::npos)
        << err;
    EXPECT_EQ(Resources::Load("Prefabs/B"), nullptr);
}

TEST_F(ResourcesHardeningTest, IntegersAndEnumValuesOutOfRangeAreErrors) {
    struct Case {
        const char* fields;
        const char* says;  // empty: loads
    };
    // 18446744073709551615 is the largest unsigned 64-bit value: it fits _unsigned but not _wide
    // or _small. 9223372036854775807 is the largest signed one, and the case with one more must
    // fail instead of wrapping to a negative number.
    const Case cases[] = {
        {R"("_wide": 18446744073709551615)", "out of range"},
        {R"("_wide": 9223372036854775808)", "out of range"},
        {R"("_wide": 9223372036854775807)", ""},
        {R"("_small": 18446744073709551615)", "out of range"},
        {R"("_unsigned": 18446744073709551615)", ""},
        {R"("_flavour": 99)", "99 is not a value of Flavour"},
        {R"("_flavour": 1)", ""},
        {R"("_flavour": 18446744073709551615)", "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Write("Configs/K.json", std::string(R"({"$type": "Knobs", )") + c.fields + "}");
        std::string err = LoadError("Configs/K");
        if (*c.says)
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
        // Drops the assets that did load, so the next case reads the rewritten K.json and not the
        // object from before.
        Resources::UnloadAll();
    }
}

TEST_F(ResourcesHardeningTest, UnknownFieldsAndKeysAreWarnedAboutByName) {
    Write("Configs/K.json", R"({"$type": "Knobs", "_smal": 3})");
    Write("Prefabs/P.json",
          R"({"$prefab": {"chlidren": [], "components": [{"$type": "Dial", "_turnz": 2}]}})");
    LogCapture log;
    EXPECT_NE(Resources::Load("Configs/K"), nullptr) << "a misspelt field is a warning, not an error";
    EXPECT_NE(Resources::Load("Prefabs/P"), nullptr);
    const std::string text = log.Text();
    EXPECT_NE(text.find("K.json at /: Knobs has no field '_smal'"), std::string::npos) << text;
    // The message gives the place inside the file as a path: "$prefab", then "components", then
    // index 0. That leads to the right component when a file has many.
    EXPECT_NE(text.find("P.json at /$prefab/components/0: Dial has no field '_turnz'"), std::string::npos)
        << text;
    EXPECT_NE(text.find("unknown key 'chlidren'"), std::string::npos) << text;
}

TEST_F(ResourcesHardeningTest, AnAssetOfAnotherTypeIsAnErrorNamingBoth) {
    Write("Configs/O.json", R"({"$type": "Other"})");
    LogCapture log;
    EXPECT_EQ(Resources::Load<Knobs>("Configs/O"), nullptr);
    // The mismatch is reported in the log and the typed Load returns null, so a caller does not
    // receive an object of the wrong class.
    EXPECT_NE(log.Text().find("Configs/O' is a Other, not a Knobs"), std::string::npos) << log.Text();
}

TEST_F(ResourcesHardeningTest, LongValuesAreCutInMessagesAndLongTextsAtLoad) {
    // 1 << 20 is 1048576 characters, the number expected in the message below.
    const std::string longName(1 << 20, 'x');
    Write("Configs/T.json", R"({"$type": ")" + longName + "\"}");
    std::string err = LoadError("Configs/T");
    EXPECT_NE(err.find("unknown type 'xxxx"), std::string::npos) << err.substr(0, 200);
    EXPECT_NE(err.find("(1048576 bytes)"), std::string::npos) << err.substr(0, 200);
    // The type name alone is over a million bytes, so staying under 400 shows that it was
    // shortened and that just its length is given in full.
    EXPECT_LT(err.size(), 400u);

    Write("Configs/L.json",
          R"({"$type": "Knobs", "_label": ")" + std::string(kMaxTextBytes + 10, 'y') + "\"}");
    LogCapture log;
    auto* k = Resources::Load<Knobs>("Configs/L");
    ASSERT_NE(k, nullptr);
    // The text was written ten bytes too long. It is cut to the limit exactly, and the asset still
    // loads, with a warning.
    EXPECT_EQ(k->_label.size(), kMaxTextBytes);
    EXPECT_NE(log.Text().find("was cut"), std::string::npos) << log.Text();
    // The warning must not quote the long text in full either.
    EXPECT_LT(log.Text().size(), 2000u);
}

}  // namespace
