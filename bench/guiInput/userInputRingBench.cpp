// The user input ring: three writer threads and one reader hand over 49-byte keyboard-sized
// messages (kind, length, payload), against a std::mutex-guarded std::deque of the same messages
// (the goal: at least the deque's rate). The rate is of messages delivered: a full ring drops
// messages the unbounded deque keeps, so a round's time is scaled to what delivering all of them
// would take at the round's rate, and the label gives the share the ring dropped. The crowded rows
// put all four threads on two processors, as a loaded machine does: a thread then often waits for
// its turn in the middle of a hand-over.
#include <guiBase/mvu_userInput.h>
#include <fairRounds.h>
#include <benchmark/benchmark.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace
{
constexpr int MESSAGES_PER_WRITER = 20000;
constexpr int SENT = 3 * MESSAGES_PER_WRITER;
constexpr int PAYLOAD = 41;
constexpr int KIND = 7;
using Message = std::array<uint8_t, 8 + PAYLOAD>; // as the ring holds it

// What the rounds delivered, and the share of their time the reader was on a processor (below all
// of it, other programs held the machine: a 64 KB ring then fills while the reader waits its turn).
struct Tally
{
  int64_t delivered = 0;
  double readerRan = 0, took = 0; // seconds
};

double thread_seconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The first two processors the program may run on.
cpu_set_t two_processors()
{
  cpu_set_t allowed, two;
  sched_getaffinity(0, sizeof(allowed), &allowed);
  CPU_ZERO(&two);
  for (int c = 0, n = 0; c < CPU_SETSIZE && n < 2; c++)
    if (CPU_ISSET(c, &allowed))
      CPU_SET(c, &two), n++;
  return two;
}

// Three writers push their messages; the reader takes them until all are written and none is left.
// The round's time, scaled to all of its messages delivered, is the benchmark's. Each writer runs its
// own copy of the write step, which holds the shared state's address only: what a writer reads per
// message never shares a cache line with the reader's stack, which the reader writes all the time.
template <class Write, class Read>
void hand_over(benchmark::State &state, Tally &tally, Write write, Read read, bool crowded)
{
  cpu_set_t before;
  sched_getaffinity(0, sizeof(before), &before);
  const cpu_set_t two = two_processors();
  if (crowded)
    sched_setaffinity(0, sizeof(two), &two);
  const auto start = std::chrono::steady_clock::now();
  const double ran = thread_seconds();
  std::atomic<int> finished{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; w++)
    writers.emplace_back([write, &finished, w, crowded, two] {
      if (crowded)
        pthread_setaffinity_np(pthread_self(), sizeof(two), &two);
      Message m{};
      const int32_t head[2] = {KIND, PAYLOAD};
      memcpy(m.data(), head, 8);
      m[8] = uint8_t(w);
      for (int i = 0; i < MESSAGES_PER_WRITER; i++)
      {
        m[9] = uint8_t(i);
        write(m);
      }
      finished++;
    });
  int64_t received = 0;
  Message m;
  for (;;)
  {
    const bool done = finished.load() == 3;
    if (read(m))
      received++;
    else if (done)
      break;
  }
  for (auto &t : writers)
    t.join();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  state.SetIterationTime(received ? took.count() * SENT / double(received) : took.count());
  tally.delivered += received;
  tally.readerRan += thread_seconds() - ran;
  tally.took += took.count();
  sched_setaffinity(0, sizeof(before), &before);
}

void count(benchmark::State &state, const Tally &tally)
{
  state.SetItemsProcessed(tally.delivered);
  const int64_t sent = SENT * int64_t(state.iterations());
  char label[64];
  const double dropped = 100.0 * double(sent - tally.delivered) / double(sent);
  snprintf(label, sizeof(label), "dropped %.1f%%, reader ran %.0f%%", dropped, 100.0 * tally.readerRan / tally.took);
  state.SetLabel(label);
}

void ring_rounds(benchmark::State &state, bool crowded)
{
  auto owned = std::make_unique<UserInputBuffer>();
  UserInputBuffer *ring = owned.get();
  Tally tally;
  for (auto _ : state)
    hand_over(
      state, tally,
      [ring](const Message &m) {
        ring->beginMessage(KIND);
        ring->write(m.data() + 8, PAYLOAD);
        ring->endMessage();
      },
      [ring](Message &m) {
        if (ring->empty()) // as read_user_input_event does
          return false;
        int32_t kind = 0, length = 0;
        const bool whole = ring->readInt(kind) && ring->readInt(length) && ring->read(m.data() + 8, length);
        memcpy(m.data(), &kind, 4);
        memcpy(m.data() + 4, &length, 4);
        return whole;
      },
      crowded);
  count(state, tally);
}
void BM_UserInputRing(benchmark::State &state) { ring_rounds(state, false); }
void BM_UserInputRingCrowded(benchmark::State &state) { ring_rounds(state, true); }
BENCHMARK(BM_UserInputRing)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_UserInputRingCrowded)->Unit(benchmark::kMillisecond)->UseManualTime();

// On lines of its own, as the ring is.
struct alignas(64) LockedQueue
{
  std::mutex lock;
  std::deque<Message> queue;
};

void deque_rounds(benchmark::State &state, bool crowded)
{
  auto owned = std::make_unique<LockedQueue>();
  LockedQueue *q = owned.get();
  Tally tally;
  for (auto _ : state)
    hand_over(
      state, tally,
      [q](const Message &m) {
        std::lock_guard<std::mutex> held(q->lock);
        q->queue.push_back(m);
      },
      [q](Message &m) {
        std::lock_guard<std::mutex> held(q->lock);
        if (q->queue.empty())
          return false;
        m = q->queue.front();
        q->queue.pop_front();
        return true;
      },
      crowded);
  count(state, tally);
}
void BM_MutexDeque(benchmark::State &state) { deque_rounds(state, false); }
void BM_MutexDequeCrowded(benchmark::State &state) { deque_rounds(state, true); }
BENCHMARK(BM_MutexDeque)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MutexDequeCrowded)->Unit(benchmark::kMillisecond)->UseManualTime();

const bool compared = fair_compare("BM_UserInputRing/manual_time", "BM_MutexDeque/manual_time") &&
                      fair_compare("BM_UserInputRingCrowded/manual_time", "BM_MutexDequeCrowded/manual_time");
} // namespace
