// The level grids: the cells' names, numbers and looks from the progress lists, the
// header, the refusal rule, choosing a level, back, the child lookup and the simple
// picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FrontendFixture.h"
#include "game/art/FrontendArt.h"
#include "game/frontend/LevelClickScript.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/ModeSelection.h"
#include "game/frontend/MyExtensions.h"
#include "ui/Image.h"
#include "ui/Text.h"

using namespace bp;
using bp::test::FrontendWorld;

namespace {

// A snapshot of one cell. The strings and flags are copies that do not follow later changes, so a
// test that alters the grid calls read() again. The obj pointer is borrowed from the scene and
// must not be used once the menu has been unloaded.
struct Cell {
    GameObject* obj = nullptr;
    std::string name, label, sprite;
    bool numberShown = false;
    Color color{0.f};
    bool starsShown = false;
    int starsEarned = 0;
};

// Opens the menu on a store holding these lists, picks the mode and reads its cells.
struct GridRun {
    FrontendWorld f;
    std::vector<Cell> cells;

    // The lists must be in the store before openMenu, because progress is loaded once per run and
    // later writes to them would go unseen. A negative mode stops at the main menu, for tests that
    // open the grid themselves. A negative unlockLevel means "as many as the unlocked list holds";
    // passing a number lets the header's count differ from the list.
    GridRun(int mode, const std::vector<int>& unlocked, const std::vector<int>& failed, int tutorial = 0,
            int unlockLevel = -1) {
        f.prefs.setInt("CurrentUnlock", 0);
        f.prefs.setInt("UnlockLevel", unlockLevel >= 0 ? unlockLevel : int(unlocked.size()));
        f.prefs.setInt("SaveUnlockLvlCount", int(unlocked.size()));
        for (size_t i = 0; i < unlocked.size(); ++i)
            f.prefs.setInt("SaveUnlockLvl" + std::to_string(i), unlocked[i]);
        f.prefs.setInt("FailedLevel", int(failed.size()));
        f.prefs.setInt("SaveFailedLvlCount", int(failed.size()));
        for (size_t i = 0; i < failed.size(); ++i)
            f.prefs.setInt("SaveFailedLvl" + std::to_string(i), failed[i]);
        f.prefs.setInt("Tutorial", tutorial);
        f.openMenu();
        if (mode >= 0) {
            EXPECT_TRUE(f.tap("MainMenuScript.PlayBtnClick"));
            // Straight to the mode: the locks have their own tests.
            MenuManager::instance->modeSelectionPanel->getComponent<ModeSelection>()->ClickOnMode(mode);
            f.frames(2);
        }
        read();
    }
    // Null until a level grid has registered itself, which read() takes as "no cells" instead of
    // an error.
    GameObject* grid() const {
        return LevelSelectionManager::Instance ? &LevelSelectionManager::Instance->gameObject() : nullptr;
    }
    // Rebuilds the snapshot from the live objects in child order, which is what lets at() find a
    // level by position. Each cell must have children named LvlNo, StatusIcon and Stars, since
    // they are used without a check.
    void read() {
        cells.clear();
        GameObject* g = grid();
        if (!g) return;
        GameObject* content = g->findPath("Board/Cells");
        for (const auto& c : content->children()) {
            Cell cell;
            cell.obj = c.get();
            cell.name = c->name;
            GameObject* no = c->findChild("LvlNo");
            // The label's text is read even when its object is switched off, so a hidden number
            // can still be compared.
            cell.label = no->getComponent<Text>()->text;
            cell.numberShown = no->activeSelf();
            auto* icon = c->findChild("StatusIcon")->getComponent<Image>();
            cell.sprite = icon->sprite;
            cell.color = icon->color;
            GameObject* stars = c->findChild("Stars");
            cell.starsShown = stars->activeSelf();
            for (const auto& s : stars->children())
                cell.starsEarned += s->getComponent<Image>()->sprite == "star";
            cells.push_back(cell);
        }
    }
    // Each mode's grid holds one block of 40 levels, so the remainder is the position: level 45 is
    // cell 5 of the second block and level 80 is cell 0 of the third. The caller must have opened
    // the mode that owns the level.
    const Cell& at(int level) const { return cells[size_t(level % 40)]; }
};

}  // namespace

TEST(LevelGrid, FreshStoreClassicShowsOnlyTheFirstCellNumbered) {
    GridRun g(0, {}, {});
    ASSERT_EQ(g.cells.size(), 40u);
    EXPECT_EQ(g.at(0).name, "00");
    // Names count from zero and labels from one, both padded to two digits: cell 8 is named "08"
    // and labelled "09", and cell 9 is labelled "10".
    EXPECT_EQ(g.at(0).label, "01");
    EXPECT_TRUE(g.at(0).numberShown);
    EXPECT_EQ(g.at(0).sprite, "level_open");
    EXPECT_FLOAT_EQ(g.at(0).color.w, 1.f) << "level 0 is seeded into the unlocked list";
    EXPECT_EQ(g.at(7).name, "07");
    EXPECT_EQ(g.at(8).label, "09");
    EXPECT_EQ(g.at(9).label, "10");
    EXPECT_EQ(g.at(39).name, "39");
    for (int l = 1; l < 40; ++l) {
        EXPECT_FALSE(g.at(l).numberShown) << l;
        EXPECT_EQ(g.at(l).sprite, "level_locked") << l;
        EXPECT_FALSE(g.at(l).starsShown) << l;
    }
    Text* header = LevelSelectionManager::Instance->totalLvlsUnlock.get();
    EXPECT_EQ(header->text, "LEVEL 01");
}

TEST(LevelGrid, ModernAndChallengeCellsAreNamedByLevelNumber) {
    for (int mode : {1, 2}) {
        // Mode 1 covers names 40 to 79 with labels 41 to 80, and mode 2 covers names 80 to 119
        // with labels 81 to 120.
        const int base = mode * 40;
        GridRun g(mode, {0}, {});
        ASSERT_EQ(g.cells.size(), 40u);
        EXPECT_EQ(g.cells.front().name, std::to_string(base));
        EXPECT_EQ(g.cells.front().label, std::to_string(base + 1));
        EXPECT_EQ(g.cells.back().name, std::to_string(base + 39));
        EXPECT_EQ(g.cells.back().label, std::to_string(base + 40));
        EXPECT_TRUE(g.cells.front().numberShown) << "a block's first level is open";
        EXPECT_EQ(g.cells.front().sprite, "level_open");
        EXPECT_LT(g.cells.front().color.w, 1.f) << "open, not unlocked: the template's alpha stays";
        EXPECT_FALSE(g.cells[1].numberShown);
    }
}

TEST(LevelGrid, LooksFromBothListsAsTheGridAppliesThem) {
    // 5 is in both lists; 20 and 40 failed but never show it; 80 failed does.
    struct Case {
        int mode, level;
        const char* sprite;
        bool number, red;
    };
    // Level 3 is only unlocked, 4 only failed and 6 in neither list. Level 5 shows that failure
    // wins over unlocked. Level 40 is its block's first level, so it stays open although it is
    // listed as failed, while level 80 in the same position turns red.
    const Case cases[] = {
        {0, 3, "level_open", true, false},    {0, 4, "level_failed", true, true},
        {0, 5, "level_failed", true, true},   {0, 20, "level_locked", false, false},
        {1, 40, "level_open", true, false},   {2, 80, "level_failed", true, true},
        {0, 6, "level_locked", false, false},
    };
    for (const Case& c : cases) {
        GridRun g(c.mode, {0, 3, 5}, {4, 5, 20, 40, 80});
        const Cell& cell = g.at(c.level);
        EXPECT_EQ(cell.sprite, c.sprite) << c.level;
        EXPECT_EQ(cell.numberShown, c.number) << c.level;
        EXPECT_EQ(cell.color == Color(1.f, 0.f, 0.f, 1.f), c.red) << c.level;
    }
}

// The looks as the grid tints them, with the colour taken out: the failed and the
// locked faces carry a mark (a part much darker or lighter than the rest of the face)
// where the open face is plain, so the three read apart without their colours.
TEST(LevelGrid, FailedAndLockedCellsCarryAMarkBesidesTheirColour) {
    struct Look {
        const char* sprite;
        Color tint;
        bool marked;
    };
    // The tints repeat what the grid applies. The red one matters most: it removes green and blue,
    // so a mark painted only in those channels would vanish from the failed face.
    const Look looks[] = {{"level_open", Color(1.f), false},
                          {"level_failed", Color(1.f, 0.f, 0.f, 1.f), true},
                          {"level_locked", Color(1.f, 1.f, 1.f, 0.92f), true}};
    for (const Look& l : looks) {
        // For a 96 by 96 picture the loops below visit rows 4 to 80 and columns 8 to 87, which is
        // 6160 pixels. The later check wants more than 4608 of them opaque, so a mostly
        // transparent picture cannot pass on a handful of samples.
        const Bitmap b = frontend::paintPicture(l.sprite, 96, 96);
        ASSERT_FALSE(b.empty()) << l.sprite;
        std::vector<float> face;
        // The face above its lip (picture rows run top to bottom), in from its rounded rim.
        for (int y = b.height() / 20; y < b.height() * 17 / 20; ++y)
            for (int x = b.width() / 12; x < b.width() * 11 / 12; ++x) {
                const Color p = b.get(x, y) * l.tint;
                // Opacity is tested before tinting, as the locked tint's 0.92 would push a pixel
                // of alpha 0.95 down to 0.874 and drop it. The weighted sum is the pixel's
                // luminance, which is what remains once colour is ignored.
                if (b.get(x, y).a > 0.9f) face.push_back(0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b);
            }
        ASSERT_GT(face.size(), size_t(b.width() * b.height() / 2)) << l.sprite;
        std::vector<float> sorted = face;
        // Only the middle element needs to be in its final place, so a partial sort is enough. The
        // median stands for the plain face, because a small mark barely moves it, whereas it would
        // shift an average.
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        const float median = sorted[sorted.size() / 2];
        size_t marks = 0;
        // The limit is relative so that dark and bright faces are judged alike. With a median of
        // 0.2 a pixel counts as a mark below 0.11 or above 0.29; with 0.8, below 0.44.
        for (float v : face) marks += std::fabs(v - median) > 0.45f * median;
        const float share = float(marks) / float(face.size());
        // The gap between 1% and 3% is deliberate room: a share of 2% is neither plain nor marked
        // and fails for either kind of face.
        if (l.marked)
            EXPECT_GT(share, 0.03f) << l.sprite << ": no mark on the face";
        else
            EXPECT_LT(share, 0.01f) << l.sprite << ": not plain";
    }
}

TEST(LevelGrid, HeaderCountsUnlockedLevels) {
    struct Case {
        int unlockLevel;
        const char* text;
    };
    // The header shows the stored count plus one, padded to two digits but never cut: 8 gives "09"
    // and 99 gives "100". The unlocked list holds one level throughout, so the number must come
    // from UnlockLevel.
    for (const Case c :
         {Case{0, "LEVEL 01"}, Case{8, "LEVEL 09"}, Case{9, "LEVEL 10"}, Case{99, "LEVEL 100"}}) {
        GridRun g(0, {0}, {}, 0, c.unlockLevel);
        EXPECT_EQ(LevelSelectionManager::Instance->totalLvlsUnlock->text, c.text);
    }
}

TEST(LevelGrid, NoModeFlagBuildsTheClassicGrid) {
    // Mode -1 leaves the cells empty, so those read further down were built by switching the panel
    // on directly, without ClickOnMode.
    GridRun g(-1, {0}, {});
    MenuManager::instance->modeSelected[1]->setActive(true);  // opened with no mode chosen
    g.f.frames(2);
    g.read();
    ASSERT_EQ(g.cells.size(), 40u);
    EXPECT_EQ(g.cells.front().name, "00");
    EXPECT_EQ(g.cells.back().name, "39");
}

TEST(LevelGrid, BestStarsShowOnPlayableCells) {
    FrontendWorld* fw = nullptr;
    // The grid must not be built yet: the star records below are written after the menu opens but
    // before the mode is chosen, and the cells pick them up when they are made.
    GridRun g(-1, {0, 1, 2}, {});
    fw = &g.f;
    fw->prefs.setInt("BestStars1", 3);
    fw->prefs.setInt("BestStars2", 9);  // out of range reads as the most there is
    fw->prefs.setInt("BestStars5", 2);  // locked: not shown
    ASSERT_TRUE(fw->tap("MainMenuScript.PlayBtnClick"));
    ASSERT_TRUE(fw->tap("ModeSelection.ClickOnMode", 0));
    g.read();
    // Level 0 has no record, so its stars are shown with none earned. That differs from a locked
    // cell, which hides the whole row.
    EXPECT_TRUE(g.at(0).starsShown);
    EXPECT_EQ(g.at(0).starsEarned, 0);
    EXPECT_EQ(g.at(1).starsEarned, 3);
    EXPECT_EQ(g.at(2).starsEarned, 3);
    EXPECT_FALSE(g.at(5).starsShown);
}

TEST(LevelGrid, ChoosingACellFollowsTheRefusalRule) {
    struct Case {
        int tutorial, mode;
        const char* cell;
        bool starts;
    };
    // Cell 05 is in neither list and is tried with three tutorial values: 0 lets it start, 1 and 2
    // refuse it. The other cells start with the value at 1 because they are unlocked (00, 03),
    // failed (04) or the first of their block (40, 80).
    const Case cases[] = {
        {1, 0, "05", false}, {0, 0, "05", true}, {2, 0, "05", false}, {1, 0, "00", true},
        {1, 1, "40", true},  {1, 2, "80", true}, {1, 0, "03", true},  {1, 0, "04", true},
    };
    for (const Case& c : cases) {
        GridRun g(c.mode, {0, 3}, {4}, c.tutorial);
        GameObject* cell = nullptr;
        for (const Cell& k : g.cells)
            if (k.name == c.cell) cell = k.obj;
        ASSERT_NE(cell, nullptr) << c.cell;
        // 77 is a marker that no case taps, so any other value afterwards means that the tap chose
        // a level.
        g.f.prefs.setInt("currentLevel", 77);
        ASSERT_TRUE(g.f.tapObject(cell->path()));
        const bool started = g.f.prefs.getInt("currentLevel", -1) != 77;
        EXPECT_EQ(started, c.starts) << c.cell << " tutorial " << c.tutorial;
        if (started) {
            EXPECT_EQ(g.f.prefs.getInt("currentLevel", -1), std::stoi(c.cell));
            g.f.frames(2);
            EXPECT_EQ(g.f->activeSceneName(), "GamePlay");
        } else {
            EXPECT_FALSE(g.f.showing("MenuCanvas/Loading"));
            EXPECT_EQ(g.f->activeSceneName(), "MainMenu");
        }
    }
}

TEST(LevelGrid, AChosenLevelShowsTheLoadingOverlayWhileTheMenuKeepsRunning) {
    GridRun g(0, {0}, {});
    // Fetched before the choice and read while the menu is still loaded, since the grid belongs to
    // the menu scene.
    GameObject* gridObj = g.grid();
    LevelSelectionManager::Instance->SelectLvl(0);
    EXPECT_TRUE(g.f.showing("MenuCanvas/Loading"));
    EXPECT_FALSE(gridObj->activeSelf());
    g.f.frames(1);
    EXPECT_EQ(g.f->activeSceneName(), "MainMenu") << "the load is asynchronous";
    g.f.frames(3);
    EXPECT_EQ(g.f->activeSceneName(), "GamePlay");
}

TEST(LevelGrid, ACellNotNamedByANumberCannotBeChosen) {
    struct Case {
        const char* name;
        std::optional<int> level;
    };
    // The whole name must be digits that fit an int. Leading zeros are fine, so "07" is 7, but an
    // ordinary string-to-int conversion would also take "7a", "-1" and " 7", which are refused
    // here. The last name exceeds 2147483647 and gives no level instead of overflowing.
    const Case cases[] = {{"07", 7},
                          {"45", 45},
                          {"119", 119},
                          {"", std::nullopt},
                          {"7a", std::nullopt},
                          {"-1", std::nullopt},
                          {" 7", std::nullopt},
                          {"99999999999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(LevelClickScript::LevelFromName(c.name), c.level) << c.name;

    GridRun g(0, {0}, {}, 0);
    // Renamed before path() is called, so that the tap finds the object under its new name. Level
    // 0 is unlocked and the tutorial value is 0, so the refusal rule cannot be what stops this
    // choice.
    g.at(0).obj->name = "start";
    g.f.prefs.setInt("currentLevel", 77);
    ASSERT_TRUE(g.f.tapObject(g.at(0).obj->path()));
    EXPECT_EQ(g.f.prefs.getInt("currentLevel", -1), 77);
    EXPECT_EQ(g.f->activeSceneName(), "MainMenu");
}

TEST(LevelGrid, BackReturnsToTheModesAndKeepsTheCells) {
    GridRun g(0, {0}, {});
    // Set only after the menu has opened, so it does not affect the entry panel and Back alone has
    // to clear it.
    Splash::isBackFromGameplay = true;
    GameObject* first = g.at(0).obj;
    ASSERT_TRUE(g.f.tap("LevelSelectionManager.Back"));
    EXPECT_FALSE(g.f.showing("MenuCanvas/LevelSelection_Classic"));
    EXPECT_TRUE(g.f.showing("MenuCanvas/ModeSelectionPanel"));
    EXPECT_FALSE(Splash::isBackFromGameplay);
    ASSERT_TRUE(g.f.tap("ModeSelection.ClickOnMode", 0));
    g.read();
    EXPECT_EQ(g.cells.size(), 40u) << "no second set of cells";
    // The count shows that nothing was added; the unchanged address shows that the old cells were
    // reused and not replaced by 40 new ones.
    EXPECT_EQ(g.at(0).obj, first);
}

TEST(FindChildRecursive, ChecksEachLevelBeforeDescendingDepthFirst) {
    bp::test::TestWorld w;
    World::BuildScope scope(w.world);
    GameObject& root = w->createObject("Root");
    GameObject& a = w->createObject("A", &root);
    GameObject& b = w->createObject("B", &root);
    // This X lies three levels below Root and the one in B only two. A comes before B, so its
    // whole branch is searched first and the deeper X is the expected result.
    GameObject& deepInA = w->createObject("X", &w->createObject("A1", &a));
    GameObject& directX = w->createObject("X", &b);
    GameObject& target = w->createObject("Target", &root);
    using Tarvo::Extensions::FindChildRecursive;
    EXPECT_EQ(FindChildRecursive(root, "Target"), &target) << "a direct child before any grandchild";
    EXPECT_EQ(FindChildRecursive(root, "X"), &deepInA) << "depth first below the first level";
    EXPECT_EQ(FindChildRecursive(b, "X"), &directX);
    EXPECT_EQ(FindChildRecursive(root, "x"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(FindChildRecursive(target, "X"), nullptr);
}

TEST(LevelSelection, SimplePickerFollowsTheUnlockedCount) {
    bp::test::TestWorld w;
    LevelHandler handler{.CurrentLevel = 0, .LevelsUnlocked = 2};
    LevelSelection* picker;
    std::vector<GameObject*> locks;
    {
        World::BuildScope scope(w.world);
        GameObject& o = w->createObject("Picker");
        picker = &o.addComponent<LevelSelection>();
        picker->levelHandler = &handler;
        for (int i = 0; i < 4; ++i) {
            locks.push_back(&w->createObject("Lock" + std::to_string(i), &o));
            picker->Locks.push_back(locks.back());
        }
    }
    // The locks follow the count once the world has run a frame: with 2 unlocked, locks 0 and 1
    // are hidden and lock 2 stays.
    w.frames(1);
    EXPECT_FALSE(locks[0]->activeSelf());
    EXPECT_FALSE(locks[1]->activeSelf());
    EXPECT_TRUE(locks[2]->activeSelf());
    // A level above the unlocked count is ignored and the current one kept, so 3 is refused. The
    // count itself is accepted, so 2 is taken.
    picker->OnLevelSelect(3);
    EXPECT_EQ(handler.CurrentLevel, 0);
    picker->OnLevelSelect(2);
    EXPECT_EQ(handler.CurrentLevel, 2);
    // Current level and count are both 2, so the count grows to 3. With the current level at 5 the
    // same call changes nothing, so repeating it elsewhere does not inflate the count.
    picker->unlockLevel();
    EXPECT_EQ(handler.LevelsUnlocked, 3);
    handler.CurrentLevel = 5;
    picker->unlockLevel();
    EXPECT_EQ(handler.LevelsUnlocked, 3);
}
