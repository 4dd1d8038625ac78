/*
 * Looks up UI objects by path and turns a failed read or press into a recorded test failure.
 * ADD_FAILURE does not stop the test, so the caller still gets a fallback: false, an empty string,
 * -1 or nullptr. isActive treats a missing object as plain false, with no failure.
 */
#include "tests/support/ui_driver.h"

#include <gtest/gtest.h>

namespace kv::test {

bool UiDriver::isActive(const std::string& path) const {
  GameObject* go = object(path);
  return go && go->activeInHierarchy();
}

bool UiDriver::press(const std::string& path) {
  auto outcome = content::ui::pressControl(engine_, path);
  if (outcome != content::ui::PressOutcome::Pressed) {
    ADD_FAILURE() << "Cannot press '" << path << "': " << content::ui::toString(outcome);
    return false;
  }
  return true;
}

std::string UiDriver::text(const std::string& path) const {
  const Text* t = content::ui::labelAt(engine_, path);
  if (!t) {
    ADD_FAILURE() << "No label at '" << path << "'";
    return {};
  }
  return t->text;
}

float UiDriver::fill(const std::string& path) const {
  GameObject* go = object(path);
  const Image* img = go ? go->GetComponent<Image>() : nullptr;
  if (!img) {
    ADD_FAILURE() << "No image at '" << path << "'";
    return -1;
  }
  return img->fillAmount();
}

const Texture* UiDriver::picture(const std::string& path) const {
  GameObject* go = object(path);
  const Image* img = go ? go->GetComponent<Image>() : nullptr;
  if (!img) {
    ADD_FAILURE() << "No image at '" << path << "'";
    return nullptr;
  }
  // An image without a sprite also gives nullptr, but records no failure.
  return img->sprite.get();
}

}  // namespace kv::test
