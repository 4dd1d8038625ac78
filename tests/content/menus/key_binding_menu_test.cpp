// The settings popup's KEYS panel as a player uses it: a press on a key's
// control waits for the next key and binds it (kept in the preferences), a
// key that would leave another action without one is refused with a
// message, Esc keeps the key and leaves the popup open, DEFAULTS puts every
// key back.
#include <gtest/gtest.h>

#include "engine/services/prefs.h"
#include "tests/content/menus/menu_world.h"

using kv::Action;
using kv::Key;
using menutest::MenuWorld;

TEST(KeyBindingMenu, AKeyIsBoundByPressingItAndARebindingThatLeavesAnActionKeylessIsRefused) {
  const std::string keys = "PopupCanvas/Settings/Frame/Card/Keys/";
  MenuWorld m;
  m.bootIntoMenus();
  m.press("MenuCanvas/MainMenu/Settings");
  m.press("PopupCanvas/Settings/Frame/Card/KeysButton");
  ASSERT_TRUE(m.ui.isActive(keys + "Row1Key2"));
  EXPECT_EQ(m.ui.text(keys + "Row1Key1/Text"), "Up");
  EXPECT_EQ(m.ui.text(keys + "Row1Key2/Text"), "W");
  auto tap = [&](Key k) {
    m.w->input().tapKey(k);
    m.w.frames(2);
  };

  m.press(keys + "Row1Key2");  // Gas, second key
  EXPECT_EQ(m.ui.text(keys + "Row1Key2/Text"), "...");
  tap(Key::I);
  EXPECT_EQ(m.w->input().bindings().keys(Action::Gas), (std::vector<Key>{Key::Up, Key::I}));
  EXPECT_EQ(m.ui.text(keys + "Row1Key2/Text"), "I");
  EXPECT_EQ(m.ui.text(keys + "Message"), "Gas: Up / I");
  kv::PreferenceStore kept(m.w.dataDir().file(kv::PreferenceStore::kFileName), m.w.log());
  EXPECT_EQ(kv::KeyBindings::load(kept).keys(Action::Gas), (std::vector<Key>{Key::Up, Key::I}));

  // Space is the handbrake's only key: refused, nothing changes.
  m.press(keys + "Row1Key1");
  tap(Key::Space);
  EXPECT_EQ(m.ui.text(keys + "Message"), "Space is the only key for Handbrake: give it another first.");
  EXPECT_EQ(m.w->input().bindings().keys(Action::Gas), (std::vector<Key>{Key::Up, Key::I}));
  EXPECT_EQ(m.w->input().bindings().keys(Action::Handbrake), std::vector<Key>{Key::Space});

  // Esc while waiting keeps the key, and the popup stays open.
  m.press(keys + "Row8Key1");
  tap(Key::Escape);
  EXPECT_EQ(m.ui.text(keys + "Message"), "Kept as it was.");
  EXPECT_TRUE(m.ui.isActive(keys + "Row8Key1"));
  EXPECT_EQ(m.w->input().bindings().keys(Action::Ghost), std::vector<Key>{Key::G});

  m.press(keys + "Defaults");
  EXPECT_EQ(m.w->input().bindings(), kv::KeyBindings());
  m.press(keys + "Done");
  EXPECT_FALSE(m.ui.isActive(keys + "Row1Key1"));
  EXPECT_TRUE(m.ui.isActive("PopupCanvas/Settings/Frame/Card/KeysButton"));
}
