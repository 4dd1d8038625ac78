#pragma once
// Storage for components, one pool per component type, so that the
// components a frame updates one after another sit next to each other in
// memory instead of wherever the heap put them. Each pool hands out blocks
// from chunks that grow geometrically and takes freed blocks back for reuse;
// chunks are returned when the engine that owns the pools goes away.
//
// Under the address sanitizer every block is its own allocation, so that a
// use after free is still caught.
#include <cstddef>
#include <memory>
#include <new>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace kv {

class Component;

class ComponentPool {
 public:
  ComponentPool(std::size_t blockSize, std::size_t alignment);
  ~ComponentPool();
  ComponentPool(const ComponentPool&) = delete;
  ComponentPool& operator=(const ComponentPool&) = delete;

  void* allocate();
  void release(void* block);

  std::size_t blockSize() const { return blockSize_; }
  std::size_t blocksInUse() const { return inUse_; }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  std::size_t blockSize_;
  std::align_val_t alignment_;
  std::vector<void*> chunks_;
  std::size_t nextChunkBlocks_ = 16;
  char* bump_ = nullptr;        // next unused block of the newest chunk
  std::size_t bumpLeft_ = 0;    // blocks left there
  FreeBlock* free_ = nullptr;   // released blocks, newest first
  std::size_t inUse_ = 0;
};

// Destroys a pooled component and gives its block back to its pool.
struct ComponentDeleter {
  ComponentPool* pool = nullptr;
  void operator()(Component* c) const;
};
using ComponentPtr = std::unique_ptr<Component, ComponentDeleter>;

// The pools of one engine, by component type.
class ComponentPools {
 public:
  template <class T, class... Args>
  ComponentPtr make(Args&&... args) {
    ComponentPool& pool = poolFor(typeid(T), sizeof(T), alignof(T));
    void* block = pool.allocate();
    try {
      return ComponentPtr(new (block) T(std::forward<Args>(args)...), ComponentDeleter{&pool});
    } catch (...) {
      pool.release(block);
      throw;
    }
  }

 private:
  ComponentPool& poolFor(std::type_index type, std::size_t size, std::size_t alignment);
  std::unordered_map<std::type_index, std::unique_ptr<ComponentPool>> pools_;
};

}  // namespace kv
