#pragma once
// The game's entry into the main thread: any thread may hand a routine (or
// a plain call) to the engine's dispatcher; it starts on the main thread at
// the next frame, in arrival order, on behalf of a component. When that
// component has been destroyed by then, the work is dropped.
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/engine.h"
#include "engine/services/dispatcher.h"
#include "engine/services/services.h"

namespace MainThreadDispatcher {

// Starts routine() as a routine of owner on the main thread's next frame.
void EnqueueRoutine(kv::Component& owner, std::function<kv::Routine()> routine);
// Runs fn on the main thread's next frame while owner is alive.
void Enqueue(kv::Component& owner, std::function<void()> fn);

// Made on the main thread, a handler any thread may call (the ads SDK calls
// its notice handlers on its own thread): each call hands fn, with the
// call's arguments, to the main thread's next frame while owner is alive.
// The handler reaches neither owner nor the engine from the calling thread.
template <class... Args>
std::function<void(Args...)> OnMainThread(kv::Component& owner, std::type_identity_t<std::function<void(Args...)>> fn) {
  kv::Ref<kv::Component> target(owner);
  kv::Engine* engine = &owner.engine();
  kv::MainThreadDispatcher* dispatcher = owner.engine().services().dispatcher.get();
  auto shared = std::make_shared<std::function<void(Args...)>>(std::move(fn));
  return [target, engine, dispatcher, shared](Args... args) {
    dispatcher->post([target, engine, shared, args...] {
      if (kv::Component* c = target.getIfAlive()) engine->safeCall(c, "SDK notice", [&] { (*shared)(args...); });
    });
  };
}

}  // namespace MainThreadDispatcher
