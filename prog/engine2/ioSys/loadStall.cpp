/*
 * Holds the one callback that loading code marks its progress with and waits through. current_cb
 * is never null, as setting null restores the default, so it is called unchecked.
 */
#include <ioSys/mvu_loadStall.h>
#include <osApiWrappers/mvu_threads.h>

namespace
{
// Sleeping alertably lets the completion routines of overlapped reads run.
class DefaultLoadStall final : public LoadStallCallback
{
public:
  bool markPoint(const char *, int) override { return true; }
  void idle(int wait_ms) override
  {
    if (wait_ms > 0)
      sleep_msec(wait_ms);
  }
};

// Constant initialisation makes it usable from constructors of other static objects.
constinit DefaultLoadStall default_cb;
LoadStallCallback *current_cb = &default_cb;
} // namespace

LoadStallCallback *get_load_stall_cb() { return current_cb; }
void set_current_load_stall_cb(LoadStallCallback *cb) { current_cb = cb ? cb : &default_cb; }
void load_stall_point(const char *file, int line) { current_cb->markPoint(file, line); }
void load_stall_idle(int wait_ms) { current_cb->idle(wait_ms); }
