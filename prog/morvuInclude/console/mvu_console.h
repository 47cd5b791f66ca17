// The console command layer: command processors asked in priority order, the history of typed
// lines kept in "console_cmd.blk", and the one output channel for messages, forwarded to the
// installed console driver (the GUI console). Main thread only; it draws nothing itself.
#pragma once
#include <generic/mvu_dynArray.h>

// A list of command names or lines; the list owns its strings (made on string_allocator).
typedef Tab<char *> ConsoleStrList;
void console_free_strings(ConsoleStrList &list);

class ConsoleProcessor
{
public:
  explicit ConsoleProcessor(int priority_) : priority(priority_) {}
  virtual ~ConsoleProcessor() = default;
  // Never called by the layer.
  virtual void destroy() = 0;
  virtual void fillCmdList(ConsoleStrList &list) = 0;
  // argv holds argc words and a null; argc may be 0.
  virtual bool printHelp(const char **argv, int argc) = 0;
  // True when the command is this processor's (also when it only printed its usage).
  virtual bool processCommand(const char **argv, int argc) = 0;

  int priority; // larger runs earlier
};

class ConsoleDriver
{
public:
  virtual ~ConsoleDriver() = default;
  virtual void init(const char *param) = 0;
  virtual void shutdown() = 0;
  virtual void puts(const char *text) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isVisible() = 0;
  virtual float getHeight() = 0;
  virtual void setHeight(float fraction) = 0;
  virtual void saveToFile(const char *name) = 0;
  virtual void getLines(ConsoleStrList &lines) = 0;
  virtual void setLines(const ConsoleStrList &lines) = 0;
};

namespace console
{
bool to_bool(const char *text);
int to_int(const char *text);
float to_real(const char *text);

// A listed processor is moved; it goes before the first one of lower priority.
void add_processor(ConsoleProcessor *processor);
bool command(const char *line);
bool print_help(const char *line);
void get_command_list(ConsoleStrList &list);

void print(const char *format, ...) __attribute__((format(printf, 1, 2)));
void puts(const char *text);
void show();
// Saves the history first and resets the history cursor.
void hide();
bool isVisible();
void clear();
void set_driver(ConsoleDriver *driver, const char *param);
ConsoleDriver *get_driver();
float get_speed();
float get_height();

void add_history_command(const char *line);
const char *get_prev_command();
const char *get_next_command();
int history_count();
void load_history();
void save_history();

// The built-in processor and the history, early in the game's start-up.
void startup();
} // namespace console

// con, help, savecon, cls, conspeed, cmdlist (priority 1000).
void register_builtin_console_processor();
