// A 3-D driver that records the calls the platform layer makes and answers as scripted.
#pragma once
#include <workCycle/mvu_driver3dSeam.h>
#include <deque>
#include <string>
#include <vector>

// Replaces the 3-D driver with one that writes many of its calls as text into a shared list and
// returns scripted answers. Tests set the flags and the queue of present results beforehand, run
// the code, then compare the list. Name, error text, description, target size and gamma calls
// leave no entry.
inline DriverDesc make_desc(uint32_t caps, int max_simul_textures)
{
  DriverDesc d{};
  d.caps = caps;
  d.maxSimulTextures = max_simul_textures;
  return d;
}

class RecordingDriver final : public Driver3dSeam
{
public:
  // The comma operator logs the call first, then yields the scripted result.
  bool initDriver() override { return log("initDriver"), initDriverOk; }
  bool initVideo(const Driver3dVideoParams &p, bool &windowed_, HWND &window) override
  {
    log("initVideo");
    params = p;
    // Keeps the requested mode for the test; the caller's flag is left unchanged, as if the
    // request had been met.
    windowedIn = windowed_;
    window = madeWindow;
    return initVideoOk;
  }
  void releaseDriver() override { log("releaseDriver"); }
  const char *getDriverName() override { return "recording"; }
  const char *getLastError() override { return "the last error"; }
  const DriverDesc &getDesc() override { return desc; }
  void windowDestroyed(HWND) override { log("windowDestroyed"); }
  bool isDeviceLost(bool &can_reset) override
  {
    log("isDeviceLost");
    // Reported even when the device is not lost, so callers must look at the return value too.
    can_reset = canReset;
    return lost;
  }
  bool resetDevice() override
  {
    log("resetDevice");
    // Later checks find the device usable until a test sets the flag again.
    lost = false;
    return true;
  }
  bool beginScene() override { return log("beginScene"), beginOk; }
  bool endScene() override { return log("endScene"), true; }
  bool updateScreen(bool wait) override
  {
    log(wait ? "updateScreen(wait)" : "updateScreen");
    // An empty queue means success. With false, true queued, the first present fails, the second
    // succeeds, and so do those after it.
    if (presentResults.empty())
      return true;
    bool ok = presentResults.front();
    presentResults.pop_front();
    return ok;
  }
  void getTargetSize(int &w, int &h) override { w = 640, h = 480; }
  bool setView(int x, int y, int w, int h, float min_z, float max_z) override
  {
    // The depth range is cut to whole numbers: a full 640 by 480 view from 0 to 1 logs "setView
    // 0,0,640,480 0-1", and 0.5 would show as 0.
    log("setView " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) +
        " " + std::to_string(int(min_z)) + "-" + std::to_string(int(max_z)));
    return true;
  }
  bool clearView(int what, uint32_t argb, float z, uint32_t stencil) override
  {
    char text[80];
    snprintf(text, sizeof(text), "clearView %d %08X %g %u", what, argb, z, stencil);
    log(text);
    return true;
  }
  void setWireframe(bool on) override { log(on ? "wireframe on" : "wireframe off"); }
  void setGamma(float g) override { gamma = g; }

  void log(const std::string &call) { calls.push_back(call); }
  // Compares whole entries, so "updateScreen" does not count "updateScreen(wait)", and "setView"
  // without its numbers finds nothing.
  int count(const std::string &call) const
  {
    int n = 0;
    for (const std::string &c : calls)
      n += c == call;
    return n;
  }
  // The calls other than the lost-device checks.
  std::vector<std::string> frameCalls() const
  {
    std::vector<std::string> out;
    for (const std::string &c : calls)
      if (c != "isDeviceLost")
        out.push_back(c);
    return out;
  }

  std::vector<std::string> calls;
  bool initDriverOk = true, initVideoOk = true, beginOk = true, lost = false, canReset = true;
  // Consumed from the front, one result for each updateScreen.
  std::deque<bool> presentResults;
  DriverDesc desc = make_desc(0x10, 4); // Gouraud alpha blending
  Driver3dVideoParams params{};
  bool windowedIn = false;
  HWND madeWindow = nullptr;
  float gamma = 0.f;
};
