// Broken configuration files met by the real executable: a start-up error that names the file and
// the field, exit status 1, never an abort; the validator reports the same and fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Exec.h"

namespace {

namespace fs = std::filesystem;

using sstest::Exec;
using sstest::ExecResult;

// Each case spoils one shipped asset in a private copy of the assets folder and runs the built
// game on that copy twice, once playing headless and once as the validator. The table pairs a
// function that turns the shipped text into broken text with the fragments that both outputs must
// contain. The test reads the shipped file, applies the function, writes or removes the file, then
// checks the status and output of each run. The copy is deleted at the end.
std::string ReadFile(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed when the statement ends, before the game
// is started to read the file.
void WriteFile(const fs::path& f, const std::string& text) {
    std::ofstream(f, std::ios::binary | std::ios::trunc) << text;
}

struct Case {
    // Serves as test name, folder name and trace label, so it must be unique in the table.
    const char* name;
    const char* file;  // under Resources/, without .json
    // The broken content, made from the shipped one (empty result: the file is removed).
    std::string (*make)(const std::string& shipped);
    std::vector<const char*> expected;  // all must appear in the output
};

// Changes the first match only and returns the text as it was when there is none. With a minus
// added after a key, a number 5 behind that key would read -5.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// The blank-file case returns one space, because an empty string would remove the file instead.
const Case kCases[] = {
    {"empty",
     "Configs/LevelsConfig",
     [](const std::string&) { return std::string(" "); },
     {"Configs/LevelsConfig", "LevelsConfig.json", "invalid JSON"}},
    {"truncated",
     "Configs/AIConfig",
     [](const std::string& s) { return s.substr(0, s.size() / 2); },
     {"Configs/AIConfig", "AIConfig.json", "invalid JSON"}},
    {"garbage",
     "Configs/PropsConfig",
     [](const std::string&) { return std::string("\x7f\x01garbage{{{"); },
     {"Configs/PropsConfig", "PropsConfig.json", "invalid JSON"}},
    {"wrong type",
     "Configs/LevelsConfig",
     [](const std::string& s) { return Replace(s, "\"LevelsConfig\"", "\"AIConfig\""); },
     {"Configs/LevelsConfig holds a AIConfig, not a LevelsConfig"}},
    {"negative",
     "Configs/AIConfig",
     [](const std::string& s) { return Replace(s, "\"_corpseTime\": ", "\"_corpseTime\": -"); },
     {"AIConfig.json", "/_corpseTime", "must not be negative"}},
    {"text for a number",
     "Configs/AIConfig",
     [](const std::string& s) {
         // The shipped number becomes the value of a new key x, so the text stays valid JSON and
         // only the type of the field is wrong.
         return Replace(s, "\"_distanceToAttack\": ", "\"_distanceToAttack\": \"far\", \"x\": ");
     },
     {"AIConfig.json", "/_distanceToAttack", "expected a number"}},
    {"nested too deep",
     "Configs/WeaponConfig",
     [](const std::string&) {
         // The 5000 opening and closing brackets balance, so the text is well-formed and depth is
         // what must be reported.
         return "{\"$type\": \"WeaponConfig\", \"MaxItemsCount\": " + std::string(5000, '[') +
                std::string(5000, ']') + "}";
     },
     {"WeaponConfig.json", "nested deeper"}},
    // Counts and sizes beyond their bounds, in configurations and in what they name.
    {"huge magazine",
     "Configs/WeaponConfig",
     [](const std::string& s) {
         // The largest signed 32-bit integer still fits an int, so the bounds have to reject it,
         // not the number conversion.
         return Replace(s, "\"MaxItemsCount\": 10", "\"MaxItemsCount\": 2147483647");
     },
     {"WeaponConfig.json", "/MaxItemsCount", "between 1 and 1000, got 2147483647"}},
    {"terms link not a web address",
     "Configs/TermsConfig",
     [](const std::string& s) {
         return Replace(s, "\"https://suction-strike.example/terms\"", "\"file:///etc/passwd\"");
     },
     {"TermsConfig.json", "/Url", "http or https address", "file:///etc/passwd"}},
    {"negative shot power",
     "Configs/WeaponConfig",
     [](const std::string& s) { return Replace(s, "\"ShotPower\": 30", "\"ShotPower\": -30"); },
     {"WeaponConfig.json", "/ShotPower", "got -30"}},
    {"negative input value",
     "Configs/InputConfig",
     [](const std::string& s) { return Replace(s, "\"HoldThreshold\": 0.15", "\"HoldThreshold\": -0.15"); },
     {"InputConfig.json", "/HoldThreshold", "got -0.15"}},
    {"huge input value",
     "Configs/InputConfig",
     [](const std::string& s) { return Replace(s, "\"CameraSmoothing\": 10", "\"CameraSmoothing\": 1e30"); },
     {"InputConfig.json", "/CameraSmoothing", "between 0 and 1000"}},
    {"negative suction delay",
     "Prefabs/Props/Crate",
     [](const std::string& s) { return Replace(s, "\"_suctionDelay\": ", "\"_suctionDelay\": -"); },
     {"Crate.json", "_suctionDelay", "between 0 and 60", "Configs/PropsConfig"}},
    {"missing",
     "Configs/PropsConfig",
     [](const std::string&) { return std::string(); },
     {"Configs/PropsConfig: no such file", "Имя конфига game::PropsConfig занято не конфигом!"}},
};

// GoogleTest finds this through the namespace of Case, so the two must stay together; without it a
// failing parameter is printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name << " " << c.file;
}

class BadConfigTest : public ::testing::TestWithParam<Case> {};

TEST_P(BadConfigTest, StartUpAndValidatorFailNamingFileAndField) {
    const Case& c = GetParam();
    std::string tag = c.name;
    // The path goes into the command line unquoted, where a space would split it: "wrong type"
    // gives the folder ending in wrong-type.
    for (char& ch : tag)
        if (ch == ' ') ch = '-';
    const fs::path root = fs::temp_directory_path() / ("ss-bad-config-" + tag);
    // Leftovers of an interrupted run would make the copy below fail on files that already exist.
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(SS_ASSETS_DIR, root / "assets", fs::copy_options::recursive);
    const fs::path file = root / "assets/Resources" / (std::string(c.file) + ".json");
    const std::string broken = c.make(ReadFile(file));
    if (broken.empty())
        fs::remove(file);
    else
        WriteFile(file, broken);

    const std::string exe = std::string(SS_BUILD_DIR) + "/app/suction-strike --assets " +
                            (root / "assets").string() + " --data-dir " + (root / "data").string() +
                            " --log-level error ";
    for (const char* mode : {"--headless --bot --frames 600", "--validate-levels"}) {
        SCOPED_TRACE(std::string(c.name) + " " + mode);
        const ExecResult r = Exec(exe + mode);
        EXPECT_EQ(r.status, 1) << r.out;
        // Fragments are looked up one by one, so their order in the output does not matter.
        for (const char* e : c.expected) EXPECT_NE(r.out.find(e), std::string::npos) << e << "\n" << r.out;
    }
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadConfigTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // the dash used for the folder would not do.
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

}  // namespace
