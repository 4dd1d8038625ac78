/*
 * Stores the tapped graphics level, or deletes the stored one for Auto, then colours the four
 * buttons from what the store now holds, so the lit button shows the saved choice.
 */
#include "content/menus/quality_picker.h"

#include "engine/render/quality.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"

namespace content::menus {

QualityPicker::QualityPicker() { expose("SetQuality", &QualityPicker::SetQuality); }

void QualityPicker::SetQuality(int level) {
  auto& prefs = engine().services().prefs;
  if (!prefs) return;
  const kv::GraphicsQuality q = kv::graphicsQualityFrom(level);
  if (q == kv::GraphicsQuality::Auto) prefs->DeleteKey(kv::kGraphicsQualityPref);
  else prefs->SetInt(kv::kGraphicsQualityPref, level);
  prefs->saveIfDirty();
  refresh();
}

// With nothing stored, the default -1 lights button 0; a stored 2 lights button 3.
void QualityPicker::refresh() {
  auto& prefs = engine().services().prefs;
  const int chosen = prefs ? static_cast<int>(kv::graphicsQualityFrom(prefs->GetInt(kv::kGraphicsQualityPref, -1))) : -1;
  for (int i = 0; i < 4; ++i)  // button i stands for level i - 1 (Auto is -1)
    if (kv::Image* img = buttons[static_cast<std::size_t>(i)].getIfAlive()) img->color = i - 1 == chosen ? chosenColor : otherColor;
}

}  // namespace content::menus
