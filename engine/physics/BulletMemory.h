// Bullet's memory (internal to the physics module): blocks by size class, cut from slabs that are
// kept for the run, so the bodies, pairs, contacts and collision algorithms that play makes and
// ends reuse memory instead of going to the heap each time. Blocks too big for a class, and the
// slabs themselves, come from the heap functions below.
#pragma once

#include <cstddef>

namespace engine::internal {

// Puts the blocks under Bullet, once; the physics world does it before making anything. Blocks
// Bullet took before that go back to the heap as before.
void UseBulletBlocks();

// The heap behind the blocks (malloc and free unless set): a benchmark counts what reaches it.
void SetBulletHeap(void* (*alloc)(size_t), void (*free)(void*));

}  // namespace engine::internal
