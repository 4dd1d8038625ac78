#pragma once
// Game-level fixtures for tests: a profile store with the shipped default
// data in the test world's data directory.
#include "content/profile_store_builder.h"
#include "tests/support/test_world.h"

namespace kv::test {

inline PlayerDataController& makeProfileStore(TestWorld& world) {
  return content::buildProfileStore(world.engine());
}

}  // namespace kv::test
