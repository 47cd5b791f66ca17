// The loading-stall callback: long loads report progress points and wait for reads through one
// process-wide object, so a loading screen or a loader fiber can run in between.
// Installing another callback is the texture manager's job; this is only the interface and the default.
#pragma once

class LoadStallCallback
{
public:
  // A progress point (the loader's source file and line).
  virtual bool markPoint(const char *file, int line) = 0;
  // Waiting for an asynchronous read: 0 once after issuing it, 1 on every further poll.
  virtual void idle(int wait_ms) = 0;

protected:
  ~LoadStallCallback() = default;
};

// The current callback; starts as the default object and is never null.
LoadStallCallback *get_load_stall_cb();
// Null puts the default object back.
void set_current_load_stall_cb(LoadStallCallback *cb);

void load_stall_point(const char *file, int line);
void load_stall_idle(int wait_ms);
