/*
 * Puts a header before each block so that layer_free can hand the block back to the allocator that
 * made it. Memory_Initialize sets the callbacks and refuses to change them while a system is live.
 */
#include "fmod_local.h"
#include <cstdlib>

namespace
{
FMOD_MEMORY_ALLOCCALLBACK user_alloc = nullptr;
FMOD_MEMORY_FREECALLBACK user_free = nullptr;
} // namespace

namespace fmodsi
{
// Blocks remember whose they are, so a change of callbacks never frees a block through the wrong one.
struct BlockHead
{
  FMOD_MEMORY_FREECALLBACK freeWith;
  size_t pad;
};

void *layer_alloc(size_t size)
{
  // The header has to fit as well, and the total must not overflow the unsigned the callback
  // takes.
  if (size > 0x7FFFFFF0u - sizeof(BlockHead))
    return nullptr;
  unsigned total = unsigned(size + sizeof(BlockHead));
  BlockHead *head = static_cast<BlockHead *>(user_alloc ? user_alloc(total, 0) : malloc(total));
  if (!head)
    return nullptr;
  head->freeWith = user_alloc ? user_free : nullptr;
  return head + 1;
}

void layer_free(void *p)
{
  if (!p)
    return;
  BlockHead *head = static_cast<BlockHead *>(p) - 1;
  if (head->freeWith)
    head->freeWith(head, 0);
  else
    free(head);
}
} // namespace fmodsi

FMOD_RESULT FMOD::Memory_Initialize(void *pool, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
  FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree)
{
  // A fixed pool is refused, and the three callbacks come together or not at all.
  if (pool || poollen != 0 || !useralloc != !userfree || !useralloc != !userrealloc)
    return FMOD_ERR_INVALID_PARAM;
  if (fmodsi::SystemImpl::live)
    return FMOD_ERR_INITIALIZED;
  user_alloc = useralloc;
  user_free = userfree;
  return FMOD_OK;
}
