#pragma once
// Routines: C++20 coroutines a component starts and the engine resumes.
//
//   kv::Routine Splash::Boot() {
//     co_await kv::WaitForSeconds(5);
//     ...
//   }
//
// A routine runs at once up to its first wait. Waits count game time
// (WaitForSeconds), unscaled real time (WaitForSecondsRealtime), one frame
// (NextFrame) or a condition checked every frame (WaitUntil, used for web
// requests). A component's routines stop when its object is deactivated or
// destroyed.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace kv {

struct Wait {
  enum class Kind { None, Frame, GameSeconds, RealSeconds, Until };
  Kind kind = Kind::None;
  double seconds = 0;           // duration as asked
  double until = 0;             // deadline, filled in by the scheduler
  long frame = 0;               // frame in which the wait began
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type {
    Wait wait;
    std::exception_ptr error;
    std::shared_ptr<void> held;  // kept alive as long as the routine
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  // Keeps p alive until the routine ends: a coroutine lambda's captures live
  // in the lambda object, which must outlive the routine it started.
  void hold(std::shared_ptr<void> p) {
    if (h_) h_.promise().held = std::move(p);
  }

 private:
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter WaitForSeconds(double s) { return {Wait{Wait::Kind::GameSeconds, s, 0, 0, {}}}; }
inline detail::WaitAwaiter WaitForSecondsRealtime(double s) { return {Wait{Wait::Kind::RealSeconds, s, 0, 0, {}}}; }
inline detail::WaitAwaiter NextFrame() { return {Wait{Wait::Kind::Frame, 0, 0, 0, {}}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> c) {
  return {Wait{Wait::Kind::Until, 0, 0, 0, std::move(c)}};
}
// Waits until a request-like object (anything with isDone()) has finished.
template <class Request>
detail::WaitAwaiter WaitForRequest(Request request) {
  return WaitUntil([request] { return request->isDone(); });
}

}  // namespace kv
