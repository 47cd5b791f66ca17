// DirectInput over scripted input, the DINPUT8 module started, and clients that record what the
// polling threads tell them.
#pragma once
#include <hid/mvu_hid.h>
#include <hid/mvu_hidDinput.h>
#include <hid/mvu_hidState.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <dinput8/mvu_dinput8_fake.h>
#include <dinput8/mvu_dinput8_feed.h>
#include <memory/mvu_mem.h>
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// What a client heard, in order; the polling thread appends, the test waits for entries.
class EventLog
{
public:
  void add(const std::string &event)
  {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(event);
    changed.notify_all();
  }
  // Waits (at most a few seconds) until n events arrived; the events so far.
  std::vector<std::string> wait_for(size_t n)
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(5), [&] { return events.size() >= n; });
    return events;
  }
  std::vector<std::string> now()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }
  void clear()
  {
    std::lock_guard<std::mutex> lock(mutex);
    events.clear();
  }

private:
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> events;
};

struct MouseLog final : IMouseClient
{
  void attached(IMouseDevice *) override { log.add("attached"); }
  void detached(IMouseDevice *) override { log.add("detached"); }
  void moved(IMouseDevice *, float dx, float dy) override
  {
    log.add("moved " + std::to_string(int(dx)) + "," + std::to_string(int(dy)));
  }
  void buttonDown(IMouseDevice *, int b) override { log.add("down " + std::to_string(b)); }
  void buttonUp(IMouseDevice *, int b) override { log.add("up " + std::to_string(b)); }
  void wheel(IMouseDevice *, int delta) override { log.add("wheel " + std::to_string(delta)); }
  EventLog log;
};

struct KeyLog final : IKeyboardClient
{
  void attached(IKeyboardDevice *) override { log.add("attached"); }
  void detached(IKeyboardDevice *) override { log.add("detached"); }
  void keyDown(IKeyboardDevice *, int code, bool was) override
  {
    log.add("down " + std::to_string(code) + (was ? " again" : ""));
  }
  void keyUp(IKeyboardDevice *, int code) override { log.add("up " + std::to_string(code)); }
  EventLog log;
};

class HidTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { set_allocator_thread_safe(true); } // clients allocate on the threads
  void SetUp() override
  {
    dinput8_use_sdl_joysticks(false);
    dinput8_fake_reset();
    set_main_window(reinterpret_cast<HWND>(&window_object));
    register_dinput8_module();
    init_startup_modules(0x7FFFFFFF);
    ASSERT_NE(get_dinput8(), nullptr);
  }
  void TearDown() override
  {
    term_startup_modules(0x7FFFFFFF);
    set_main_window(nullptr);
    dinput8_fake_reset();
  }
  static inline int window_object;
};

// The threads of this process with that name (from /proc), once the count has settled on the
// expected one or a bounded wait has passed.
int threads_named(const char *name, int expected);
