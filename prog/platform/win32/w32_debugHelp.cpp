/*
 * Captures call stacks and turns addresses into module and symbol names through glibc and the
 * dynamic linker. A capture fills a caller's array with raw return addresses; w32_find_symbol then
 * looks one up, and w32_undecorate makes a C++ name readable. w32_find_module goes the other way,
 * from a path to the address range of a loaded module, by walking the linker's list with a
 * callback.
 */
#include <win32/w32_debugHelp.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Must not be inlined: the return address read below would then belong to the caller's caller, and
// the caller's own frame would be missing.
__attribute__((noinline)) int w32_back_trace(void **frames, int count)
{
  constexpr int MAX = 128;
  void *all[MAX];
  // Two extra entries leave room for frames above the caller, which are cut off below.
  int want = count + 2 < MAX ? count + 2 : MAX;
  int got = backtrace(all, want);
  // The walk may or may not list this function (sanitizers wrap backtrace); start at the caller.
  void *caller = __builtin_return_address(0);
  int from = 0;
  while (from < got && all[from] != caller)
    from++;
  // If the caller is not in the list, only the first entry is skipped.
  if (from == got)
    from = got > 0 ? 1 : 0;
  int n = got - from < count ? got - from : count;
  memcpy(frames, all + from, sizeof(void *) * size_t(n > 0 ? n : 0));
  return n > 0 ? n : 0;
}

int w32_back_trace_from(uintptr_t ip, void **frames, int count)
{
  constexpr int MAX = 128;
  void *all[MAX];
  int got = backtrace(all, MAX);
  int from = 0;
  while (from < got && reinterpret_cast<uintptr_t>(all[from]) != ip)
    from++;
  // When the walk does not pass through ip, the result is that one address, so the place asked
  // about is still reported.
  if (from == got || count <= 0)
  {
    if (count <= 0)
      return 0;
    frames[0] = reinterpret_cast<void *>(ip);
    return 1;
  }
  int n = got - from < count ? got - from : count;
  memcpy(frames, all + from, sizeof(void *) * size_t(n));
  return n;
}

void w32_prepare_back_trace()
{
  void *frame;
  backtrace(&frame, 1);
}

bool w32_find_symbol(const void *address, W32Symbol &symbol)
{
  Dl_info info;
  void *entry = nullptr;
  symbol = {};
  // RTLD_DL_SYMENT also asks for the ELF symbol entry, the source of the symbol's size, which
  // plain dladdr does not give.
  if (!dladdr1(address, &info, &entry, RTLD_DL_SYMENT))
    return false;
  if (info.dli_fname && *info.dli_fname)
  {
    const char *slash = strrchr(info.dli_fname, '/');
    symbol.module = slash ? slash + 1 : info.dli_fname;
  }
  if (info.dli_sname)
  {
    symbol.name = info.dli_sname;
    symbol.address = reinterpret_cast<uintptr_t>(info.dli_saddr);
    symbol.size = entry ? static_cast<const ElfW(Sym) *>(entry)->st_size : 0;
  }
  return true;
}

bool w32_undecorate(const char *name, char *out, size_t size)
{
  int status = 0;
  char *readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || !readable)
    return false;
  strncpy(out, readable, size - 1);
  // strncpy leaves a cut name without a terminator, so it is set here; size must be at least 1.
  out[size - 1] = '\0';
  free(readable);
  return true;
}

namespace
{
struct ModuleSearch
{
  const char *path;
  bool (*same)(const char *, const char *);
  uintptr_t base;
  size_t size;
  bool found;
};

// The main program is listed without a name.
const char *program_path()
{
  static char path[4096];
  if (!path[0])
  {
    // readlink does not terminate the string. On failure the path stays empty and the next call
    // tries again.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    path[n > 0 ? n : 0] = '\0';
  }
  return path;
}

int visit_module(dl_phdr_info *info, size_t, void *data)
{
  ModuleSearch &search = *static_cast<ModuleSearch *>(data);
  const char *name = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : program_path();
  // Returning 0 moves on to the next module; the 1 at the end stops the walk at the first match.
  if (!search.same(search.path, name))
    return 0;
  // The range spans from the lowest loaded segment to the end of the highest, gaps included.
  // Segments at +0 of 0x1000 bytes and at +0x3000 of 0x800 bytes give a size of 0x3800.
  uintptr_t low = UINTPTR_MAX, high = 0;
  for (int i = 0; i < info->dlpi_phnum; i++)
  {
    const ElfW(Phdr) &ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD)
      continue;
    uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    low = start < low ? start : low;
    high = start + ph.p_memsz > high ? start + ph.p_memsz : high;
  }
  search.base = low;
  search.size = high > low ? high - low : 0;
  search.found = true;
  return 1;
}
} // namespace

bool w32_find_module(const char *path, bool (*same)(const char *, const char *), uintptr_t &base, size_t &size)
{
  ModuleSearch search = {path, same, 0, 0, false};
  dl_iterate_phdr(visit_module, &search);
  if (search.found)
  {
    base = search.base;
    size = search.size;
  }
  return search.found;
}
