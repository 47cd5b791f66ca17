// The ring of input messages: writers on the device threads, one reader on the main thread.
#include <guiBase/mvu_userInput.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>
#include <linux/futex.h>
#include <sched.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <climits>
#include <ctime>
#include <memory>
#include <new>

namespace
{
UserInputBuffer *buffer = nullptr;

// Tells the core this is a wait loop, so it spends less on it.
void spin_pause()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}
} // namespace

// Made on the thread's first message, freed when the thread ends.
UserInputBuffer::Draft &UserInputBuffer::threadDraft()
{
  static thread_local std::unique_ptr<Draft> draft;
  if (!draft)
    draft = std::make_unique<Draft>();
  return *draft;
}

void UserInputBuffer::beginMessage(int kind)
{
  Draft &d = threadDraft();
  d.overflow = false;
  d.size = 0;
  writeInt(kind);
  writeInt(0); // the length, set at the end
}

void UserInputBuffer::write(const void *src, int n)
{
  Draft &d = threadDraft();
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
  Draft &d = threadDraft();
  uint32_t at = 0, number = 0;
  if (!d.overflow && claim(d.size, at, number))
  {
    const uint32_t length = d.size - HEAD;
    memcpy(d.bytes + 4, &length, 4);
    place(d.bytes, d.size, at, number);
  }
}

// Room for the whole message after the last claimed, and its number, or false when the unread and
// claimed bytes leave less. The freed count lags the reader by up to a batch and may be behind by
// more than the capacity when other writers claimed meanwhile, so too little room by it is checked
// again with what was read, taken before the claimed count (which it is then never ahead of).
bool UserInputBuffer::claim(uint32_t size, uint32_t &at, uint32_t &number)
{
  const auto fits = [size](uint64_t claims, uint32_t read) {
    return int64_t(size) <= int64_t(CAPACITY) - int64_t(uint32_t(claims) - read);
  };
  uint32_t from = freed.load(std::memory_order_acquire);
  // Read by a write that changes nothing, so the line is already this core's for the claim.
  uint64_t was = 0;
  claimed.compare_exchange_strong(was, 0, std::memory_order_relaxed);
  for (bool waited = false;;)
  {
    if (fits(was, from))
    {
      if (claimed.compare_exchange_weak(was, was + ONE_MESSAGE + size, std::memory_order_relaxed))
      {
        at = uint32_t(was);
        number = uint32_t(was >> 32);
        return true;
      }
      continue;
    }
    from = readDone.load(std::memory_order_acquire);
    was = claimed.load(std::memory_order_relaxed);
    if (fits(was, from))
      continue;
    if (waited)
      return false;
    waitForReader();
    waited = true;
    from = readDone.load(std::memory_order_acquire);
    was = claimed.load(std::memory_order_relaxed);
  }
}

// A full ring gives the reader a moment to give room back from another core, then sleeps until it
// does (or the moment has passed): a writer spinning on a loaded machine kept the processor from the
// writer whose claimed message the reader waits for, as a writer waiting for a lock would not.
void UserInputBuffer::waitForReader()
{
  const uint32_t given = freed.load(std::memory_order_acquire);
  for (int i = 0; i < 64 && freed.load(std::memory_order_relaxed) == given; i++)
    spin_pause();
  if (freed.load(std::memory_order_relaxed) != given)
    return;
  sleepers.fetch_add(1);
  const timespec moment{0, 50000};
  syscall(SYS_futex, &freed, FUTEX_WAIT_PRIVATE, given, &moment, nullptr, 0);
  sleepers.fetch_sub(1, std::memory_order_relaxed);
}

// The bytes go in before the end is marked, so a reader that sees the mark sees them.
void UserInputBuffer::place(const uint8_t *bytes, uint32_t size, uint32_t at, uint32_t number)
{
  const uint32_t pos = at & MASK;
  const uint32_t first = size < CAPACITY - pos ? size : CAPACITY - pos;
  memcpy(data + pos, bytes, first);
  memcpy(data, bytes + first, size - first);
  placedEnd[slot(number)].store(at + size, std::memory_order_release);
}

// Messages become readable in the order of their numbers. A mark left by the message a ring of
// numbers earlier ends at or before the last found (and less than 2^31 bytes before it, as at most
// SLOTS messages of at most CAPACITY bytes lie between), a fresh one after it: nothing is cleared.
void UserInputBuffer::findReady()
{
  for (;;)
  {
    const uint32_t end = placedEnd[slot(readyCount)].load(std::memory_order_acquire);
    if (int32_t(end - readySeen) <= 0)
      return;
    readySeen = end;
    readyCount++;
  }
}

// With nothing more to read, whatever was taken goes back. A message claimed and not yet placed
// holds back every one behind it: its writer gets a moment, then the reader's processor, which on a
// loaded machine it is likely waiting for.
bool UserInputBuffer::available(int n)
{
  if (int64_t(n) <= int64_t(readySeen - readAt))
    return true;
  findReady();
  if (int64_t(n) <= int64_t(readySeen - readAt))
    return true;
  giveBack();
  if (uint32_t(claimed.load(std::memory_order_relaxed) >> 32) == readyCount)
    return false;
  for (int i = 0; i < 64; i++)
    spin_pause();
  findReady();
  if (int64_t(n) <= int64_t(readySeen - readAt))
    return true;
  sched_yield();
  findReady();
  return int64_t(n) <= int64_t(readySeen - readAt);
}

void UserInputBuffer::giveBack()
{
  if (givenBack == readAt)
    return;
  givenBack = readAt;
  // Ordered before the look at the sleepers, so a writer going to sleep either sees the new count
  // or is counted.
  freed.store(readAt, std::memory_order_seq_cst);
  if (sleepers.load(std::memory_order_seq_cst))
    syscall(SYS_futex, &freed, FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

// The bytes are copied out before their space goes back to the writers, which may happen in the
// middle of a message: the reader never looks behind what it has read.
void UserInputBuffer::take(void *dst, int n)
{
  if (dst)
  {
    const uint32_t at = readAt & MASK;
    const uint32_t first = uint32_t(n) < CAPACITY - at ? uint32_t(n) : CAPACITY - at;
    memcpy(dst, data + at, first);
    memcpy(static_cast<uint8_t *>(dst) + first, data, n - first);
  }
  advance(uint32_t(n));
}

bool UserInputBuffer::readSlow(void *dst, int n)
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
