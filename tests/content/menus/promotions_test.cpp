// The cross-promotion in the real boot and menu scenes: the main menu's
// promoted-game button until every game is clicked, the exit popup's, the
// panel, and a damaged Promodata.Gd.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/services/analytics_service.h"
#include "engine/services/files.h"
#include "engine/services/platform.h"
#include "engine/services/services.h"
#include "game/promo/promo_codec.h"
#include "game/promo/promo_data_controller.h"
#include "tests/content/menus/menu_world.h"

using menutest::MenuWorld;

namespace {

const std::string kButton = "MenuCanvas/MainMenu/PromoButton";

// Copies the settings' promotions field by field and in their order, the clicked flag too, so a
// file that holds exactly that list compares equal to the result.
PromoDataSrialized designerList(const MenuWorld& m) {
  PromoDataSrialized p;
  for (auto& d : m.settings.promo.promotions) p.PromoListList.push_back({d.Id, d.gameLink, d.isPromoClicked});
  return p;
}

// Reads the file from disk with a PromoFile of its own instead of looking at the controller's
// playerData, so a change that stayed in memory fails the test. The path comes from
// PromoDataController::Instance, so call it only after a boot.
PromoDataSrialized promoFile(MenuWorld& m) {
  PromoFile file(m.w.log());
  return file.load(PromoDataController::Instance->path()).promo;
}

}  // namespace

TEST(MenuPromotions, TheMainMenuButtonOffersEachGameOnceThenHides) {
  MenuWorld m;
  m.bootIntoMenus();
  const auto& games = m.settings.promo.promotions;
  ASSERT_GE(games.size(), 2u);
  EXPECT_EQ(promoFile(m), designerList(m)) << "first start: the designer's list";

  std::set<std::string> opened;
  // One round for each game: the button has to be there at the start of a round and gone only
  // after the last. With two games, rounds 0 and 1 press it and the check after the loop finds it
  // hidden.
  for (std::size_t press = 0; press < games.size(); ++press) {
    SCOPED_TRACE(press);
    ASSERT_TRUE(m.ui.isActive(kButton));
    // Taken before the press, because the press may change what the button shows.
    const kv::Texture* picture = m.ui.picture(kButton);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(m.press(kButton));
    // The list of links grows through the test, so its last entry belongs to this press.
    const std::string link = m.w->services().platform->openedLinks().back();
    // insert().second is false when the link is already in the set, so a game offered twice fails
    // here. This needs the games to have different links.
    EXPECT_TRUE(opened.insert(link).second) << "a clicked game came again: " << link;
    // The picture was that game's.
    for (auto& g : games) {
      if (g.gameLink == link) {
        // Ids count from 1 and the pictures from 0: the game with Id 1 has the picture at index 0.
        // at() throws on an Id outside the list instead of reading past it.
        EXPECT_EQ(picture->path, m.settings.promo.buttonPictures.at(g.Id - 1));
      }
    }
    m.enterMenus();  // a new visit of the menus: the file is the memory
  }
  EXPECT_FALSE(m.ui.isActive(kButton));
  for (auto& entry : promoFile(m).PromoListList) EXPECT_TRUE(entry.isPromoClicked);
  // Adds each comparison as 0 or 1, so other kinds of event do not disturb the count.
  std::size_t reported = 0;
  for (auto& e : m.w->services().analytics->events()) reported += e.name == "PromoClicked";
  EXPECT_EQ(reported, games.size());
}

TEST(MenuPromotions, TheExitPopupOffersAGameToo) {
  MenuWorld m;
  m.bootIntoMenus();
  // Nothing is open above the main menu, so the back key brings up the exit popup.
  m.ui.backKey();
  ASSERT_EQ(m.ui.popup(), SubMenuNames::EXIT);
  const std::string button = "PopupCanvas/Exit/Frame/Card/Promo/PromoButton";
  ASSERT_TRUE(m.ui.isActive(button));
  ASSERT_TRUE(m.press(button));
  EXPECT_EQ(m.w->services().platform->openedLinks().size(), 1u);
  EXPECT_EQ(m.w->services().analytics->events().back().name, "PromoClicked");
  // Exactly one flag may be set in the file: the press marks the game it opened and leaves the
  // others on offer.
  int clicked = 0;
  for (auto& entry : promoFile(m).PromoListList) clicked += entry.isPromoClicked;
  EXPECT_EQ(clicked, 1);
}

TEST(MenuPromotions, ThePanelRotatesInstallsAndGoes) {
  MenuWorld m;
  m.bootIntoMenus();
  const std::string panel = "PopupCanvas/CrossPromotion";
  EXPECT_FALSE(m.ui.isActive(panel));
  ASSERT_TRUE(m.press("MenuCanvas/MainMenu/OurGames"));
  ASSERT_TRUE(m.ui.isActive(panel));
  std::set<std::string> names;
  // Eight readings, each followed by 5 seconds. The set keeps different names only, so the check
  // below proves that the game changes but not in which order.
  for (int i = 0; i < 8; ++i) {
    names.insert(m.ui.text(panel + "/Frame/Card/Name"));
    m.w.seconds(5);
  }
  EXPECT_GT(names.size(), 1u) << "a new game every 5 seconds";
  // Read after the last wait, right before Install, because the panel goes on rotating and the
  // link must be that of the game on display.
  const std::string name = m.ui.text(panel + "/Frame/Card/Name");
  ASSERT_TRUE(m.press(panel + "/Frame/Card/Install"));
  m.w.frames(1);
  EXPECT_FALSE(m.ui.isActive(panel));
  std::string bundle;
  for (auto& c : m.settings.promo.catalogue)
    if (c.name == name) bundle = c.bundleId;
  EXPECT_EQ(m.w->services().platform->openedLinks(),
            std::vector<std::string>{m.settings.promo.storePagePrefix + bundle});
  // The button that opens the panel stays, and opens it again.
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/MainMenu/OurGames"));
  ASSERT_TRUE(m.press("MenuCanvas/MainMenu/OurGames"));
  EXPECT_TRUE(m.ui.isActive(panel));
  ASSERT_TRUE(m.press(panel + "/Frame/Card/Close"));
  EXPECT_FALSE(m.ui.isActive(panel));
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/MainMenu/OurGames"));
}

TEST(MenuPromotions, AGameClickedOnTheExitPopupIsNotOfferedAgainByTheMainMenu) {
  MenuWorld m;
  // boot() without the menus, so that the flags can be set before the main menu chooses what to
  // offer. The list is a reference to the controller's own data, not a copy.
  m.boot();
  // One game left unclicked: both buttons offer it.
  auto& list = PromoDataController::Instance->playerData.PromoListList;
  ASSERT_GE(list.size(), 2u);
  const std::int32_t left = list.front().Id;
  // Sets all flags but one: with Ids 1, 2 and 3 and the first one left, they become false, true,
  // true.
  for (auto& entry : list) entry.isPromoClicked = entry.Id != left;
  m.enterMenus();
  m.w.frames(1);
  ASSERT_TRUE(m.ui.isActive(kButton));
  m.ui.backKey();
  const std::string exitButton = "PopupCanvas/Exit/Frame/Card/Promo/PromoButton";
  ASSERT_TRUE(m.ui.isActive(exitButton));
  ASSERT_TRUE(m.press(exitButton));
  m.press("PopupCanvas/Exit/Frame/Card/Close");
  m.w.frames(2);
  EXPECT_FALSE(m.ui.isActive(kButton)) << "every game is clicked, yet the main menu offers one";
  MainMenuManager::Instance->PromoteGame();  // as a press of the button would
  m.w.frames(1);
  EXPECT_EQ(m.w->services().platform->openedLinks().size(), 1u) << "the clicked game opened again";
  std::size_t reported = 0;
  for (auto& e : m.w->services().analytics->events()) reported += e.name == "PromoClicked";
  EXPECT_EQ(reported, 1u);
}

TEST(MenuPromotions, AnUnreadablePromotionFileIsKeptAsideAndTheButtonStillWorks) {
  MenuWorld m;
  const std::string path = m.w.dataDir().file("Promodata.Gd");
  // The length is given because the text starts with a zero byte: without it the string would end
  // there and be empty. It has to be written before the boot, which reads the file.
  ASSERT_TRUE(kv::writeFileAtomically(path, std::string("\x00\x01\x02garbage", 10)));
  m.bootIntoMenus();
  EXPECT_EQ(promoFile(m), designerList(m));
  bool kept = false;
  // rfind with position 0 matches only at the start of the name, so whatever follows the prefix is
  // accepted.
  for (auto& f : std::filesystem::directory_iterator(m.w.dataDir().path()))
    kept = kept || f.path().filename().string().rfind("Promodata.Gd.unreadable", 0) == 0;
  EXPECT_TRUE(kept);
  EXPECT_TRUE(m.ui.isActive(kButton));
  ASSERT_TRUE(m.press(kButton));
  EXPECT_EQ(m.w->services().analytics->events().back().name, "PromoClicked");
}
