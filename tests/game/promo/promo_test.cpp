// The promotion store, the promoted-game button (both variants) and the
// cross-promotion panel.
#include <gtest/gtest.h>

#include "engine/services/analytics_service.h"
#include "engine/services/files.h"
#include "engine/services/platform.h"
#include "engine/services/services.h"
#include "game/analytics/engine_analytics_script.h"
#include "game/promo/cross_promotion.h"
#include "game/promo/promo_click_controller.h"
#include "game/promo/promo_codec.h"
#include "game/promo/promo_controller.h"
#include "game/promo/promo_data_controller.h"
#include "tests/game/menus/menu_test_support.h"
#include "tests/support/test_world.h"

namespace {

const std::string kStore = "https://store.example/apps/details?id=";

// The link is made from the id alone, so two entries with the same id share one link, and a test
// can rebuild the expected link from the id.
std::vector<PromoDataScript> games(std::vector<std::pair<int, bool>> idsAndClicked) {
  std::vector<PromoDataScript> out;
  for (auto [id, clicked] : idsAndClicked) out.push_back({id, kStore + "com.maker.game" + std::to_string(id), clicked});
  return out;
}

// A boot scene with the promotion store (its default list given), the
// analytics sender and the catalogue; a "Menu" scene with a stand-alone
// promoted-game button whose pictures are named "game N".
class PromoWorld {
 public:
  kv::test::TestWorld w;
  // The scene builders read this list, the catalogue and the picture count when a scene loads. Set
  // the lists before boot() and the picture count before menu(); a later change has no effect
  // until the next load.
  std::vector<PromoDataScript> defaults;
  std::vector<AdsList> catalogue;
  int pictures = 3;
  PromoClickController* button = nullptr;

  // Only registers the two scenes; nothing is built until boot() or menu(). Both builders capture
  // this, so a PromoWorld has to stay at one address for as long as scenes can be loaded.
  explicit PromoWorld(std::uint64_t seed = 1234) : w(seed) {
    w->registerScene("Boot", [this](kv::Engine& e) {
      kv::Engine::ConstructionScope scope(e);
      auto& root = e.createObject("PromoDataController");
      auto& d = e.createObject("PromoData", &root);
      d.AddComponent<PromoData>().PromoListList = defaults;
      root.AddComponent<PromoDataController>().defaultPlayerDataObject = &d;
      e.createObject("Analytics").AddComponent<EngineAnalyticsScript>();
      e.createObject("PromoController").AddComponent<PromoController>().adsList = catalogue;
    });
    w->registerScene("Menu", [this](kv::Engine& e) {
      kv::Engine::ConstructionScope scope(e);
      auto& go = e.createObject("Promo");
      // Each menu() load overwrites this pointer, so after a second visit the test talks to the
      // new scene's button and not to the one that went with the old scene.
      button = &go.AddComponent<PromoClickController>();
      auto& image = e.createObject("Picture", &go).AddComponent<kv::Image>();
      button->promoImage = &image;
      for (int i = 1; i <= pictures; ++i) {
        auto t = std::make_shared<kv::Texture>();
        // Pictures are numbered from 1 to match the game ids: list index 0 holds "game 1", so the
        // unclicked game 3 is expected to show the third picture.
        t->name = "game " + std::to_string(i);
        button->promoSpriteList.push_back(t);
      }
    });
  }
  void boot() { w->loadSceneNow("Boot"); }
  void menu() { w->loadSceneNow("Menu"); }
  // Needs boot() first, as it dereferences the static Instance. The instance is shared by all
  // worlds, so with two worlds in one test, take what you need from the first before the second
  // boots.
  PromoDataController& store() { return *PromoDataController::Instance; }
  // Reads the saved file through a PromoFile of its own, so the result shows what was really
  // written and not what the controller holds in memory.
  PromoDataSrialized onDisk() {
    PromoFile file(w.log());
    return file.load(store().path()).promo;
  }
  // The picture the button shows, or "" when it is hidden.
  std::string shown() {
    // Goes through the button, so menu() must have run. An inactive picture object and a missing
    // sprite both count as hidden.
    kv::Image& image = *button->promoImage;
    return image.gameObject().activeSelf() && image.sprite ? image.sprite->name : "";
  }
  std::vector<std::string> events() {
    std::vector<std::string> out;
    for (auto& e : w->services().analytics->events()) out.push_back(e.name);
    return out;
  }
};

// Turns a designer list into the type used for the player's data, entry by entry and in the same
// order, so one list can be compared with both the memory and the file.
PromoDataSrialized asSaved(const std::vector<PromoDataScript>& list) {
  PromoDataSrialized p;
  for (auto& d : list) p.PromoListList.push_back({d.Id, d.gameLink, d.isPromoClicked});
  return p;
}

}  // namespace

TEST(PromoDataController, FirstStartWritesTheDefaultsAndLaterStartsKeepTheFile) {
  PromoWorld first;
  first.defaults = games({{2, false}, {1, true}, {3, false}});
  first.boot();
  EXPECT_EQ(first.store().playerData, asSaved(first.defaults));
  EXPECT_EQ(first.onDisk(), asSaved(first.defaults));

  // A later start with a longer designer list: the player's file wins.
  const std::string saved = first.store().path();
  std::string bytes;
  ASSERT_TRUE(kv::readWholeFile(saved, bytes));
  PromoWorld later;
  // Each world has its own data directory, so the first player's file is carried over by hand. It
  // has to be there before boot(), or the store would take this for a first start.
  ASSERT_TRUE(kv::writeFileAtomically(later.w.dataDir().file("Promodata.Gd"), bytes));
  later.defaults = games({{1, false}, {2, false}, {3, false}, {4, false}});
  later.boot();
  // Three entries are expected and not four, and game 1 is still clicked although the new designer
  // list has it unclicked.
  EXPECT_EQ(later.store().playerData, asSaved(first.defaults));
  EXPECT_TRUE(later.w.logs().contains("Path " + later.w.dataDir().path() + "/Promodata.Gd"));
}

TEST(PromoDataController, AnUnreadableFileIsKeptAsideAndRebuiltFromTheDefaults) {
  PromoWorld world;
  world.defaults = games({{1, false}, {2, false}});
  const std::string path = world.w.dataDir().file("Promodata.Gd");
  ASSERT_TRUE(kv::writeFileAtomically(path, "not a promotion file"));
  world.boot();
  EXPECT_EQ(world.store().playerData, asSaved(world.defaults));
  EXPECT_EQ(world.onDisk(), asSaved(world.defaults));
  int kept = 0;
  for (auto& f : std::filesystem::directory_iterator(world.w.dataDir().path())) {
    // rfind with position 0 matches only at the start of the name, so whatever follows
    // "unreadable" is left open and the other files are skipped.
    if (f.path().filename().string().rfind("Promodata.Gd.unreadable", 0) != 0) continue;
    std::string aside;
    ASSERT_TRUE(kv::readWholeFile(f.path().string(), aside));
    EXPECT_EQ(aside, "not a promotion file");
    ++kept;
  }
  // Exactly one copy: none would mean the player's bytes were lost, two that the same file was put
  // aside twice.
  EXPECT_EQ(kept, 1);
}

// Up to 4n draws: with two of three games clicked the third is shown nearly
// always, and the 12 draws miss it now and then ((2/3)^12, under 1 %).
TEST(PromoClickController, ShowsOnlyUnclickedGamesAndRarelyMissesTheLastOne) {
  PromoWorld world;
  world.defaults = games({{1, true}, {2, true}, {3, false}});
  world.boot();
  world.menu();
  int shownThird = 0, hidden = 0;
  for (int refresh = 0; refresh < 2000; ++refresh) {
    // Each refresh draws anew without reloading the scene, which makes 2000 independent tries
    // cheap.
    world.button->refreshPromoData();
    const std::string picture = world.shown();
    if (picture.empty())
      ++hidden;
    else if (picture == "game 3")
      ++shownThird;
    else
      ADD_FAILURE() << "refresh " << refresh << " showed a clicked game: " << picture;
  }
  EXPECT_EQ(shownThird + hidden, 2000);
  EXPECT_GE(hidden, 1) << "twelve draws can all miss";
  // At (2/3)^12, about 0.0077 a refresh, 2000 refreshes should hide the button some 15 times. The
  // limits 1 and 40 lie far enough from 15 to allow for chance, yet still catch a search that
  // cannot miss or one that makes too few draws.
  EXPECT_LE(hidden, 40);
}

TEST(PromoClickController, HiddenWhenNothingCanBeShown) {
  struct Case {
    const char* what;
    std::vector<PromoDataScript> list;
  };
  const Case cases[] = {
      {"every game clicked", games({{1, true}, {2, true}})},
      {"an empty list", {}},
      // Game 9 has no picture (three pictures) and game 0 none either: never offered.
      {"unclicked games without pictures", games({{9, false}, {0, false}, {1, true}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PromoWorld world;
    world.defaults = c.list;
    world.boot();
    // The choice is random, so a single hidden visit could be luck; three visits make a wrongly
    // offered game more likely to show up.
    for (int visit = 0; visit < 3; ++visit) {
      world.menu();
      EXPECT_EQ(world.shown(), "");
    }
    world.button->PromoteGame();  // a press of the hidden button does nothing
    EXPECT_TRUE(world.w->services().platform->openedLinks().empty());
    // Covers the three visits as well as the press: neither may report anything.
    EXPECT_TRUE(world.events().empty());
  }
}

// A press marks every entry of that game, saves, opens its page, shows the
// next game and only then reports; the last game's press hides the button.
TEST(PromoClickController, PressRecordsSavesOpensAndReportsThenMovesOn) {
  PromoWorld world;
  // Game 1 is listed twice, so a press on it has to mark two entries, not just the one that was
  // drawn.
  world.defaults = games({{1, false}, {2, false}, {1, false}});
  world.boot();
  world.menu();
  // Holds each event's name with the file as it stood at the moment of the event. Reading the file
  // after the press could not tell whether saving came before reporting.
  std::vector<std::pair<std::string, PromoDataSrialized>> atEvent;
  world.w->services().analytics->addObserver(
      [&](const kv::AnalyticsEvent& e) { atEvent.emplace_back(e.name, world.onDisk()); });

  const std::string first = world.shown();
  ASSERT_FALSE(first.empty());
  // Either game may come first, so the rest of the test is worked out from the one that was drawn.
  const int firstId = first == "game 1" ? 1 : 2;
  world.button->PromoteGame();
  EXPECT_EQ(world.w->services().platform->openedLinks(),
            std::vector<std::string>{kStore + "com.maker.game" + std::to_string(firstId)});
  ASSERT_EQ(atEvent.size(), 1u);
  EXPECT_EQ(atEvent[0].first, "PromoClicked");
  // If game 1 was pressed, the first and third entries are clicked and the second is not; if game
  // 2 was pressed, it is the other way round.
  for (const auto& entry : atEvent[0].second.PromoListList)
    EXPECT_EQ(entry.isPromoClicked, entry.Id == firstId) << "entry " << entry.Id;
  // 3 - firstId swaps the two ids: 1 gives 2 and 2 gives 1.
  const std::string next = "game " + std::to_string(3 - firstId);
  EXPECT_EQ(world.shown(), next);

  // This press uses up the last unclicked game, so there is nothing left to move on to.
  world.button->PromoteGame();
  EXPECT_EQ(world.shown(), "");
  EXPECT_EQ(world.events(), (std::vector<std::string>{"PromoClicked", "PromoClicked"}));
  for (const auto& entry : world.onDisk().PromoListList) EXPECT_TRUE(entry.isPromoClicked);
  // For good: the next visits keep it hidden.
  world.menu();
  EXPECT_EQ(world.shown(), "");
}

namespace {

struct PanelWorld {
  PromoWorld world;
  CrossPromotion* panel = nullptr;
  menutest::FakeAds* ads = nullptr;
  // A Ref and not a plain pointer, because the tests ask it whether the object still exists after
  // closing.
  kv::Ref<kv::GameObject> panelObject;

  explicit PanelWorld(int games) {
    // Every field of a game carries the same number, so a panel that mixes two games is noticed.
    // Game 2 reads "Game 2|Punch 2|4.2|icon 2|banner 2|com.maker.g2".
    for (int i = 1; i <= games; ++i) {
      auto icon = std::make_shared<kv::Texture>(), banner = std::make_shared<kv::Texture>();
      icon->name = "icon " + std::to_string(i);
      banner->name = "banner " + std::to_string(i);
      world.catalogue.push_back({"Game " + std::to_string(i), icon, banner, "com.maker.g" + std::to_string(i),
                                 "Punch " + std::to_string(i), "4." + std::to_string(i)});
    }
    // The catalogue must be full by now, because the Boot scene hands it to the PromoController
    // while it is being built.
    world.boot();
    world.w->registerScene("Panel", [this](kv::Engine& e) {
      kv::Engine::ConstructionScope scope(e);
      auto& adsObject = e.createObject("Ads");
      ads = &adsObject.AddComponent<menutest::FakeAds>();
      auto& go = e.createObject("CrossPromotion");
      // Inactive before the component is added, so the panel opens only when a test activates it,
      // with its images and texts already assigned.
      go.SetActive(false);
      panel = &go.AddComponent<CrossPromotion>();
      panel->storePagePrefix = kStore;
      panel->myIconImage = &e.createObject("Icon", &go).AddComponent<kv::Image>();
      panel->rectangleImage = &e.createObject("Banner", &go).AddComponent<kv::Image>();
      panel->gameName = &e.createObject("Name", &go).AddComponent<kv::Text>();
      panel->punchLine = &e.createObject("PunchLine", &go).AddComponent<kv::Text>();
      panel->rating = &e.createObject("Rating", &go).AddComponent<kv::Text>();
      panelObject = &go;
    });
    world.w->loadSceneNow("Panel");
  }
  // What the panel shows, all fields of one game.
  std::string shown() {
    // The object is checked first, so a panel that is gone or closed gives "" and its fields are
    // not touched.
    if (!panelObject || !panelObject->activeSelf()) return "";
    return panel->gameName->text + "|" + panel->punchLine->text + "|" + panel->rating->text + "|" +
           panel->myIconImage->sprite->name + "|" + panel->rectangleImage->sprite->name + "|" + panel->bundleID;
  }
};

}  // namespace

TEST(CrossPromotion, ShowsARandomGameAndChangesEveryFiveSecondsWithOneChain) {
  PanelWorld p(4);
  p.panelObject->SetActive(true);
  p.world.w.seconds(2);
  p.panelObject->SetActive(false);
  p.panelObject->SetActive(true);  // shown again: the earlier rotation gives way to a new one
  // Two openings remove the banner twice, and the one closing between them asks for it once.
  EXPECT_EQ(p.ads->calls["RemoveBanner"], 2);
  EXPECT_EQ(p.ads->calls["RequestBanner"], 1);
  // randomIndex counts from 0, the names in the catalogue from 1.
  const int n = p.panel->randomIndex + 1;
  EXPECT_EQ(p.shown(), "Game " + std::to_string(n) + "|Punch " + std::to_string(n) + "|4." + std::to_string(n) +
                           "|icon " + std::to_string(n) + "|banner " + std::to_string(n) + "|com.maker.g" +
                           std::to_string(n));

  std::vector<int> drawn;
  for (int step = 0; step < 40; ++step) {
    const std::string game = p.shown();
    p.world.w.seconds(0.5);
    // Ten steps of half a second make one period, so a change is allowed only in steps 9, 19, 29
    // and 39. A rotation left over from the first opening, then 2 seconds old, would strike after
    // 3 more seconds, in step 5.
    if (step % 10 != 9) {
      EXPECT_EQ(p.shown(), game) << "changed before its 5 seconds, step " << step;
    }
    if (step % 10 == 9) drawn.push_back(p.panel->randomIndex);
  }
  // Four changes in 20 seconds show more than one game of four.
  std::sort(drawn.begin(), drawn.end());
  // unique needs the sorted order to bring equal indices together; the distance to its result is
  // the number of different games.
  EXPECT_GT(std::unique(drawn.begin(), drawn.end()) - drawn.begin(), 1);
}

TEST(CrossPromotion, InstallOpensTheStorePageAndClosingEndsTheRotation) {
  for (bool install : {true, false}) {
    SCOPED_TRACE(install ? "install" : "close");
    PanelWorld p(3);
    p.panelObject->SetActive(true);
    // Noted before the click, so the expected link names the game that was on show when the button
    // was pressed.
    const std::string bundle = p.panel->bundleID;
    if (install)
      p.panel->OnInstallClick();
    else
      p.panel->OnClose();
    // One frame lets work put off by the click take place, so a panel destroyed by closing would
    // be found missing below.
    p.world.w.frames(1);
    ASSERT_TRUE(p.panelObject) << "closed, the panel stays to be opened again";
    EXPECT_FALSE(p.panelObject->activeSelf());
    // The rotation is a pending call of "Setup", so asking for that name shows at once whether it
    // was cancelled, with no 5 second wait.
    EXPECT_FALSE(p.panel->IsInvoking("Setup")) << "the rotation goes on while the panel is closed";
    const auto& links = p.world.w->services().platform->openedLinks();
    // The whole list is compared: installing opens one page and no more, closing opens none.
    EXPECT_EQ(links, install ? std::vector<std::string>{kStore + bundle} : std::vector<std::string>{});
    EXPECT_EQ(p.ads->calls["RequestBanner"], 1) << "the banner comes back";
  }
}

TEST(CrossPromotion, AnEmptyCatalogueHidesThePanel) {
  PanelWorld p(0);
  p.panelObject->SetActive(true);
  EXPECT_FALSE(p.panelObject->activeSelf());
  // Six seconds go past the 5 second period, so a rotation still running would have had its chance
  // to bring the panel back.
  p.world.w.seconds(6);
  EXPECT_FALSE(p.panelObject->activeSelf());
  EXPECT_EQ(p.ads->calls["RequestBanner"], 1) << "hidden again: the banner comes back";
}
