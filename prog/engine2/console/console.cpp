// Processors, command dispatch, help and the output channel.
#include "console_local.h"
#include <console/mvu_console.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_strCase.h>
#include <initializer_list>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
Tab<ConsoleProcessor *> processors(data_allocator);
ConsoleDriver *driver = nullptr;
float console_height = 0.5f;

// The line's words, split on a private copy that lives as long as the split.
class SplitLine
{
public:
  explicit SplitLine(const char *line) : copy(clone_string(line, main_allocator))
  {
    char *state = nullptr;
    for (char *w = strtok_r(copy, " \t\r\n", &state); w; w = strtok_r(nullptr, " \t\r\n", &state))
      words.append(w);
    argc = words.size();
    words.append(nullptr);
  }
  ~SplitLine() { main_allocator->free(copy); }
  SplitLine(const SplitLine &) = delete;
  SplitLine &operator=(const SplitLine &) = delete;

  const char **argv() const { return const_cast<const char **>(words.begin()); }
  int argc = 0;

private:
  char *copy;
  Tab<char *> words{main_allocator};
};
} // namespace

namespace console
{
float console_speed = 1400.f;
}

void console_free_strings(ConsoleStrList &list)
{
  for (char *s : list)
    string_allocator->free(s);
  dyn_array_free(&list);
}

bool console::to_bool(const char *text)
{
  for (const char *yes : {"on", "yes", "true"})
    if (compare_strings_nocase(text, yes) == 0)
      return true;
  for (const char *no : {"off", "no", "false"})
    if (compare_strings_nocase(text, no) == 0)
      return false;
  return strtol(text, nullptr, 0) != 0;
}

int console::to_int(const char *text) { return int(strtol(text, nullptr, 0)); }
float console::to_real(const char *text) { return float(strtod(text, nullptr)); }

void console::add_processor(ConsoleProcessor *processor)
{
  if (!processor)
    return;
  for (int i = 0; i < processors.size(); i++)
    if (processors[i] == processor)
    {
      processors.erase(i);
      break;
    }
  int at = 0;
  while (at < processors.size() && processors[at]->priority >= processor->priority)
    at++;
  processors.insert(at, &processor, 1);
}

bool console::command(const char *line)
{
  if (!line || !*line)
    return false;
  SplitLine split(line);
  if (split.argc == 0)
    return false;
  for (ConsoleProcessor *p : processors)
    if (p->processCommand(split.argv(), split.argc))
      return true;
  print("\nunknown command: '%s'", line);
  return false;
}

bool console::print_help(const char *line)
{
  if (!line || !*line)
    return false;
  SplitLine split(line);
  for (ConsoleProcessor *p : processors)
    if (p->printHelp(split.argv(), split.argc))
      return true;
  print("\nNo help for command '%s'", line);
  return false;
}

void console::get_command_list(ConsoleStrList &list)
{
  console_free_strings(list);
  for (ConsoleProcessor *p : processors)
    p->fillCmdList(list);
}

void console::print(const char *format, ...)
{
  char text[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  puts(text);
}

void console::puts(const char *text)
{
  if (driver)
    driver->puts(text);
}

void console::show()
{
  if (driver)
    driver->show();
}

void console::hide()
{
  save_history();
  reset_history_cursor();
  if (driver)
    driver->hide();
}

bool console::isVisible() { return driver && driver->isVisible(); }

void console::clear()
{
  if (!driver)
    return;
  ConsoleStrList empty(string_allocator);
  driver->setLines(empty);
}

void console::set_driver(ConsoleDriver *new_driver, const char *param)
{
  ConsoleStrList lines(string_allocator);
  if (driver)
  {
    if (new_driver)
      driver->getLines(lines);
    driver->shutdown();
  }
  driver = new_driver;
  if (driver)
  {
    driver->init(param);
    driver->setLines(lines);
    driver->setHeight(console_height);
  }
  console_free_strings(lines);
}

ConsoleDriver *console::get_driver() { return driver; }
float console::get_speed() { return console_speed; }
float console::get_height() { return console_height; }

namespace console
{
// The built-in processor's con command.
void set_height(float fraction)
{
  console_height = fraction;
  if (driver)
    driver->setHeight(fraction);
}
} // namespace console
