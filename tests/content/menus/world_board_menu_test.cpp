// The settings popup's WORLD BOARD panel as a player uses it: the switch is
// kept in the preferences, and the name is typed in place: characters a name
// cannot hold are refused as they come, a name the board would refuse is not
// kept, Esc keeps the old one, an empty one means no name.
#include <gtest/gtest.h>

#include "engine/services/prefs.h"
#include "engine/services/world_board.h"
#include "tests/content/menus/menu_world.h"

using kv::Key;
using menutest::MenuWorld;

namespace {

const std::string kPanel = "PopupCanvas/Settings/Frame/Card/WorldBoard/";

struct Typist {
  MenuWorld& m;
  void tap(Key k) {
    m.w->input().tapKey(k);
    m.w.frames(2);
  }
  void type(const std::string& text) {
    m.w->input().typeText(text);
    m.w.frames(1);
  }
  std::string name() const { return m.ui.text(kPanel + "Name/Text"); }
  std::string message() const { return m.ui.text(kPanel + "Message"); }
  std::string stored() const {
    kv::PreferenceStore kept(m.w.dataDir().file(kv::PreferenceStore::kFileName), m.w.log());
    return kept.GetString(kv::kPlayerNamePref, "(none stored)");
  }
};

}  // namespace

TEST(WorldBoardMenu, TheSwitchIsKeptAndTheNameIsTypedInPlace) {
  MenuWorld m;
  m.bootIntoMenus();
  m.press("MenuCanvas/MainMenu/Settings");
  m.press("PopupCanvas/Settings/Frame/Card/WorldBoardButton");
  ASSERT_TRUE(m.ui.isActive(kPanel + "Uploads"));
  Typist t{m};
  EXPECT_EQ(t.name(), "(no name)");
  EXPECT_EQ(t.message(), "No world board is set: your bests stay on this computer.");

  // The switch: on by default, off kept.
  auto* toggle = m.ui.object(kPanel + "Uploads")->GetComponent<kv::Toggle>();
  EXPECT_TRUE(toggle->isOn());
  m.press(kPanel + "Uploads");
  EXPECT_FALSE(kv::worldBoardUploadsOn(m.w->services()));
  {
    kv::PreferenceStore kept(m.w.dataDir().file(kv::PreferenceStore::kFileName), m.w.log());
    EXPECT_EQ(kept.GetInt(kv::kWorldBoardUploadsPref, 1), 0);
  }

  // A click starts the entry; what a name cannot hold is refused as it is typed.
  m.press(kPanel + "Name");
  EXPECT_EQ(t.name(), "_");
  t.type("Ace");
  t.type("!");
  EXPECT_EQ(t.message(), "A name holds only letters A-Z, digits, spaces and - _ .");
  t.type("\xc3\xa9");  // é
  t.type(" Driver-2.0_xyz");  // 3 + 15 > 16: the last two are refused
  EXPECT_EQ(t.name(), "Ace Driver-2.0_x_");
  EXPECT_EQ(t.message(), "A name is at most 16 characters long.");
  // Keys typing the name never reach the menus: Backspace is no back key here.
  t.tap(Key::Backspace);
  t.tap(Key::Backspace);
  EXPECT_TRUE(m.ui.isActive(kPanel + "Name"));
  t.tap(Key::Return);
  EXPECT_EQ(t.stored(), "Ace Driver-2.0");
  EXPECT_EQ(t.name(), "Ace Driver-2.0");
  EXPECT_EQ(t.message(), "Your times show as Ace Driver-2.0.");

  // A name the board would refuse is not kept; the entry stays open.
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case refused[] = {{"A", "A name is at least 2 characters long."},
                          {"Ace ", "A name cannot start or end with a space."},
                          {" Ace", "A name cannot start or end with a space."}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.typed);
    t.tap(Key::Return);  // Enter on the panel starts the entry too
    for (int i = 0; i < 16; ++i) t.tap(Key::Backspace);
    t.type(c.typed);
    t.tap(Key::Return);
    EXPECT_EQ(t.message(), c.message);
    EXPECT_EQ(t.stored(), "Ace Driver-2.0");
    t.tap(Key::Escape);  // keeps the old one
    EXPECT_EQ(t.message(), "Kept as it was.");
    EXPECT_EQ(t.name(), "Ace Driver-2.0");
    EXPECT_TRUE(m.ui.isActive(kPanel + "Name"));
  }

  // Emptied: no name.
  m.press(kPanel + "Name");
  for (int i = 0; i < 16; ++i) t.tap(Key::Backspace);
  t.tap(Key::Return);
  EXPECT_EQ(t.stored(), "");
  EXPECT_EQ(t.name(), "(no name)");

  m.press(kPanel + "Done");
  EXPECT_FALSE(m.ui.isActive(kPanel + "Name"));
  EXPECT_TRUE(m.ui.isActive("PopupCanvas/Settings/Frame/Card/WorldBoardButton"));
}
