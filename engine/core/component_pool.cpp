/*
 * Serves component memory by type: allocate() prefers the newest released block, then the next
 * block of the newest chunk, then a new chunk. release() threads a block onto the free list, and
 * ComponentDeleter destroys the component before that happens. Chunks are freed only with the
 * pool, so its components must be gone by then.
 */
#include "engine/core/component_pool.h"

#include <algorithm>

#include "engine/core/object.h"

#if defined(__SANITIZE_ADDRESS__)
#define KV_POOL_EACH_BLOCK_ALONE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_POOL_EACH_BLOCK_ALONE 1
#endif
#endif

namespace kv {

namespace {
constexpr std::size_t kMaxChunkBlocks = 1024;
}

// A block must hold a FreeBlock, because a released block stores the list link in itself. Rounding
// up keeps consecutive blocks aligned: size 40 at alignment 16 gives 55 / 16 * 16 = 48.
ComponentPool::ComponentPool(std::size_t blockSize, std::size_t alignment)
    : blockSize_((std::max(blockSize, sizeof(FreeBlock)) + alignment - 1) / alignment * alignment),
      alignment_(static_cast<std::align_val_t>(alignment)) {}

ComponentPool::~ComponentPool() {
  for (void* chunk : chunks_) ::operator delete(chunk, alignment_);
}

void* ComponentPool::allocate() {
  ++inUse_;
#ifdef KV_POOL_EACH_BLOCK_ALONE
  return ::operator new(blockSize_, alignment_);
#else
  if (free_) {
    FreeBlock* b = free_;
    free_ = b->next;
    return b;
  }
  // Chunks hold 16, 32, 64 and so on up to 1024 blocks. A new one is made only when the last is
  // used up, so no block is lost.
  if (bumpLeft_ == 0) {
    chunks_.push_back(::operator new(blockSize_ * nextChunkBlocks_, alignment_));
    bump_ = static_cast<char*>(chunks_.back());
    bumpLeft_ = nextChunkBlocks_;
    nextChunkBlocks_ = std::min(nextChunkBlocks_ * 2, kMaxChunkBlocks);
  }
  void* b = bump_;
  bump_ += blockSize_;
  --bumpLeft_;
  return b;
#endif
}

void ComponentPool::release(void* block) {
  --inUse_;
#ifdef KV_POOL_EACH_BLOCK_ALONE
  ::operator delete(block, alignment_);
#else
  free_ = new (block) FreeBlock{free_};
#endif
}

void ComponentDeleter::operator()(Component* c) const {
  if (!c) return;
  // The block starts at the most derived object, which a base other than the
  // first would not.
  void* block = dynamic_cast<void*>(c);
  // The block address is taken before this call because dynamic_cast needs an object that is still
  // alive.
  c->~Component();
  pool->release(block);
}

ComponentPool& ComponentPools::poolFor(std::type_index type, std::size_t size, std::size_t alignment) {
  auto& pool = pools_[type];
  // Pools are held by pointer so that deleters can keep their address while the map grows.
  if (!pool) pool = std::make_unique<ComponentPool>(size, std::max(alignment, alignof(std::max_align_t)));
  return *pool;
}

}  // namespace kv
