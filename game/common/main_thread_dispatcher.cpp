#include "game/common/main_thread_dispatcher.h"

#include "engine/services/dispatcher.h"
#include "engine/services/services.h"

namespace MainThreadDispatcher {

void EnqueueRoutine(kv::Component& owner, std::function<kv::Routine()> routine) {
  kv::Ref<kv::Component> target(owner);
  owner.engine().services().dispatcher->post([target, routine = std::move(routine)] {
    if (kv::Component* c = target.getIfAlive()) c->StartCoroutine(routine());
  });
}

void Enqueue(kv::Component& owner, std::function<void()> fn) {
  kv::Ref<kv::Component> target(owner);
  kv::Engine* engine = &owner.engine();
  owner.engine().services().dispatcher->post([target, engine, fn = std::move(fn)] {
    if (kv::Component* c = target.getIfAlive()) engine->safeCall(c, "dispatched call", fn);
  });
}

}  // namespace MainThreadDispatcher
