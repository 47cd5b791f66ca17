// The user input ring: three writer threads and one reader hand over 49-byte keyboard-sized
// messages, against a std::mutex-guarded std::deque of the same messages (the goal: at least the
// deque's rate). Counted in messages read per second; a round's time is that of handing over all
// three writers' messages, and "lost" counts those the full ring dropped.
#include <guiBase/mvu_userInput.h>
#include <fairRounds.h>
#include <benchmark/benchmark.h>
#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr int MESSAGES_PER_WRITER = 20000;
constexpr int PAYLOAD = 41; // 49 bytes with the kind and length words
using Message = std::array<uint8_t, PAYLOAD>;

// Three writers push their messages; the reader takes them until all are written and none is left.
template <class Write, class Read>
int64_t hand_over(Write write, Read read)
{
  std::atomic<int> finished{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; w++)
    writers.emplace_back([&, w] {
      Message m{};
      m[0] = uint8_t(w);
      for (int i = 0; i < MESSAGES_PER_WRITER; i++)
      {
        m[1] = uint8_t(i);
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
  return received;
}

void BM_UserInputRing(benchmark::State &state)
{
  auto ring = std::make_unique<UserInputBuffer>();
  int64_t total = 0;
  for (auto _ : state)
    total += hand_over(
      [&](const Message &m) {
        ring->beginMessage(1);
        ring->write(m.data(), PAYLOAD);
        ring->endMessage();
      },
      [&](Message &m) {
        if (ring->empty()) // as read_user_input_event does
          return false;
        int32_t kind = 0, length = 0;
        return ring->readInt(kind) && ring->readInt(length) && ring->read(m.data(), length);
      });
  state.SetItemsProcessed(total);
  state.counters["lost"] = benchmark::Counter(double(3 * MESSAGES_PER_WRITER * state.iterations() - total), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UserInputRing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MutexDeque(benchmark::State &state)
{
  std::mutex lock;
  std::deque<Message> queue;
  int64_t total = 0;
  for (auto _ : state)
    total += hand_over(
      [&](const Message &m) {
        std::lock_guard<std::mutex> held(lock);
        queue.push_back(m);
      },
      [&](Message &m) {
        std::lock_guard<std::mutex> held(lock);
        if (queue.empty())
          return false;
        m = queue.front();
        queue.pop_front();
        return true;
      });
  state.SetItemsProcessed(total);
}
BENCHMARK(BM_MutexDeque)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool compared = fair_compare("BM_UserInputRing/real_time", "BM_MutexDeque/real_time");
} // namespace
