// The ring of input messages: writers on the device threads, one reader on the main thread.
#include <guiBase/mvu_userInput.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>
#include <string.h>
#include <new>
#include <thread>

namespace
{
UserInputBuffer *buffer = nullptr;
}

thread_local UserInputBuffer::Draft *UserInputBuffer::open = nullptr;
thread_local int UserInputBuffer::lastDraft = 0;

void UserInputBuffer::beginMessage(int kind)
{
  for (int tries = 0;; tries++)
  {
    Draft &d = drafts[(lastDraft + tries) % DRAFTS];
    if (!d.taken.load(std::memory_order_relaxed) && !d.taken.exchange(true, std::memory_order_acquire))
    {
      lastDraft = int(&d - drafts);
      open = &d;
      break;
    }
    if (tries % DRAFTS == DRAFTS - 1)
      std::this_thread::yield();
  }
  open->overflow = false;
  open->size = 0;
  writeInt(kind);
  writeInt(0); // the length, set at the end
}

void UserInputBuffer::write(const void *src, int n)
{
  Draft &d = *open;
  if (n < 1 || d.overflow)
    return;
  if (uint32_t(n) > CAPACITY - d.size)
  {
    d.overflow = true;
    return;
  }
  memcpy(d.bytes + d.size, src, n);
  d.size += uint32_t(n);
}

void UserInputBuffer::endMessage()
{
  Draft &d = *open;
  uint32_t at = 0;
  if (!d.overflow && claim(d.size, at))
  {
    const uint32_t length = d.size - 8;
    memcpy(d.bytes + 4, &length, 4);
    place(d.bytes, d.size, at);
  }
  open = nullptr;
  d.taken.store(false, std::memory_order_release);
}

// Room for the whole message after the last claimed, or false when the unread and claimed bytes
// leave less. The freed count read first is never ahead of the claimed one read after it, but it
// may be behind by more than the capacity when other writers claimed meanwhile: then it is read again.
// A full ring first lets the reader run once, as a writer waiting for a lock would.
bool UserInputBuffer::claim(uint32_t size, uint32_t &at)
{
  for (bool yielded = false;;)
  {
    const uint32_t from = freed.load(std::memory_order_acquire);
    at = claimed.load(std::memory_order_relaxed);
    if (int64_t(size) > int64_t(CAPACITY) - int64_t(at - from))
    {
      if (from != freed.load(std::memory_order_acquire))
        continue; // the reader freed some meanwhile
      if (yielded)
        return false;
      std::this_thread::yield();
      yielded = true;
      continue;
    }
    if (claimed.compare_exchange_weak(at, at + size, std::memory_order_relaxed))
      return true;
  }
}

// The bytes go in before the head is marked, so a reader that sees the mark sees them.
void UserInputBuffer::place(const uint8_t *bytes, uint32_t size, uint32_t at)
{
  const uint32_t pos = at & MASK;
  const uint32_t first = size < CAPACITY - pos ? size : CAPACITY - pos;
  memcpy(data + pos, bytes, first);
  memcpy(data, bytes + first, size - first);
  ready[pos].store(1, std::memory_order_release);
}

// Messages become readable in the order of their room: the next one starts where the last found
// ends. Its mark is cleared here, before its room can go back to the writers.
void UserInputBuffer::findReady()
{
  while (ready[readySeen & MASK].load(std::memory_order_acquire))
  {
    ready[readySeen & MASK].store(0, std::memory_order_relaxed);
    uint32_t length = 0;
    for (uint32_t i = 0; i < 4; i++)
      length |= uint32_t(data[(readySeen + 4 + i) & MASK]) << (8 * i);
    readySeen += 8 + length;
  }
}

// With nothing more to read, whatever was taken goes back.
bool UserInputBuffer::available(int n)
{
  if (int64_t(n) <= int64_t(readySeen - readAt))
    return true;
  findReady();
  if (int64_t(n) <= int64_t(readySeen - readAt))
    return true;
  giveBack();
  return false;
}

void UserInputBuffer::giveBack()
{
  if (givenBack == readAt)
    return;
  givenBack = readAt;
  freed.store(readAt, std::memory_order_release);
}

// The bytes are copied before their space goes back to the writers, at the end of their message:
// a batch of messages at a time while more are ready, so the writers' line moves less often.
void UserInputBuffer::take(void *dst, int n)
{
  if (readAt == messageEnd)
  {
    // At a message's head: messages are found whole, so its length word is there. One that does
    // not lie within the ready bytes means the reads left the messages' bounds.
    uint32_t length = 0;
    for (uint32_t i = 0; i < 4; i++)
      length |= uint32_t(data[(readAt + 4 + i) & MASK]) << (8 * i);
    const uint32_t left = readySeen - readAt;
    messageEnd = left >= 8 && length <= left - 8 ? readAt + 8 + length : readAt;
  }
  if (dst)
  {
    const uint32_t at = readAt & MASK;
    const uint32_t first = uint32_t(n) < CAPACITY - at ? uint32_t(n) : CAPACITY - at;
    memcpy(dst, data + at, first);
    memcpy(static_cast<uint8_t *>(dst) + first, data, n - first);
  }
  readAt += uint32_t(n);
  if (int32_t(readAt - messageEnd) >= 0)
  {
    messageEnd = readAt;
    if (readAt - givenBack >= GIVE_BACK_BATCH)
      giveBack();
  }
}

bool UserInputBuffer::read(void *dst, int n)
{
  if (!available(n))
    return !(underflow = true);
  if (n > 0)
    take(dst, n);
  return true;
}

bool UserInputBuffer::skip(int n)
{
  if (!available(n))
    return !(underflow = true);
  if (n > 0)
    take(nullptr, n);
  return true;
}

int UserInputBuffer::readUpTo(void *dst, int n)
{
  if (n < 1)
    return 0;
  available(n); // finds what is ready
  const int readable = int(readySeen - readAt);
  n = n < readable ? n : readable;
  if (n > 0)
    take(dst, n);
  return n;
}

void create_user_input_buffer()
{
  if (!buffer)
    buffer = new (main_allocator->alloc(sizeof(UserInputBuffer))) UserInputBuffer;
}

UserInputBuffer *get_user_input_buffer() { return buffer; }

UserInputBuffer &begin_user_input_message(int kind)
{
  if (!buffer)
  {
    set_fatal_location("UserInput", 403);
    fatal_error_no_callbacks("msgBuffer is not initialized yet!");
  }
  buffer->beginMessage(kind);
  return *buffer;
}

void end_user_input_message() { buffer->endMessage(); }
