// The script machine's life, and running script files once or again.
#include "sqBind_local.h"
#include <debug/mvu_fatal.h>
#include <debug/mvu_fileProblem.h>
#include <generic/mvu_dynArray.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_path.h>
#include <osApiWrappers/mvu_watchdog.h>
#include <util/mvu_string.h>
#include <mutex>
#include <vector>

namespace
{
Tab<char *, 8> run_scripts(main_allocator);

// Files whose run has not ended yet, innermost last. A file may run itself again (a guarded re-run
// ends); only a nesting this deep is taken for one that never would.
constexpr int max_nested_runs = 32;
std::vector<DynString> running;

// The machine the watchdog may ask, under the lock: the probe runs on the watchdog's thread.
std::mutex watched_lock;
HSQUIRRELVM watched_vm = nullptr;

void report_break(HSQUIRRELVM v)
{
  SQStackInfos si;
  if (SQ_SUCCEEDED(sq_stackinfos(v, 0, &si)))
    watchdog_report_stall(si.source, int(si.line));
}

void probe()
{
  std::lock_guard<std::mutex> hold(watched_lock);
  if (watched_vm)
    sq_requestbreak(watched_vm, report_break);
}

void watch_vm(HSQUIRRELVM v)
{
  static bool probing = (watchdog_add_probe(probe), true);
  (void)probing;
  std::lock_guard<std::mutex> hold(watched_lock);
  watched_vm = v;
}

// Nothing reads what scripts print.
void script_print(HSQUIRRELVM, const SQChar *, ...) {}

bool is_recorded(const char *name)
{
  for (char *entry : run_scripts)
    if (path_equal(entry ? entry : "", name))
      return true;
  return false;
}

void record(const char *name)
{
  if (!is_recorded(name))
    run_scripts.append(*name ? clone_string(name, string_allocator) : nullptr);
}

[[noreturn]] void nesting_fatal(const char *name)
{
  DynString chain;
  for (const DynString &s : running)
    chain.appendPrintf(0, "%s -> ", s.str());
  chain.append(name);
  fatal_error("Squirrel scripts nested deeper than %d runs: %s\n%s", max_nested_runs, name, chain.str());
}

struct FileCloser
{
  FILE *file;
  ~FileCloser() { file_close(file); }
};

// Pops the running file even when a fatal error unwinds (tests turn fatal errors into exceptions).
struct RunningScope
{
  explicit RunningScope(const DynString &name)
  {
    if (int(running.size()) >= max_nested_runs)
      nesting_fatal(name.str());
    running.push_back(name);
  }
  ~RunningScope() { running.pop_back(); }
};
} // namespace

void init_squirrel_vm()
{
  SquirrelVM::Init();
  SquirrelVM::SetPrintFunc(script_print);
  watch_vm(SquirrelVM::GetVMPtr());
}

void shutdown_squirrel_vm()
{
  for (char *entry : run_scripts)
    if (entry)
      string_allocator->free(entry);
  dyn_array_free(&run_scripts);
  forget_block_refs();
  watch_vm(nullptr);
  SquirrelVM::Shutdown();
}

bool runScript(const char *file_name)
{
  DynString name(file_name);
  FILE *file = file_open(name.str(), FILE_OPEN_READ);
  if (!file)
  {
    name.append(".nut");
    file = file_open(name.str(), FILE_OPEN_READ);
    if (!file)
    {
      // The callers go on without the script; what fails later names a function, not this file.
      report_file_problem(file_name, 0, "cannot be opened (nor with \".nut\"): the script is not run");
      return false;
    }
  }
  FileCloser closer{file};
  int len = file_length(file);
  if (len == 0)
    return true;
  std::vector<char> text(size_t(len > 0 ? len : 0) + 1);
  if (len < 0 || file_read(file, text.data(), len) != len)
  {
    report_file_problem(name.str(), 0, "cannot be read: the script is not run");
    return false;
  }
  text[size_t(len)] = '\0';
  {
    RunningScope scope(name);
    SquirrelVM::RunScript(SquirrelVM::CompileBuffer(text.data(), len, file_name));
  }
  record(name.str());
  return true;
}

void includeOnce(const char *file_name)
{
  DynString name(file_name);
  if (name.length() > 0)
    normalize_path(static_cast<char *>(name.data));
  if (!is_recorded(name.str()))
    runScript(name.str());
}

const char *run_script_buffer(const char *text)
{
  SquirrelVM::RunScript(SquirrelVM::CompileBuffer(text, "console_buffer"));
  return nullptr;
}

int run_script_count() { return run_scripts.size(); }
const char *run_script_name(int index) { return index >= 0 && index < run_scripts.size() ? run_scripts[index] : nullptr; }
