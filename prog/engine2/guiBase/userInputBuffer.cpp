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
  lock();
  overflow = false;
  writeInt(kind);
  lengthPos = writePos;
  writeInt(0);
}

void UserInputBuffer::write(const void *src, int n)
{
  if (n < 1)
    return;
  if (n + readable.load() + pending > CAPACITY)
  {
    overflow = true;
    return;
  }
  const int first = n < CAPACITY - writePos ? n : CAPACITY - writePos;
  memcpy(data + writePos, src, first);
  memcpy(data, static_cast<const uint8_t *>(src) + first, n - first);
  writePos = (writePos + n) % CAPACITY;
  pending += n;
}

void UserInputBuffer::endMessage()
{
  if (!overflow && lengthPos >= 0)
  {
    int32_t length = (writePos - lengthPos + CAPACITY) % CAPACITY - 4;
    for (int i = 0; i < 4; i++)
      data[(lengthPos + i) % CAPACITY] = uint8_t(uint32_t(length) >> (8 * i));
    committedPos = writePos;
    readable += pending;
  }
  else
  {
    writePos = committedPos;
    overflow = false;
  }
  pending = 0;
  lengthPos = -1;
  unlock();
}

void UserInputBuffer::copyOut(void *dst, int n)
{
  const int first = n < CAPACITY - readPos ? n : CAPACITY - readPos;
  memcpy(dst, data + readPos, first);
  memcpy(static_cast<uint8_t *>(dst) + first, data, n - first);
  readPos = (readPos + n) % CAPACITY;
  readable -= n;
}

bool UserInputBuffer::read(void *dst, int n)
{
  if (n > readable)
    return !(underflow = true);
  if (n > 0)
    copyOut(dst, n);
  return true;
}

bool UserInputBuffer::skip(int n)
{
  if (n > readable)
    return !(underflow = true);
  if (n > 0)
  {
    readPos = (readPos + n) % CAPACITY;
    readable -= n;
  }
  return true;
}

int UserInputBuffer::readUpTo(void *dst, int n)
{
  n = n < readable.load() ? n : readable.load();
  if (n > 0)
    copyOut(dst, n);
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
