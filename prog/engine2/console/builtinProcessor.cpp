// The console's own commands: con, help, savecon, cls, conspeed, cmdlist.
#include "console_local.h"
#include <console/mvu_console.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_strCase.h>
#include <algorithm>
#include <new>
#include <string.h>
#include <strings.h>
#include <string>

namespace
{
struct CommandHelp
{
  const char *name, *usage;
};
// In the order fillCmdList offers them.
const CommandHelp commands[] = {{"cls", "\ncls - clear console"},
  {"conspeed", "\nconspeed - define console show/hide speed (pixels/sec)"}, {"con", "\ncon {full|half|min|<percent>}"},
  {"help", "\nhelp <command>"}, {"savecon", "\nsavecon <filename>"}, {"cmdlist", "\ncmdlist [<part_of_the_command>]"}};

bool is(const char *word, const char *name) { return compare_strings_nocase(word, name) == 0; }

float height_of(const char *arg)
{
  if (is(arg, "full") || is(arg, "f"))
    return 1.f;
  if (is(arg, "half") || is(arg, "h"))
    return 0.5f;
  if (is(arg, "min") || is(arg, "m"))
    return 0.1f;
  float fraction = console::to_real(arg) / 100.f;
  if (!(fraction >= 0.f)) // below 0 or not a number
    return 0.f;
  return std::min(fraction, 1.f);
}

void con(const char **argv, int argc)
{
  if (argc < 2)
    return;
  float fraction = height_of(argv[1]);
  if (fraction < 0x1p-64f)
    return;
  console::set_height(fraction);
}

void help(const char **argv, int argc)
{
  if (argc < 2)
  {
    console::print_help("help");
    return;
  }
  std::string joined = argv[1];
  for (int i = 2; i < argc; i++)
    joined += std::string(" ") + argv[i];
  console::print_help(joined.c_str());
}

void cmdlist(const char **argv, int argc)
{
  console::puts("\ncmdlist:");
  ConsoleStrList names(string_allocator);
  console::get_command_list(names);
  std::sort(names.begin(), names.end(), [](const char *a, const char *b) { return strcmp(a ? a : "", b ? b : "") < 0; });
  const char *part = argc > 1 ? argv[1] : "";
  size_t part_len = strlen(part);
  int printed = 0;
  for (const char *name : names)
    if (strncasecmp(name ? name : "", part, part_len) == 0)
    {
      console::print("\n  %s", name ? name : "");
      printed++;
    }
  console::print("\ntotal %d command(s)\n", printed);
  console_free_strings(names);
}

class BuiltinProcessor final : public ConsoleProcessor
{
public:
  BuiltinProcessor() : ConsoleProcessor(1000) {}
  void destroy() override {}
  void fillCmdList(ConsoleStrList &list) override
  {
    for (const CommandHelp &c : commands)
      list.append(clone_string(c.name, string_allocator));
  }
  bool printHelp(const char **argv, int argc) override
  {
    if (argc < 1)
      return false;
    for (const CommandHelp &c : commands)
      if (is(argv[0], c.name))
      {
        console::puts(c.usage);
        return true;
      }
    return false;
  }
  bool processCommand(const char **argv, int argc) override
  {
    if (argc < 1)
      return false;
    if (is(argv[0], "con"))
      con(argv, argc);
    else if (is(argv[0], "help"))
      help(argv, argc);
    else if (is(argv[0], "savecon"))
    {
      if (argc < 2)
        console::puts("\nno filename specified");
      else if (ConsoleDriver *d = console::get_driver())
        d->saveToFile(argv[1]);
    }
    else if (is(argv[0], "cls"))
      console::clear();
    else if (is(argv[0], "conspeed"))
    {
      if (argc < 2)
        console::print("\nconspeed = %.4f pixels/sec", console::console_speed);
      else
        console::console_speed = console::to_real(argv[1]);
    }
    else if (is(argv[0], "cmdlist"))
      cmdlist(argv, argc);
    else
      return false;
    return true;
  }
};
BuiltinProcessor *builtin = nullptr;
} // namespace

void register_builtin_console_processor()
{
  if (!builtin)
    builtin = new (global_allocator->alloc(sizeof(BuiltinProcessor))) BuiltinProcessor;
  console::add_processor(builtin);
}

void console::startup()
{
  register_builtin_console_processor();
  load_history();
}
