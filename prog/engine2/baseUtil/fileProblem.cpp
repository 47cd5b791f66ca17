// The one-line report of a data file that could not be read as it should.
#include <debug/mvu_fileProblem.h>
#include <mutex>
#include <set>
#include <stdarg.h>
#include <stdio.h>
#include <string>

void report_file_problem(const char *file, int line, const char *format, ...)
{
  char what[512];
  va_list args;
  va_start(args, format);
  vsnprintf(what, sizeof(what), format, args);
  va_end(args);
  char text[1024];
  const char *name = file && *file ? file : "(text)";
  if (line > 0)
    snprintf(text, sizeof(text), "%s:%d: %s\n", name, line, what);
  else
    snprintf(text, sizeof(text), "%s: %s\n", name, what);
  // A file read again (one per car, per level load) is told once; past the bound, every time.
  constexpr size_t MAX_REMEMBERED = 1000;
  static std::mutex lock;
  static std::set<std::string> *told = new std::set<std::string>; // never freed: reports may come at exit
  std::lock_guard<std::mutex> hold(lock);
  if (told->count(text))
    return;
  if (told->size() < MAX_REMEMBERED)
    told->insert(text);
  fputs(text, stderr);
  fflush(stderr);
}
