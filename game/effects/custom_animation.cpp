/*
 * Start runs one play coroutine per animation found, and they all draw their clips and offsets
 * from the shared random_.
 */
#include "game/effects/custom_animation.h"

#include "engine/services/random.h"
#include "engine/services/services.h"

using namespace kv;

void Custom_Animation::Start() {
  random_.seed(static_cast<std::uint64_t>(engine().services().random->range(0, 0x7FFFFFFF)));
  for (Animation* animation : gameObject().GetComponentsInChildren<Animation>())
    StartCoroutine(play(Ref<Animation>(animation)));
}

Routine Custom_Animation::play(Ref<Animation> animation) {
  while (animation && !names.empty()) {
    Random& random = random_;
    // Every clip of the list can be drawn, the last one included.
    const std::string& clip = names[static_cast<std::size_t>(random.range(0, static_cast<int>(names.size())))];
    const float s = random.range(0.0f, kLongestStart);
    animation->wrapMode = WrapMode::Loop;
    animation->CrossFade(clip);
    animation->setTime(clip, s);
    // The start offset doubles as the wait: a draw of 2.5 starts 2.5 s into the clip and picks
    // again 2.5 s later.
    co_await WaitForSeconds(s);
  }
}
