/*
 * Runs the panel's upload switch and its in-place name entry. EditName copies the stored name into
 * draft_ and captures the keyboard; from then on Update feeds typed text to type() and ends the
 * entry through confirm() or a cancel. The stored name changes only when confirm() succeeds, and
 * stopEditing() is the one way out that gives the keys back. The message line reports the outcome
 * of the latest action.
 */
#include "game/menus/world_board_menu.h"

#include "engine/services/services.h"
#include "engine/services/world_board.h"

namespace {

constexpr std::size_t kLongestName = 16;
constexpr const char* kOnlyThese = "A name holds only letters A-Z, digits, spaces and - _ .";
constexpr const char* kOffline = "No world board is set: your bests stay on this computer.";
constexpr const char* kHint = "Click the name (or press Enter) to type it.";

}  // namespace

WorldBoardMenu::WorldBoardMenu() {
  expose("SetUploads", &WorldBoardMenu::SetUploads);
  expose("EditName", &WorldBoardMenu::EditName);
  expose("Show", &WorldBoardMenu::Show);
  expose("Hide", &WorldBoardMenu::Hide);
}

void WorldBoardMenu::OnEnable() {
  // Set without a change event, since showing the stored setting is not a choice by the player.
  if (kv::Toggle* t = uploads.getIfAlive()) t->setIsOnWithoutNotify(kv::worldBoardUploadsOn(engine().services()));
  refresh();
  // Without a board the choices are kept for when one is set.
  say(engine().services().worldBoard.empty() ? kOffline : kHint, false);
}

// A panel hidden in the middle of an entry must release the keyboard, or the menus would stay deaf
// to it. The unfinished draft is dropped.
void WorldBoardMenu::OnDisable() { stopEditing(); }

void WorldBoardMenu::say(const std::string& text, bool refused) {
  if (kv::Text* m = message.getIfAlive()) {
    m->text = text;
    m->color = refused ? refusedColour : messageColour;
  }
}

void WorldBoardMenu::refresh() {
  kv::Text* t = name.getIfAlive();
  if (!t) return;
  if (editing_) {
    // The underscore acts as a cursor in the caption and is not added to draft_.
    t->text = draft_ + "_";
  } else {
    const std::string stored = kv::playerName(engine().services());
    t->text = stored.empty() ? "(no name)" : stored;
  }
}

void WorldBoardMenu::SetUploads(bool on) {
  kv::setWorldBoardUploads(engine().services(), on);
  say(on ? "Your new bests go to the world board." : "Nothing is sent to the world board.", false);
}

void WorldBoardMenu::EditName() {
  // A second click during an entry would otherwise overwrite the draft with the stored name.
  if (editing_) return;
  editing_ = true;
  draft_ = kv::playerName(engine().services());
  // The menus do not see the keys that type it (Esc and Backspace among them).
  engine().input().setCaptured(true);
  engine().input().setTextEntry(true);
  refresh();
  say("Type your name, then Enter (Esc: keep the old one).", false);
}

void WorldBoardMenu::stopEditing() {
  // Without an entry under way there is no capture of this panel's to release, so OnDisable may
  // call this at any time.
  if (!editing_) return;
  editing_ = false;
  draft_.clear();
  engine().input().setCaptured(false);
  engine().input().setTextEntry(false);
  refresh();
}

// Each character as it comes: one a name holds goes in, up to the longest
// name; anything else (a character beyond A-Z, a symbol) is refused.
void WorldBoardMenu::type(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The remaining bytes of a multi-byte character are skipped with its first, so it is refused
    // once and not byte by byte.
    if (c >= 0x80) {
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
      say(kOnlyThese, true);
    } else if (!kv::isPlayerNameCharacter(static_cast<char>(c))) {
      say(kOnlyThese, true);
    } else if (draft_.size() >= kLongestName) {
      say("A name is at most 16 characters long.", true);
    } else {
      draft_ += static_cast<char>(c);
    }
  }
  refresh();
}

void WorldBoardMenu::confirm() {
  // A returned problem leaves the entry open with its draft intact, so the player can correct it.
  if (std::optional<std::string> problem = kv::setPlayerName(engine().services(), draft_)) {
    say(*problem + ".", true);
    return;
  }
  // Copied because stopEditing() clears draft_ before the message needs it.
  const std::string kept = draft_;
  stopEditing();
  say(kept.empty() ? "No name: your times show without one." : "Your times show as " + kept + ".", false);
}

void WorldBoardMenu::Update() {
  const kv::Input& in = engine().input();
  if (!editing_) {
    // The return that follows keeps the Enter that opens the entry from also confirming it in the
    // same frame.
    if (in.GetKeyDown(kv::Key::Return)) EditName();
    return;
  }
  // Text is taken in before Enter is looked at, so characters arriving in the same frame still
  // belong to the confirmed name.
  if (!in.typedText().empty()) type(in.typedText());
  if (in.capturedKeyDown(kv::Key::Backspace) && !draft_.empty()) {
    draft_.pop_back();
    refresh();
  }
  if (in.capturedKeyDown(kv::Key::Return)) {
    confirm();
  } else if (in.capturedKeyDown(kv::Key::Escape) || in.capturedKeyDown(kv::Key::Pause)) {
    stopEditing();
    say("Kept as it was.", false);
  }
}
