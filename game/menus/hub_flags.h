#pragma once
// The hub's static flags that cross a scene load: the level scene sets them
// so that the next menu scene opens the level selection (or the rank-up
// popup) directly. They are static members of MainMenuManager, declared here
// so the level scene can set them without the rest of the hub.
struct MainMenuManagerFlags {
  static inline bool isRankUp = false;
  static inline bool isGoToGrage = false;
  static inline bool isGoToCampaign = false;
  static inline bool isGoToMega = false;
};
