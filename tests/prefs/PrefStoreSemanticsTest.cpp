// Read/write semantics every PrefStore must share (run against both stores), and the
// SQLite store's persistence across reopen.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "PrefsTestUtil.h"
#include "prefs/MemoryPrefStore.h"
#include "prefs/SqlitePrefStore.h"

namespace bp {
namespace {

using test::LogCapture;
using test::ScratchDir;

// Opens the store and expects a plain success, with no existing file moved aside. The checks do
// not end the test, so a failed open can still return a null pointer and callers that go on to use
// it should assert first.
std::unique_ptr<SqlitePrefStore> openOk(const std::filesystem::path& file) {
    auto r = SqlitePrefStore::open(file);
    EXPECT_EQ(r.status, SqlitePrefStore::OpenResult::Status::Ok) << r.message;
    EXPECT_TRUE(r.movedAside.empty()) << r.movedAside;
    // The move has to be written out: a member of a local object is not moved implicitly, and a
    // unique_ptr cannot be copied.
    return std::move(r.store);
}

// One store implementation to run the shared tests against. The factory gets the scratch directory
// so that a store kept on disk can put its file there.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<PrefStore>(const ScratchDir&)> make;
};

// The order of the members matters. The directory must exist before the store is made in it, and
// since destruction runs in reverse, the store closes its file before the directory is removed.
class PrefStoreSemantics : public ::testing::TestWithParam<Backend> {
  protected:
    LogCapture log;
    ScratchDir dir;
    std::unique_ptr<PrefStore> store = GetParam().make(dir);
};

TEST_P(PrefStoreSemantics, AbsentKeysReadTheirDefault) {
    EXPECT_EQ(store->getInt("MusicPreference", 1), 1);
    EXPECT_EQ(store->getInt("currentLevel", 0), 0);
    EXPECT_EQ(store->getFloat("Sensitivity", 0.75f), 0.75f);
    EXPECT_FALSE(store->hasKey("MusicPreference"));
    // Reading with a default must not create the key.
    EXPECT_TRUE(store->entries().empty());
}

TEST_P(PrefStoreSemantics, KeyHoldsOneTypeAndWritingTheOtherRetypesIt) {
    store->setInt("k", 3);
    EXPECT_EQ(store->getInt("k", -1), 3);
    EXPECT_EQ(store->getFloat("k", 9.5f), 9.5f) << "an int-typed key reads as the float default";
    EXPECT_TRUE(store->hasKey("k"));

    store->setFloat("k", 2.25f);
    EXPECT_EQ(store->getFloat("k", -1.f), 2.25f);
    EXPECT_EQ(store->getInt("k", -1), -1) << "a float-typed key reads as the int default";

    // A stored zero has to be told apart from an absent key, so the default asked for is -1.
    store->setInt("k", 0);
    EXPECT_EQ(store->getInt("k", -1), 0);
    EXPECT_EQ(store->getFloat("k", -1.f), -1.f);
}

TEST_P(PrefStoreSemantics, KeysAreCaseSensitive) {
    store->setInt("currentLevel", 17);
    EXPECT_FALSE(store->hasKey("CurrentLevel"));
    EXPECT_EQ(store->getInt("CurrentLevel", 0), 0);
    store->setInt("CurrentLevel", 4);
    EXPECT_EQ(store->getInt("currentLevel", 0), 17);
    EXPECT_EQ(store->getInt("CurrentLevel", 0), 4);
}

TEST_P(PrefStoreSemantics, OverwriteKeepsTheLastValueAndIsVisibleAtOnce) {
    // The repeated 6 covers writing an unchanged value, and every value is read back before any
    // commit.
    for (int v : {5, 6, 6, -2}) {
        store->setInt("UnlockLevel", v);
        EXPECT_EQ(store->getInt("UnlockLevel", 0), v);
    }
    store->commitFrame();
    EXPECT_EQ(store->getInt("UnlockLevel", 0), -2);
    EXPECT_EQ(store->entries().size(), 1u);
}

// The keys are written out of order, so neither insertion order nor a sort that ignores case would
// pass.
TEST_P(PrefStoreSemantics, EntriesAreSortedByKeyBytesWithTheirTypes) {
    store->setFloat("distance", 12.5f);
    store->setInt("currentLevel", 3);
    store->setInt("SaveUnlockLvl10", 10);
    store->setInt("SaveUnlockLvl2", 2);
    store->setInt("CurrentLevel", 0);
    auto e = store->entries();
    ASSERT_EQ(e.size(), 5u);
    // Byte order: upper case before lower case, "1" before "2".
    EXPECT_EQ(e[0].key, "CurrentLevel");
    EXPECT_EQ(e[1].key, "SaveUnlockLvl10");
    EXPECT_EQ(e[2].key, "SaveUnlockLvl2");
    EXPECT_EQ(e[3].key, "currentLevel");
    EXPECT_EQ(e[4].key, "distance");
    EXPECT_FALSE(e[3].isFloat);
    EXPECT_EQ(e[3].i, 3);
    EXPECT_TRUE(e[4].isFloat);
    EXPECT_EQ(e[4].f, 12.5f);
    // The member for the other type stays zero instead of holding a converted value.
    EXPECT_EQ(e[4].i, 0);
}

// Each test of the suite runs once per store. The last argument puts the backend's name into the
// test name, so names may hold only characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Stores, PrefStoreSemantics,
                         ::testing::Values(Backend{"Memory",
                                                   [](const ScratchDir&) -> std::unique_ptr<PrefStore> {
                                                       return std::make_unique<MemoryPrefStore>();
                                                   }},
                                           Backend{"Sqlite",
                                                   [](const ScratchDir& d) -> std::unique_ptr<PrefStore> {
                                                       return openOk(d / "prefs.sqlite");
                                                   }}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- Persistence of the SQLite store ---

class SqlitePersistence : public ::testing::Test {
  protected:
    LogCapture log;
    ScratchDir dir;
    // Built from dir, so it must be declared after it.
    std::filesystem::path file = dir / "prefs.sqlite";
};

// Compares representations because == is too lax for a round trip: -0.0f equals 0.0f although
// their sign bits differ.
bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST_F(SqlitePersistence, CommittedValuesSurviveReopenExactly) {
    struct IntCase {
        const char* key;
        int value;
    };
    struct FloatCase {
        const char* key;
        float value;
    };
    // The two spellings of currentLevel must stay separate rows, the limits check that the full
    // int range fits, and the key with quotes would break any SQL that had keys pasted into its
    // text.
    const IntCase ints[] = {
        {"currentLevel", 41},
        {"CurrentLevel", -7},
        {"min", std::numeric_limits<int>::min()},
        {"max", std::numeric_limits<int>::max()},
        {"", 1},  // the empty key is still a key
        {"it's \"quoted\"; DROP TABLE prefs; --", 2},
        {"Uml\xc3\xa4ut", 3},
    };
    const FloatCase floats[] = {
        {"Sensitivity", 0.1f},
        {"negZero", -0.0f},
        {"inf", std::numeric_limits<float>::infinity()},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
    };
    {
        // The inner scope closes the first store, so the values read below can only come from the
        // file.
        auto s = openOk(file);
        ASSERT_TRUE(s);
        for (auto& c : ints) s->setInt(c.key, c.value);
        for (auto& c : floats) s->setFloat(c.key, c.value);
        s->commitFrame();
        EXPECT_EQ(s->pendingCount(), 0u);
    }
    auto s = openOk(file);
    ASSERT_TRUE(s);
    for (auto& c : ints) {
        EXPECT_TRUE(s->hasKey(c.key)) << c.key;
        // No case stores 99, so a missing or mistyped key cannot pass by returning its default.
        EXPECT_EQ(s->getInt(c.key, 99), c.value) << c.key;
    }
    for (auto& c : floats) {
        EXPECT_TRUE(s->hasKey(c.key)) << c.key;
        float got = s->getFloat(c.key, 99.f);
        // NaN is not equal to itself, and only its being NaN is required, not its exact bits.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(got)) << c.key;
        else
            EXPECT_TRUE(sameBits(got, c.value)) << c.key << ": " << got;
    }
    // Seven ints and five floats make 12 entries. More would mean a stray row, fewer that two keys
    // had been merged.
    EXPECT_EQ(s->entries().size(), std::size(ints) + std::size(floats));
    EXPECT_TRUE(log.errors().empty()) << log.all();
}

TEST_F(SqlitePersistence, RetypeAndOverwriteAcrossCommitsPersistTheLastState) {
    {
        auto s = openOk(file);
        s->setInt("k", 1);
        s->setInt("n", 1);
        s->commitFrame();
        // The key was already saved as an int, so this commit has to replace both value and type
        // in the existing row. For n, two writes fall into one commit and only the later one, 3,
        // may be saved.
        s->setFloat("k", 2.5f);
        s->setInt("n", 2);
        s->setInt("n", 3);
        s->commitFrame();
    }
    auto s = openOk(file);
    EXPECT_EQ(s->getFloat("k", 0.f), 2.5f);
    EXPECT_EQ(s->getInt("k", -1), -1);
    EXPECT_EQ(s->getInt("n", 0), 3);
}

TEST_F(SqlitePersistence, UncommittedWritesAreAbsentAfterReopen) {
    {
        auto s = openOk(file);
        s->setInt("kept", 1);
        s->commitFrame();
        s->setInt("kept", 2);
        s->setInt("lost", 3);
        s->setFloat("lostFloat", 1.f);
        // Counts one changed value for each of the three keys. The 1 saved earlier for "kept" is
        // no longer pending, but its new value 2 is.
        EXPECT_EQ(s->pendingCount(), 3u);
    }
    // Closing the store does not save what is pending; it drops the changes and logs how many
    // there were. The check stands after the scope because the message appears only on
    // destruction.
    EXPECT_EQ(log.linesContaining("3 uncommitted change(s)").size(), 1u) << log.all();
    auto s = openOk(file);
    EXPECT_EQ(s->getInt("kept", 0), 1);
    EXPECT_FALSE(s->hasKey("lost"));
    EXPECT_FALSE(s->hasKey("lostFloat"));
}

TEST_F(SqlitePersistence, CreatesTheDirectoryAndTheSchemaOnFirstOpen) {
    // Neither a nor a/b exists yet, so opening the store has to create both levels.
    auto nested = dir / "a/b/prefs.sqlite";
    {
        auto s = openOk(nested);
        ASSERT_TRUE(s);
        s->setInt("x", 1);
        s->commitFrame();
    }
    // rawSql uses a connection of its own, so these checks see what is in the file and not the
    // store's memory. If the file were missing, rawSql would create an empty one and the query
    // would return an error text, which fails the comparison.
    EXPECT_EQ(test::rawSql(nested, "SELECT version FROM store_schema"), "1");
    // WAL mode is recorded in the database file, so a later connection reports it as well.
    EXPECT_EQ(test::rawSql(nested, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(test::rawSql(nested, "SELECT value FROM prefs WHERE key = 'x'"), "1");
    EXPECT_FALSE(std::filesystem::exists(dir / "a/b/prefs.sqlite.new"));
}

}  // namespace
}  // namespace bp
