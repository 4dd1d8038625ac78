#pragma once
// The game's entry into the main thread: any thread may hand a routine (or
// a plain call) to the engine's dispatcher; it starts on the main thread at
// the next frame, in arrival order, on behalf of a component. When that
// component has been destroyed by then, the work is dropped.
#include <functional>

#include "engine/core/engine.h"

namespace MainThreadDispatcher {

// Starts routine() as a routine of owner on the main thread's next frame.
void EnqueueRoutine(kv::Component& owner, std::function<kv::Routine()> routine);
// Runs fn on the main thread's next frame while owner is alive.
void Enqueue(kv::Component& owner, std::function<void()> fn);

}  // namespace MainThreadDispatcher
