#pragma once
// Base of a component that exists once, is created on first use and
// survives scene loads.
#include "engine/core/engine.h"

template <class T>
class GenericSingletonClass : public kv::Component {
 public:
  static inline kv::Ref<T> instance;

  // The live T: the stored one, else one found among the loaded scenes'
  // objects, else a new object named after T holding a new T.
  static T& Instance(kv::Engine& engine) {
    if (!instance) {
      if (T* found = engine.findObjectOfType<T>(true)) {
        instance = found;
      } else {
        auto& go = engine.createObject(typeNameOf());
        T& created = go.AddComponent<T>();
        instance = &created;
      }
    }
    return *instance;
  }

  void Awake() override {
    engine().dontDestroyOnLoad(gameObject());
    if (instance && instance.getIfAlive() != static_cast<T*>(this)) {
      engine().destroy(gameObject());  // a second copy removes itself
    } else {
      instance = static_cast<T*>(this);
    }
  }

 private:
  static std::string typeNameOf() {
    std::string n = kv::demangle(typeid(T).name());
    auto colon = n.rfind("::");
    return colon == std::string::npos ? n : n.substr(colon + 2);
  }
};
