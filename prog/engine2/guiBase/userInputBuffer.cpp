// The ring of input messages: writers on the device threads, one reader on the main thread.
#include <guiBase/mvu_userInput.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>
#include <string.h>
#include <new>

namespace
{
UserInputBuffer *buffer = nullptr;
}

UserInputBuffer::UserInputBuffer() { critsec_init(&section); }

void UserInputBuffer::beginMessage(int kind)
{
  critsec_enter(&section);
  overflow = false;
  writeInt(kind);
  lengthAt = written;
  writeInt(0);
}

void UserInputBuffer::write(const void *src, int n)
{
  if (n < 1)
    return;
  // The reader frees space at any time: a stale count only makes the room look smaller.
  if (uint32_t(n) + (written - consumedSeen) > uint32_t(CAPACITY))
  {
    consumedSeen = consumed.load(std::memory_order_acquire);
    if (uint32_t(n) + (written - consumedSeen) > uint32_t(CAPACITY))
    {
      overflow = true;
      return;
    }
  }
  const uint32_t at = written & MASK;
  const uint32_t first = uint32_t(n) < CAPACITY - at ? uint32_t(n) : CAPACITY - at;
  memcpy(data + at, src, first);
  memcpy(data, static_cast<const uint8_t *>(src) + first, n - first);
  written += uint32_t(n);
}

void UserInputBuffer::endMessage()
{
  if (!overflow && lengthAt >= 0)
  {
    const uint32_t length = written - uint32_t(lengthAt) - 4;
    for (uint32_t i = 0; i < 4; i++)
      data[(uint32_t(lengthAt) + i) & MASK] = uint8_t(length >> (8 * i));
    committed.store(written, std::memory_order_release);
  }
  else
    written = committed.load(std::memory_order_relaxed);
  overflow = false;
  lengthAt = -1;
  critsec_leave(&section);
}

// Writers only add bytes: a stale count only makes fewer look readable.
bool UserInputBuffer::available(int n)
{
  const uint32_t from = consumed.load(std::memory_order_relaxed);
  if (int64_t(n) <= int64_t(committedSeen - from))
    return true;
  committedSeen = committed.load(std::memory_order_acquire);
  return int64_t(n) <= int64_t(committedSeen - from);
}

// The bytes are copied before the space is given back to the writers.
void UserInputBuffer::take(void *dst, int n)
{
  const uint32_t from = consumed.load(std::memory_order_relaxed);
  if (dst)
  {
    const uint32_t at = from & MASK;
    const uint32_t first = uint32_t(n) < CAPACITY - at ? uint32_t(n) : CAPACITY - at;
    memcpy(dst, data + at, first);
    memcpy(static_cast<uint8_t *>(dst) + first, data, n - first);
  }
  consumed.store(from + uint32_t(n), std::memory_order_release);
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
  const int readable = readableBytes();
  n = n < readable ? n : readable;
  if (n > 0)
    take(dst, n);
  return n > 0 ? n : 0;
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
