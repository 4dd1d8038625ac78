// The player's keys: rebinding moves a key between actions but never leaves
// one without a key nor takes the menus' keys, and the set survives the
// preference store (a damaged stored set falls back to the defaults).
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/key_bindings.h"
#include "engine/services/prefs.h"
#include "tests/support/test_world.h"

using kv::Action;
using kv::Key;
using kv::KeyBindings;

// Checks the rules for changing the player's keys, then the trip of a changed set through the
// preference store and back. A default-built KeyBindings is the starting point and also the
// yardstick for "nothing changed". rebind answers with a text when it refuses and with an empty
// optional when it accepts, so a false result means success throughout.
TEST(KeyBindings, RebindingMovesKeysAndRefusesToLeaveAnActionWithout) {
  struct Case {
    const char* name;
    Action action;
    int slot;
    Key key;
    bool refused;
    // For example, S put in slot 0 of Gas replaces Up and is taken from Brake, giving S and W for
    // Gas and leaving Down for Brake.
    std::vector<Key> gas, brake, handbrake;  // afterwards
  } cases[] = {
      {"a free key replaces a slot", Action::Gas, 1, Key::I, false, {Key::Up, Key::I}, {Key::Down, Key::S}, {Key::Space}},
      {"a second key for a one-key action", Action::Handbrake, 1, Key::H, false, {Key::Up, Key::W}, {Key::Down, Key::S},
       {Key::Space, Key::H}},
      {"taken from an action that keeps another", Action::Gas, 0, Key::S, false, {Key::S, Key::W}, {Key::Down},
       {Key::Space}},
      {"the only key of another action", Action::Gas, 1, Key::Space, true, {Key::Up, Key::W}, {Key::Down, Key::S},
       {Key::Space}},
      {"the action's own keys swap", Action::Gas, 0, Key::W, false, {Key::W, Key::Up}, {Key::Down, Key::S},
       {Key::Space}},
      {"the back key", Action::Gas, 0, Key::Escape, true, {Key::Up, Key::W}, {Key::Down, Key::S}, {Key::Space}},
      {"a function key", Action::Nitro, 0, Key::F12, true, {Key::Up, Key::W}, {Key::Down, Key::S}, {Key::Space}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyBindings b;
    const std::optional<std::string> refusal = b.rebind(c.action, c.slot, c.key);
    EXPECT_EQ(refusal.has_value(), c.refused) << refusal.value_or("");
    EXPECT_EQ(b.keys(Action::Gas), c.gas);
    EXPECT_EQ(b.keys(Action::Brake), c.brake);
    EXPECT_EQ(b.keys(Action::Handbrake), c.handbrake);
    if (c.refused) {
      EXPECT_EQ(b, KeyBindings()) << "a refusal changes nothing";
    }
    // Covers the actions that have no expected list in the table, such as Nitro.
    for (int a = 0; a < kv::kActionCount; ++a) EXPECT_FALSE(b.keys(static_cast<Action>(a)).empty());
  }
  // The one rebind on this set is refused, so the checks after it read the default keys.
  KeyBindings b;
  EXPECT_EQ(*b.rebind(Action::Gas, 1, Key::Space), "Space is the only key for Handbrake: give it another first");
  EXPECT_EQ(b.keysText(Action::Gas), "Up / W");
  EXPECT_EQ(b.keysText(Action::Nitro), "Shift");
  EXPECT_EQ(b.actionOf(Key::G), Action::Ghost);
  EXPECT_EQ(KeyBindings::padKey(Action::Reset), Key::PadY);
}

TEST(KeyBindings, KeptInThePreferencesAndADamagedSetGivesTheDefaults) {
  kv::test::TempDir dir;
  kv::Log log;
  const std::string file = dir.file("prefs.json");
  KeyBindings changed;
  ASSERT_FALSE(changed.rebind(Action::Nitro, 0, Key::N));
  ASSERT_FALSE(changed.rebind(Action::Gas, 1, Key::I));
  {
    // This store is saved and gone before the next one opens the same file, so the set compared
    // below was read from disk.
    kv::PreferenceStore prefs(file, log);
    changed.save(prefs);
    prefs.Save();
    // Keys are stored by name in slot order: N took slot 0 and the default in slot 1 stayed.
    EXPECT_EQ(prefs.GetString("KeyNitro"), "N,Right Shift");
  }
  kv::PreferenceStore prefs(file, log);
  EXPECT_EQ(KeyBindings::load(prefs), changed);

  struct Damage {
    const char* key;
    const char* text;
  } damages[] = {{"KeyBrake", "W"}, {"KeyGhost", "Esc"}, {"KeyGas", "Nonsense,Up"}};
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.text);
    // A separate file for each damage keeps the other actions without a stored entry, so they load
    // their defaults.
    kv::PreferenceStore fresh(dir.file(std::string("damaged-") + d.key + ".json"), log);
    fresh.SetString(d.key, d.text);
    const KeyBindings loaded = KeyBindings::load(fresh);
    if (std::string(d.text) == "Nonsense,Up") {
      // The unreadable name is skipped and W is not filled back in, so Gas ends with one key.
      EXPECT_EQ(loaded.keys(Action::Gas), std::vector<Key>{Key::Up}) << "the names it can read";
    } else {
      EXPECT_EQ(loaded, KeyBindings()) << "two actions on one key, or a menu key: the defaults";
    }
  }
}
