/*
 * Runs the SQLite-backed preference store against real files in temporary folders, then the static
 * facade above it. Values go in through one store and are read back through a reopened store, a
 * second connection or the file's raw bytes, so the tests check the file and not memory. The
 * broken-file cases plant an unusable prefs.sqlite first and expect Open to move it aside and
 * start empty. The facade's store is shared by the whole process, so a test that uses it ends with
 * Close.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "PrefsTestSupport.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Preferences.h"

using engine::PreferenceStore;
using engine::ValueKind;
using prefs_test::TempDir;

namespace {

class PreferenceStoreTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Opens one more store on the folder without closing an earlier one. A test that wants to
    // prove persistence must destroy its first store itself.
    std::unique_ptr<PreferenceStore> Reopen() { return PreferenceStore::Open(dir.Path()); }
};

// Each kind read back as itself, and as each other kind (which gives the caller's default).
TEST_F(PreferenceStoreTest, ValuesKeepTheirKindAndOtherKindsGiveTheDefault) {
    auto s = Reopen();
    ASSERT_TRUE(s->SetInt("i", -7));
    ASSERT_TRUE(s->SetFloat("f", 2.5f));
    ASSERT_TRUE(s->SetString("s", "hello"));

    // The defaults differ from what a conversion would give: -7 read as a float would be -7, not
    // 9.5.
    EXPECT_EQ(s->GetInt("i", 99), -7);
    EXPECT_EQ(s->GetFloat("i", 9.5f), 9.5f);
    EXPECT_EQ(s->GetString("i", "d"), "d");

    EXPECT_EQ(s->GetFloat("f", 0), 2.5f);
    EXPECT_EQ(s->GetInt("f", 99), 99);
    EXPECT_EQ(s->GetString("f", "d"), "d");

    EXPECT_EQ(s->GetString("s", "d"), "hello");
    EXPECT_EQ(s->GetInt("s", 99), 99);
    EXPECT_EQ(s->GetFloat("s", 9.5f), 9.5f);

    EXPECT_EQ(s->GetInt("missing", 5), 5);
    EXPECT_EQ(s->GetString("missing", "x"), "x");
    EXPECT_FALSE(s->HasKey("missing"));
    EXPECT_EQ(s->KindOf("missing"), ValueKind::None);
    EXPECT_EQ(s->KindOf("i"), ValueKind::Int);
    EXPECT_EQ(s->KindOf("f"), ValueKind::Float);
    EXPECT_EQ(s->KindOf("s"), ValueKind::String);

    // Setting another kind replaces the value and its kind.
    ASSERT_TRUE(s->SetString("i", "now text"));
    // The old -7 must be gone: getting 99 shows that a key holds one value, not one for each kind.
    EXPECT_EQ(s->GetInt("i", 99), 99);
    EXPECT_EQ(s->GetString("i"), "now text");
    EXPECT_EQ(s->KindOf("i"), ValueKind::String);
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAll) {
    auto s = Reopen();
    s->SetInt("a", 1);
    s->SetInt("b", 2);
    EXPECT_TRUE(s->DeleteKey("a"));
    EXPECT_FALSE(s->HasKey("a"));
    EXPECT_TRUE(s->HasKey("b"));
    // Deleting an absent key succeeds: true does not mean that a row was removed.
    EXPECT_TRUE(s->DeleteKey("never there"));
    EXPECT_TRUE(s->DeleteAll());
    EXPECT_TRUE(s->Keys().empty());
    s.reset();
    EXPECT_TRUE(Reopen()->Keys().empty());
}

// Extreme values and awkward keys survive a close and reopen of the file unchanged. Keys that
// look like SQL are plain keys: nothing is ever built into statement text.
TEST_F(PreferenceStoreTest, ExtremeValuesAndAwkwardKeysSurviveReopen) {
    // The explicit length keeps all three bytes; without it the string would stop at the NUL and
    // be plain "a".
    const std::string nul("a\0b", 3);
    const std::string injection = "x'); DROP TABLE prefs; --";
    {
        // This store is destroyed at the end of the block, so the reads below come from the file
        // through a new connection.
        auto s = Reopen();
        s->SetInt("min", std::numeric_limits<int32_t>::min());
        s->SetInt("max", std::numeric_limits<int32_t>::max());
        s->SetFloat("inf", std::numeric_limits<float>::infinity());
        s->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        s->SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        s->SetFloat("whole", 3.0f);
        s->SetString("empty", "");
        s->SetString("ru", "Привет, мир");
        s->SetString(nul, nul);
        s->SetString(injection, injection);
        s->SetInt("", 42);
    }
    auto s = Reopen();
    EXPECT_EQ(s->GetInt("min", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(s->GetInt("max", 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s->GetFloat("inf", 0), std::numeric_limits<float>::infinity());
    // NaN is unequal even to itself, so EXPECT_EQ could not check it. SQLite also turns a NaN
    // bound as a double into NULL, which makes the round trip worth its own check.
    EXPECT_TRUE(std::isnan(s->GetFloat("nan", 0)));
    EXPECT_EQ(s->GetFloat("tiny", 0), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(s->GetFloat("whole", 0), 3.0f);
    // 3.0 has no fraction, so the number alone cannot tell the kind; it must still come back as
    // Float.
    EXPECT_EQ(s->KindOf("whole"), ValueKind::Float);
    EXPECT_TRUE(s->HasKey("empty"));
    EXPECT_EQ(s->GetString("empty", "default"), "");
    EXPECT_EQ(s->GetString("ru"), "Привет, мир");
    EXPECT_EQ(s->GetString(nul), nul);
    // A key cut at its NUL would have been stored as "a".
    EXPECT_FALSE(s->HasKey("a"));
    EXPECT_EQ(s->GetString(injection), injection);
    EXPECT_EQ(s->GetInt("", 0), 42);
    // Eleven sets used eleven different keys, so a lower count would mean that two keys were
    // merged or one was lost.
    EXPECT_EQ(s->Keys().size(), 11u);
}

TEST_F(PreferenceStoreTest, FileIsPrivateAndInWalMode) {
    auto s = Reopen();
    s->SetInt("k", 1);
    struct stat st {};
    ASSERT_EQ(stat(dir.File("prefs.sqlite").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The store is still open here, because SQLite normally deletes the -wal file when the last
    // connection closes. The mask keeps only the bits of group and others: 0600 gives 0 and
    // passes, 0640 gives 040 and fails.
    if (stat(dir.File("prefs.sqlite-wal").c_str(), &st) == 0) {
        EXPECT_EQ(st.st_mode & 0077, 0u);
    }

    // WAL mode is recorded in the database file itself, so a separate read-only connection can
    // confirm it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dir.File("prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &q, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "wal");
    sqlite3_finalize(q);
    sqlite3_close(db);
}

// A second connection (another process, a tool) sees every set at once: nothing is buffered.
TEST_F(PreferenceStoreTest, EverySetIsCommittedWhenItReturns) {
    // Both stores stay open throughout, so no write can reach the reader through a flush at close.
    // The same key goes from Int to String to absent, so a value remembered by the reader would
    // also be caught.
    auto writer = Reopen();
    auto reader = Reopen();
    writer->SetInt("gold", 10);
    EXPECT_EQ(reader->GetInt("gold", 0), 10);
    writer->SetString("gold", "x");
    EXPECT_EQ(reader->KindOf("gold"), ValueKind::String);
    writer->DeleteKey("gold");
    EXPECT_FALSE(reader->HasKey("gold"));
}

// One way to spoil the file. The name becomes part of the test's name, so it must be unique and
// use only letters, digits and underscores.
struct BrokenFileCase {
    const char* name;
    void (*make)(const TempDir& dir);
};

// SQLite reads the header lazily, so opening a connection to this file succeeds and the error
// appears only at the first real access.
void MakeTextFile(const TempDir& dir) {
    prefs_test::WriteAll(dir.File("prefs.sqlite"), "this is not a database\n");
}

// A valid database with a table called prefs, but with other columns, so finding the table by name
// is not enough.
void MakeForeignDatabase(const TempDir& dir) {
    sqlite3* db = nullptr;
    sqlite3_open(dir.File("prefs.sqlite").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A real store whose pages were overwritten in the middle: the header is intact, the tree is not.
void MakeDamagedPages(const TempDir& dir) {
    {
        // 400 values of 200 bytes come to 80,000 bytes, well above the 12,288 needed below.
        // Closing the store lets SQLite copy the journal into the main file before its bytes are
        // read.
        auto s = PreferenceStore::Open(dir.Path());
        for (int i = 0; i < 400; ++i) s->SetString("key" + std::to_string(i), std::string(200, 'v'));
    }
    std::string bytes = prefs_test::ReadAll(dir.File("prefs.sqlite"));
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // With 4096-byte pages this spoils the second page from its ninth byte and the whole third
    // page. The filler varies with i: 4104 * 31 ends in byte 0xF8, and 0xA5 ^ 0xF8 gives 0x5D.
    for (size_t i = 4096 + 8; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
    prefs_test::WriteAll(dir.File("prefs.sqlite"), bytes);
}

// Other programs' databases: each must be recognised before anything is written to it.
void MakeDatabase(const TempDir& dir, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(dir.File("prefs.sqlite").c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
// Selecting key, kind and value from prefs works here, so a trial read cannot expose this file;
// the schema has to show that prefs is a view.
void MakePrefsView(const TempDir& dir) {
    MakeDatabase(dir,
                 "CREATE TABLE t(key, kind, value); INSERT INTO t VALUES('a', 0, 1);"
                 "CREATE VIEW prefs AS SELECT key, kind, value FROM t;");
}
// The column names are those of the view above, but they have no types and no primary key, so
// comparing names alone is not enough.
void MakePrefsOfAnotherShape(const TempDir& dir) {
    MakeDatabase(dir, "CREATE TABLE prefs(key, kind, value); INSERT INTO prefs VALUES('a', 0, 1);");
}
// With no prefs table, this could pass for a new file that only needs its table created. It must
// be moved aside instead.
void MakeOtherTablesOnly(const TempDir& dir) {
    MakeDatabase(dir, "CREATE TABLE scores(name, points); INSERT INTO scores VALUES('x', 3);");
}

// The 18 bytes are the 16-byte signature with its NUL and the page size, 0x1000 or 4096. The rest
// of the 100-byte header is absent.
void MakeTruncatedHeader(const TempDir& dir) {
    prefs_test::WriteAll(dir.File("prefs.sqlite"), std::string("SQLite format 3\0\x10\x00", 18));
}

class BrokenFileTest : public ::testing::TestWithParam<BrokenFileCase> {};

TEST_P(BrokenFileTest, IsMovedAsideWithAWarningAndAFreshStoreStarts) {
    TempDir dir;
    GetParam().make(dir);
    const std::string original = prefs_test::ReadAll(dir.File("prefs.sqlite"));

    // Capture starts after the file is planted, since MakeDamagedPages opens a store of its own;
    // the warning must come from the Open below.
    prefs_test::LogCapture log;
    std::unique_ptr<PreferenceStore> s;
    ASSERT_NO_THROW(s = PreferenceStore::Open(dir.Path()));
    EXPECT_TRUE(s->Keys().empty());
    EXPECT_TRUE(s->SetInt("after", 1));
    EXPECT_EQ(s->GetInt("after", 0), 1);

    auto aside = dir.Matching("prefs.sqlite.corrupt-");
    // Journals moved along with the database share its prefix, so they are dropped to leave just
    // the database. There must be exactly one before aside[0] is read.
    std::erase_if(aside, [](const std::string& f) { return f.ends_with("-wal") || f.ends_with("-shm"); });
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(prefs_test::ReadAll(aside[0]) == original);  // the player's old bytes are kept
    EXPECT_NE(log.Text().find("warning"), std::string::npos);
    EXPECT_NE(log.Text().find("moved to"), std::string::npos);

    // The fresh store is a normal store on the next start too.
    const size_t asideFiles = dir.Matching("prefs.sqlite.corrupt-").size();
    s.reset();
    EXPECT_EQ(PreferenceStore::Open(dir.Path())->GetInt("after", 0), 1);
    // An unchanged count shows that the second Open did not take the fresh file for a broken one.
    EXPECT_EQ(dir.Matching("prefs.sqlite.corrupt-").size(), asideFiles);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFileTest,
                         ::testing::Values(BrokenFileCase{"TextFile", MakeTextFile},
                                           BrokenFileCase{"ForeignDatabase", MakeForeignDatabase},
                                           BrokenFileCase{"DamagedPages", MakeDamagedPages},
                                           BrokenFileCase{"TruncatedHeader", MakeTruncatedHeader},
                                           BrokenFileCase{"PrefsView", MakePrefsView},
                                           BrokenFileCase{"PrefsOfAnotherShape", MakePrefsOfAnotherShape},
                                           BrokenFileCase{"OtherTablesOnly", MakeOtherTablesOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

// Values written straight into the file with the wrong storage class (a hand-edited file) read
// as the default with a warning naming the key.
TEST_F(PreferenceStoreTest, DamagedRowsReadAsTheDefault) {
    // The temporary store creates the table and is destroyed at the end of this statement, before
    // the raw connection writes.
    Reopen()->SetInt("ok", 1);
    sqlite3* db = nullptr;
    sqlite3_open(dir.File("prefs.sqlite").c_str(), &db);
    // Each row's kind matches the getter used below, so only the value is wrong: text, a number
    // above the int32 maximum of 2147483647, and a blob.
    sqlite3_exec(db,
                 "INSERT INTO prefs VALUES('textInt', 0, 'abc');"
                 "INSERT INTO prefs VALUES('bigInt', 0, 9999999999);"
                 "INSERT INTO prefs VALUES('blobFloat', 1, x'00');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);

    prefs_test::LogCapture log;
    auto s = Reopen();
    EXPECT_EQ(s->GetInt("textInt", 3), 3);
    EXPECT_EQ(s->GetInt("bigInt", 4), 4);
    EXPECT_EQ(s->GetFloat("blobFloat", 5), 5);
    EXPECT_EQ(s->GetInt("ok", 0), 1);
    EXPECT_NE(log.Text().find("'bigInt'"), std::string::npos);
}

TEST(PreferenceStoreOpen, AFolderThatCannotHoldAStoreIsAClearError) {
    TempDir dir;
    // A plain file in the folder's place makes Open fail even for root, whom permission bits would
    // not stop.
    prefs_test::WriteAll(dir.File("file"), "x");
    const std::string notAFolder = dir.File("file");
    try {
        PreferenceStore::Open(notAFolder);
        FAIL() << "expected an error";
    } catch (const engine::PreferenceStoreError& e) {
        EXPECT_NE(std::string(e.what()).find(notAFolder), std::string::npos) << e.what();
    }
    // The facade keeps the game running on an in-memory store.
    prefs_test::LogCapture log;
    EXPECT_FALSE(engine::Preferences::Open(notAFolder));
    EXPECT_NE(log.Text().find("error"), std::string::npos);
    EXPECT_TRUE(engine::Preferences::SetInt("k", 3));
    EXPECT_EQ(engine::Preferences::GetInt("k"), 3);
    engine::Preferences::Close();
}

TEST(PreferencesFacade, ForwardsToTheOpenedStoreAndCountsReplacements) {
    TempDir dir;
    // The counter may already have been raised by earlier tests in the process, so only increases
    // are checked, not exact values.
    uint64_t g0 = engine::Preferences::Generation();
    ASSERT_TRUE(engine::Preferences::Open(dir.Path()));
    EXPECT_GT(engine::Preferences::Generation(), g0);
    engine::Preferences::SetString("name", "Игрок");
    engine::Preferences::SetFloat("volume", 0.25f);
    uint64_t g1 = engine::Preferences::Generation();
    engine::Preferences::DeleteAll();
    EXPECT_GT(engine::Preferences::Generation(), g1);
    // Only name is written again after the wipe. Finding it after the reopen, with volume missing,
    // shows that both DeleteAll and the later set reached the file.
    engine::Preferences::SetString("name", "Игрок");
    engine::Preferences::Close();

    // Without an opened store the facade works in memory, and the file is untouched.
    EXPECT_FALSE(engine::Preferences::HasKey("name"));
    ASSERT_TRUE(engine::Preferences::Open(dir.Path()));
    EXPECT_EQ(engine::Preferences::GetString("name"), "Игрок");
    EXPECT_FALSE(engine::Preferences::HasKey("volume"));
    engine::Preferences::Close();
}

}  // namespace
