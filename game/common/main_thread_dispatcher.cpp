/*
 * Posts work to the engine's dispatcher with a reference to its owner, and checks that the owner
 * is alive only when the work is about to run.
 */
#include "game/common/main_thread_dispatcher.h"

#include "engine/services/dispatcher.h"
#include "engine/services/services.h"

namespace MainThreadDispatcher {

void EnqueueRoutine(kv::Component& owner, std::function<kv::Routine()> routine) {
  kv::Ref<kv::Component> target(owner);
  // Shared ownership lets the function outlive the posted closure, because the started routine may
  // still need it after later suspensions.
  auto maker = std::make_shared<std::function<kv::Routine()>>(std::move(routine));
  owner.engine().services().dispatcher->post([target, maker] {
    kv::Component* c = target.getIfAlive();
    if (!c) return;
    kv::Routine r = (*maker)();
    r.hold(maker);  // the routine may be a lambda whose captures it reads
    c->StartCoroutine(std::move(r));
  });
}

void Enqueue(kv::Component& owner, std::function<void()> fn) {
  kv::Ref<kv::Component> target(owner);
  kv::Engine* engine = &owner.engine();
  owner.engine().services().dispatcher->post([target, engine, fn = std::move(fn)] {
    // The call goes through the engine's safeCall under the owner's name, not directly.
    if (kv::Component* c = target.getIfAlive()) engine->safeCall(c, "dispatched call", fn);
  });
}

}  // namespace MainThreadDispatcher
