// Levels that would stall or block the game, met by the real executable: the validator rejects
// each naming level, object and field, and a headless run of it ends with the error (exit 1)
// instead of hanging or playing on to a timeout. The runs are capped by `timeout`, so a hang
// fails the test by its status, not by a measured time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/Exec.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kBeach2 = 9;  // the level the cases break (its index for --level)
const char* const kPrefab = "assets/Resources/Levels/Campaign/Prefabs/Beach-2.json";

using sstest::Exec;
using sstest::ExecResult;

// Calls `f` on every object of the prefab tree whose name is `name`.
void EachNamed(json& o, const std::string& name, const std::function<void(json&)>& f) {
    if (o.is_object()) {
        if (o.value("name", "") == name) f(o);
        if (o.contains("children"))
            for (json& c : o["children"]) EachNamed(c, name, f);
    }
}

// One broken object of the level's prefab: a route field set on every object named `object`, or
// `value` more copies of the first child of the first object named so.
struct Case {
    const char* name;
    const char* object;
    const char* field;  // the SmoothPathRouter field set to `value`; null: copies are added
    double value;
    std::vector<const char*> expected;  // in the validator's line of the level
    const char* botSays = "level 'Beach-2' is not built";
    const char* logSays = "";  // anywhere in the validator's output
};

void Break(json& prefab, const Case& c) {
    bool done = false;
    EachNamed(prefab["$prefab"], c.object, [&](json& o) {
        if (c.field) {
            for (json& comp : o["components"])
                if (comp["$type"] == "SmoothPathRouter") comp[c.field] = c.value;
            return;
        }
        if (done) return;
        done = true;
        json& children = o["children"];
        const json one = children[0];
        for (int i = 0; i < static_cast<int>(c.value); ++i) children.push_back(one);
    });
}

const Case kCases[] = {
    {"smoothness_1e9", "Path2", "_smoothness", 1e9, {"Path2 SmoothPathRouter", "_smoothness is 1000000000"}},
    {"smoothness_1e20", "Path2", "_smoothness", 1e20, {"Path2 SmoothPathRouter", "_smoothness is 1e+20"}},
    {"segment_distance_0_001",
     "Path2",
     "_segmentDistance",
     0.001,
     {"Path2 SmoothPathRouter", "_segmentDistance 0.001", "at most 793"}},
    {"segment_distance_0",
     "Path2",
     "_segmentDistance",
     0,
     {"Path2 SmoothPathRouter", "_segmentDistance must be above 0"}},
    {"props_200000",
     "SmallPoints",
     nullptr,
     200000,
     {"does not load"},
     "main level 7 ('Levels/Campaign/Beach-2') did not load",
     "describes more than 20000 objects"},
    {"props_5000", "SmallPoints", nullptr, 5000, {"props and spawn points; at most 1000"}},
    {"enemies_2000", "Enemies", nullptr, 2000, {"enemies; at most 200"}},
};

class BadLevelTest : public ::testing::TestWithParam<Case> {};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(BadLevelTest, ValidatorRejectsItAndAHeadlessRunEndsWithTheError) {
    const Case& c = GetParam();
    const fs::path root = fs::temp_directory_path() / (std::string("ss-bad-level-") + c.name);
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(SS_ASSETS_DIR, root / "assets", fs::copy_options::recursive);
    json prefab;
    std::ifstream(root / kPrefab) >> prefab;
    Break(prefab, c);
    std::ofstream(root / kPrefab, std::ios::trunc) << prefab.dump();

    const std::string exe = "timeout 120 " + std::string(SS_BUILD_DIR) + "/app/suction-strike --assets " +
                            (root / "assets").string() + " --log-level error ";
    {
        const ExecResult r = Exec(exe + "--validate-levels --data-dir " + (root / "v").string());
        EXPECT_EQ(r.status, 1) << r.out;
        const std::string head = "level " + std::to_string(kBeach2) + " (";
        const size_t at = r.out.find(head);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        for (const char* e : c.expected) EXPECT_NE(line.find(e), std::string::npos) << e << "\n" << line;
        EXPECT_NE(r.out.find("level 8 (Rooftop-2): ok"), std::string::npos) << "the others still pass";
        EXPECT_NE(r.out.find(c.logSays), std::string::npos) << r.out;
    }
    {
        const ExecResult r = Exec(exe + "--headless --bot --level " + std::to_string(kBeach2) +
                                  " --data-dir " + (root / "b").string());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.botSays), std::string::npos) << r.out;
    }
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadLevelTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
