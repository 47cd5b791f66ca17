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

// Writers only add bytes: a stale count only makes fewer look readable. With nothing more to read,
// whatever was taken goes back.
bool UserInputBuffer::available(int n)
{
  if (int64_t(n) <= int64_t(committedSeen - readAt))
    return true;
  committedSeen = committed.load(std::memory_order_acquire);
  if (int64_t(n) <= int64_t(committedSeen - readAt))
    return true;
  giveBack();
  return false;
}

// The bytes are copied before their space goes back to the writers, at the end of their message.
void UserInputBuffer::take(void *dst, int n)
{
  if (readAt == messageEnd)
  {
    // At a message's head: messages are committed whole, so its length word is there. One that
    // does not lie within the committed bytes means the reads left the messages' bounds.
    uint32_t length = 0;
    for (uint32_t i = 0; i < 4; i++)
      length |= uint32_t(data[(readAt + 4 + i) & MASK]) << (8 * i);
    const uint32_t left = committedSeen - readAt;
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
  available(n); // brings the committed count up to date
  const int readable = int(committedSeen - readAt);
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
