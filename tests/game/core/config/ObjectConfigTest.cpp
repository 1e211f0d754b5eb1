// Configuration assets found by type: caching, wrong types, missing assets and the full list.
#include <gtest/gtest.h>

#include <algorithm>

#include "../GameCoreFixture.h"
#include "game/core/config/DataAssetSingleton.h"
#include "game/core/config/EmojyConfig.h"
#include "game/core/config/ObjectConfig.h"

using namespace game;

namespace game::testcfg {

// Requests configuration assets through small types made for the purpose, most with a different
// asset outcome: it loads, holds another type, does not parse or is absent. The fixture registers
// the loadable types on a fresh engine, and a test registers further ones when it needs them. A
// request goes from the class to a resource path, then to the loaded object, and comes back as a
// pointer, null or a ConfigError. Loaded assets are shared between requests, while the type
// registry outlives a single test, so the listing tests depend on which types are registered
// before them.
class TestSpeedConfig : public ObjectConfig<TestSpeedConfig> {
  public:
    SS_CLASS(TestSpeedConfig, ObjectConfig<TestSpeedConfig>)
    SS_FIELDS(_speed)
    static inline int loads = 0;
    // Counts loads over all instances, which lets the caching test tell one shared object from
    // repeated loading.
    void OnLoaded() override { ++loads; }
    // The default 0 differs from the 3.5 in the asset, so reading 3.5 proves the field was filled
    // from the file.
    float _speed = 0;
};

// Its default sensitivity of 1 differs from the asset's 2, so a freshly constructed object cannot
// pass for a loaded one.
class TestAimConfig : public ObjectConfig<TestAimConfig> {
  public:
    SS_CLASS(TestAimConfig, ObjectConfig<TestAimConfig>)
    SS_FIELDS(_sensitivity)
    float _sensitivity = 1;
};

// Its asset holds a TestSpeedConfig.
class TestRenamedConfig : public ObjectConfig<TestRenamedConfig> {
  public:
    SS_CLASS(TestRenamedConfig, ObjectConfig<TestRenamedConfig>)
    SS_FIELDS()
};

// A configuration on the plain base.
class TestPlainConfig : public ObjectConfigBase {
  public:
    SS_CLASS(TestPlainConfig, ObjectConfigBase)
    SS_FIELDS()
};

// Declares no fields itself; the load error expected below still names the field path
// /_sensitivity.
class TestBrokenConfig : public ObjectConfig<TestBrokenConfig> {
  public:
    SS_CLASS(TestBrokenConfig, ObjectConfig<TestBrokenConfig>)
    SS_FIELDS()
};

// Has no asset. Tests register it one by one, because once it is registered the plain
// GetAllConfigs throws.
class TestMissingConfig : public ObjectConfig<TestMissingConfig> {
  public:
    SS_CLASS(TestMissingConfig, ObjectConfig<TestMissingConfig>)
    SS_FIELDS()
};

// A data asset that is not an ObjectConfigBase, so a cast to a configuration fails on it.
class TestPlainAsset : public engine::DataAsset {
  public:
    SS_CLASS(TestPlainAsset, engine::DataAsset)
    SS_FIELDS(_value)
    int _value = 0;
};

// Found by its type name without the Configs/ folder; the asset's level 12 differs from the
// default 0.
class TestDataSingleton : public DataAssetSingleton<TestDataSingleton> {
  public:
    SS_CLASS(TestDataSingleton, DataAssetSingleton<TestDataSingleton>)
    SS_FIELDS(_level)
    int _level = 0;
};

class TestMissingSingleton : public DataAssetSingleton<TestMissingSingleton> {
  public:
    SS_CLASS(TestMissingSingleton, DataAssetSingleton<TestMissingSingleton>)
    SS_FIELDS()
};

}  // namespace game::testcfg

using namespace game::testcfg;

namespace {

class ObjectConfigTest : public gamecoretest::GameCoreFixture {
  protected:
    // The base SetUp comes first because it initializes the engine and sets the resource roots.
    void SetUp() override {
        GameCoreFixture::SetUp();
        // This type and the next are the two configurations GetAllConfigs is expected to return;
        // registering another here changes the sizes checked below.
        engine::RegisterType<TestSpeedConfig>();
        engine::RegisterType<TestAimConfig>();
        engine::RegisterType<TestPlainAsset>();
        engine::RegisterType<TestDataSingleton>();
    }
};

// Catches ConfigError and nothing else; an exception of another type escapes and fails the test.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ConfigError& e) {
        return e.what();
    }
    // Reached when f did not throw, so a comparison with a real message also fails if the request
    // succeeds by mistake.
    return "";
}

}  // namespace

TEST_F(ObjectConfigTest, SameAssetEveryTimeLoadedOnce) {
    // The counter is static and keeps loads made by earlier tests in the process, so it starts
    // from zero here.
    TestSpeedConfig::loads = 0;
    TestSpeedConfig* a = ObjectConfigBase::GetConfig<TestSpeedConfig>();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->_speed, 3.5f);
    EXPECT_EQ(TestSpeedConfig::Instance(), a);
    EXPECT_EQ(ObjectConfigBase::GetConfig(engine::ClassOf<TestSpeedConfig>()), a);
    EXPECT_EQ(ObjectConfigBase::GetConfig<TestSpeedConfig>(), a);
    // Four requests by three routes (template, Instance, class object) end in one load.
    EXPECT_EQ(TestSpeedConfig::loads, 1);
    // The path uses the bare class name, whereas the error messages carry the full name with its
    // namespaces.
    EXPECT_EQ(ObjectConfigBase::ResourcePath(engine::ClassOf<TestSpeedConfig>()), "Configs/TestSpeedConfig");
}

TEST_F(ObjectConfigTest, AssetOfAnotherConfigTypeGivesNone) {
    // "Configs/TestRenamedConfig" holds a TestSpeedConfig: the request finds a configuration,
    // just not one of the asked type.
    EXPECT_EQ(ObjectConfigBase::GetConfig<TestRenamedConfig>(), nullptr);
    // A wrong type gives null and no exception, so callers must check the pointer even when
    // nothing was thrown.
    EXPECT_EQ(TestRenamedConfig::Instance(), nullptr);
    // The request by class object hands back whatever configuration the asset holds, without
    // comparing it with the class asked for.
    ObjectConfigBase* raw = ObjectConfigBase::GetConfig(engine::ClassOf<TestRenamedConfig>());
    ASSERT_NE(dynamic_cast<TestSpeedConfig*>(raw), nullptr);
}

TEST_F(ObjectConfigTest, MissingBrokenOrNonConfigAssetsFailWithTheMessage) {
    struct Case {
        std::function<void()> request;
        std::string message;
    } cases[] = {
        {[] { ObjectConfigBase::GetConfig<TestMissingConfig>(); },
         "Имя конфига game::testcfg::TestMissingConfig занято не конфигом!"},
        {[] {
             TestPlainConfig* c = ObjectConfigBase::GetConfig<TestPlainConfig>();
             (void)c;
         },
         "Имя конфига game::testcfg::TestPlainConfig занято не конфигом!"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf(c.request), c.message);
}

// A file that is there but does not load is not a taken name: the error says where and why.
TEST_F(ObjectConfigTest, BrokenAssetFailsNamingFileAndField) {
    // Instance loads on demand, so a parse failure surfaces at the first request, as a
    // ConfigError.
    const std::string m = MessageOf([] { TestBrokenConfig::Instance(); });
    EXPECT_NE(m.find("Configs/TestBrokenConfig"), std::string::npos) << m;
    EXPECT_NE(m.find("TestBrokenConfig.json"), std::string::npos) << m;
    EXPECT_NE(m.find("/_sensitivity"), std::string::npos) << m;
    EXPECT_EQ(m.find("занято"), std::string::npos) << m;
}

TEST_F(ObjectConfigTest, MissingAssetIsRetriedLater) {
    EXPECT_THROW(TestMissingConfig::Instance(), ConfigError);
    auto* late = new TestMissingConfig();
    // Puts an object under the path that just failed. The next request finds it, which shows that
    // a failure is not remembered.
    engine::Resources::Add("Configs/TestMissingConfig", late);
    EXPECT_EQ(TestMissingConfig::Instance(), late);
}

TEST_F(ObjectConfigTest, UnloadedAssetIsLoadedAgain) {
    TestAimConfig* first = TestAimConfig::Instance();
    ASSERT_NE(first, nullptr);
    engine::Resources::UnloadAll();  // the asset is destroyed: the next request loads it again
    TestAimConfig* second = TestAimConfig::Instance();
    ASSERT_NE(second, nullptr);
    // The value 2 comes from the asset. The two pointers are not compared, since the first object
    // is gone and its address may be used again.
    EXPECT_FLOAT_EQ(second->_sensitivity, 2.0f);
}

TEST_F(ObjectConfigTest, AllConfigsInNameOrderAndFailOnAMissingOne) {
    // The order is by name: TestAimConfig comes first although the fixture registers
    // TestSpeedConfig before it.
    std::vector<ObjectConfigBase*> all = ObjectConfigBase::GetAllConfigs();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], TestAimConfig::Instance());
    EXPECT_EQ(all[1], TestSpeedConfig::Instance());
    engine::RegisterType<TestMissingConfig>();  // registered but without an asset in this run
    EXPECT_THROW(ObjectConfigBase::GetAllConfigs(), ConfigError);
}

TEST_F(ObjectConfigTest, AllConfigsWithAMissingOneListTheRestAndNameIt) {
    engine::RegisterType<TestMissingConfig>();
    std::vector<std::string> missing;
    // This overload collects the failure in the vector and goes on, where the one without an
    // argument throws.
    std::vector<ObjectConfigBase*> all = ObjectConfigBase::GetAllConfigs(missing);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], TestAimConfig::Instance());
    EXPECT_EQ(all[1], TestSpeedConfig::Instance());
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_NE(missing[0].find("TestMissingConfig"), std::string::npos) << missing[0];
}

TEST_F(ObjectConfigTest, DataAssetSingletonLoadsByBareTypeName) {
    TestDataSingleton* s = TestDataSingleton::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->_level, 12);
    EXPECT_TRUE(TestDataSingleton::InstanceExists());
    EXPECT_EQ(TestDataSingleton::Instance(), s);
    // Drops the published instance but not the asset, so the next Instance call gives the same
    // pointer again.
    s->Unregister();
    EXPECT_FALSE(TestDataSingleton::InstanceExists());
    EXPECT_EQ(TestDataSingleton::Instance(), s);  // the factory's cache still holds it

    EXPECT_EQ(MessageOf([] { TestMissingSingleton::Instance(); }),
              "Name game::testcfg::TestMissingSingleton is taken!");
}

TEST_F(ObjectConfigTest, ShippedEmojyConfigLoads) {
    // Replaces the test roots with the shipped resources; the next SetUp puts the test roots back.
    engine::Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
    engine::RegisterType<EmojyConfig>();
    EmojyConfig* c = EmojyConfig::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->popup.empty());
}

// Checked before play: one line per configuration that would not load as itself. (Last: the
// types it registers stay registered for the tests after it in this process.)
TEST_F(ObjectConfigTest, ProblemsNameEveryConfigurationThatCannotLoad) {
    engine::RegisterType<TestRenamedConfig>();
    engine::RegisterType<TestBrokenConfig>();
    engine::RegisterType<TestMissingConfig>();
    engine::RegisterType<TestPlainConfig>();
    const std::vector<std::string> p = ObjectConfigBase::Problems();
    // Both fragments must occur in the same problem line; a match spread over two lines does not
    // count.
    auto has = [&](const std::string& a, const std::string& b) {
        return std::any_of(p.begin(), p.end(), [&](const std::string& l) {
            return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
        });
    };
    EXPECT_FALSE(has("TestAimConfig", "")) << ::testing::PrintToString(p);
    // Searches with the folder because the line about TestRenamedConfig also contains the name
    // TestSpeedConfig and would match the bare name.
    EXPECT_FALSE(has("Configs/TestSpeedConfig", "")) << ::testing::PrintToString(p);
    // The typed request merely gives null for this asset, so here the mismatch is reported
    // explicitly.
    EXPECT_TRUE(has("Configs/TestRenamedConfig holds a TestSpeedConfig", "not a TestRenamedConfig"));
    EXPECT_TRUE(has("Configs/TestBrokenConfig", "/_sensitivity"));
    EXPECT_TRUE(has("Имя конфига game::testcfg::TestPlainConfig занято не конфигом!", ""));
    // An absent file gives one line with both the cause and the message a request would throw.
    EXPECT_TRUE(has("Configs/TestMissingConfig: no such file",
                    "Имя конфига game::testcfg::TestMissingConfig занято не конфигом!"));
}
