#include "game/effects/ui_effects.h"

#include "game/effects/tween.h"

using namespace kv;

namespace {

template <class Element>
Routine blinkLoop(Ref<Element> element, float halfPeriod) {
  for (;;) {
    if (element) element->setEnabled(true);
    co_await WaitForSeconds(halfPeriod);
    if (element) element->setEnabled(false);
    co_await WaitForSeconds(halfPeriod);
  }
}

}  // namespace

void BlinkImage::OnEnable() { StartCoroutine(blink()); }
Routine BlinkImage::blink() { return blinkLoop(flashingText, kHalfPeriod); }

void BlinkText::OnEnable() { StartCoroutine(blink()); }
Routine BlinkText::blink() { return blinkLoop(flashingText, kHalfPeriod); }

SelfDecativator::SelfDecativator() { expose("Deactivate", &SelfDecativator::Deactivate); }

void SelfDecativator::OnEnable() {
  // Delayed calls outlive a deactivation: drop the one still pending from
  // the last enable, or it would switch this showing off early.
  CancelInvoke("Deactivate");
  Invoke("Deactivate", deactiveTime);
}

void SelfDecativator::Deactivate() { gameObject().SetActive(false); }

void ScaleSample::OnEnable() {
  const Vec3 s = transform().localScale();
  tween::scaleFrom(gameObject(), {0, 0, s.z}, kSeconds, tween::Ease::InOutExpo);
}
