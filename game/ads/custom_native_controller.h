#pragma once
// Sits on a menu panel with room for a native-style banner: while the panel
// is shown the standard banner gives way to the native banner, or to the
// game's own placeholder panel when no native banner has loaded.
#include "engine/core/engine.h"

class CustomNativeController : public kv::Component {
 public:
  kv::Ref<kv::GameObject> CustomNativeAd;
  bool isToCheckPvpLoading = false;

  void OnEnable() override;
  void OnDisable() override;
};
