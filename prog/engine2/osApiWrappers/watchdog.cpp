// Signals and stalls of the main thread. The signal handler only posts a semaphore; the thread does
// the rest, so nothing in the handler is unsafe there.
#include <osApiWrappers/mvu_watchdog.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double end_grace_seconds = 1.5; // how long an asked main thread has to end itself
constexpr double probe_answer_seconds = 1.0;

sem_t wake;
std::atomic<int> end_signal{0};
std::atomic<uint64_t> beats{0};
std::atomic<uint64_t> probed_beat{~uint64_t(0)};   // the stalled step the probes were asked about
std::atomic<uint64_t> reported_beat{~uint64_t(0)}; // the step whose stall was printed
std::atomic<double> stall_seconds{5.0};
std::mutex probes_lock;
std::vector<void (*)()> probes;

double now_seconds()
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

void on_signal(int sig)
{
  int expected = 0;
  if (!end_signal.compare_exchange_strong(expected, sig))
    _exit(128 + sig); // asked twice: no more waiting
  sem_post(&wake);
}

// True when this call printed the report of the step beat (the first one to try does).
bool claim_report(uint64_t beat)
{
  uint64_t last = reported_beat.load();
  return last != beat && reported_beat.compare_exchange_strong(last, beat);
}

void print_stall(const char *where)
{
  fprintf(stderr, "main thread: one step has run for more than %g s%s\n", stall_seconds.load(), where);
  fflush(stderr);
}

void ask_probes()
{
  std::lock_guard<std::mutex> hold(probes_lock);
  for (void (*probe)() : probes)
    probe();
}

// Waits on the semaphore for at most seconds; true when a signal woke it.
bool wait_signal(double seconds)
{
  timespec until;
  clock_gettime(CLOCK_REALTIME, &until);
  const long ns = until.tv_nsec + long((seconds - long(seconds)) * 1e9);
  until.tv_sec += long(seconds) + ns / 1000000000;
  until.tv_nsec = ns % 1000000000;
  while (sem_timedwait(&wake, &until) != 0)
    if (errno != EINTR)
      return false;
  return true;
}

[[noreturn]] void end_after_grace()
{
  const int sig = end_signal.load();
  wait_signal(end_grace_seconds); // a second signal ends in the handler itself
  fprintf(stderr, "main thread did not end within %g s of signal %d: ended\n", end_grace_seconds, sig);
  unlink("running"); // asked to end, not a crash
  _exit(128 + sig);
}

void *watch(void *)
{
  uint64_t seen = beats.load();
  double since = now_seconds(), probed = 0.0;
  for (;;)
  {
    if (wait_signal(0.25))
      end_after_grace();
    const uint64_t beat = beats.load();
    const double t = now_seconds();
    if (beat != seen)
    {
      seen = beat, since = t, probed = 0.0;
      continue;
    }
    if (probed == 0.0 && t - since >= stall_seconds.load())
    {
      probed = t;
      probed_beat = beat;
      ask_probes();
    }
    else if (probed != 0.0 && t - probed >= probe_answer_seconds && claim_report(beat))
      print_stall(" (no script running)");
  }
}
} // namespace

void start_watchdog()
{
  static std::once_flag once;
  std::call_once(once, [] {
    sem_init(&wake, 0, 0);
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // The thread takes no signal of the process: they go to the main thread, whose calls they break.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, watch, nullptr) == 0)
      pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  });
}

void watchdog_beat() { beats.fetch_add(1, std::memory_order_relaxed); }
int watchdog_end_signal() { return end_signal.load(std::memory_order_relaxed); }

void watchdog_add_probe(void (*probe)())
{
  std::lock_guard<std::mutex> hold(probes_lock);
  probes.push_back(probe);
}

void watchdog_report_stall(const char *source, int line)
{
  const uint64_t beat = beats.load();
  if (beat != probed_beat.load() || !claim_report(beat))
    return; // a late answer, from a step that is no longer the stalled one
  char where[300];
  snprintf(where, sizeof(where), ", in %s line %d", source ? source : "?", line);
  print_stall(where);
}

void watchdog_set_stall_seconds(double seconds) { stall_seconds = seconds; }
