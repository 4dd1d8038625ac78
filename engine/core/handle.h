#pragma once
// Weak handles. Static `instance` fields and designer references hold these:
// they test false once their target is destroyed, and using a dead one throws
// DeadReferenceError instead of touching freed memory.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace kv {

std::string demangle(const char* mangled);

class DeadReferenceError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Shared liveness flag of one engine object.
struct Life {
  bool alive = true;
};

// Base of everything the engine owns and can destroy.
class Object {
 public:
  Object() : life_(std::make_shared<Life>()) {}
  virtual ~Object() { life_->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  bool alive() const { return life_->alive; }
  const std::shared_ptr<Life>& lifeHandle() const { return life_; }

 protected:
  void markDead() { life_->alive = false; }

 private:
  std::shared_ptr<Life> life_;
  friend class Engine;
};

[[noreturn]] void throwDeadReference(const char* typeName);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = p->lifeHandle();
  }
  Ref(T& p) : Ref(&p) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : ptr_(o.ptr_), life_(o.life_) {}

  explicit operator bool() const noexcept { return ptr_ && life_ && life_->alive; }
  bool alive() const noexcept { return static_cast<bool>(*this); }
  // True when the handle was set and its target has been destroyed since.
  bool dangling() const noexcept { return ptr_ && !(life_ && life_->alive); }

  T* get() const {
    if (!*this) throwDeadReference(ptr_ ? typeid(T).name() : nullptr);
    return ptr_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  // nullptr when unset or dead.
  T* getIfAlive() const noexcept { return *this ? ptr_ : nullptr; }

  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }
  template <class U>
  bool operator==(const Ref<U>& o) const noexcept {
    return getIfAlive() == o.getIfAlive();
  }
  bool operator==(const T* p) const noexcept { return getIfAlive() == p; }

  // Downcast (nullptr handle when the target is not a U).
  template <class U>
  Ref<U> as() const {
    return Ref<U>(dynamic_cast<U*>(getIfAlive()));
  }

 private:
  template <class U>
  friend class Ref;
  T* ptr_ = nullptr;
  std::shared_ptr<Life> life_;
};

}  // namespace kv
