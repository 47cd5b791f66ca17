/*
 * Collects code addresses into a caller's array and turns them into readable text. The capture
 * functions first fill the array with NO_FRAME, and format_call_stack stops at the first such
 * entry, so an array has to be captured before it is formatted. The text lives in one static
 * buffer, and the next call overwrites it.
 */
#include <debug/mvu_callStack.h>
#include <util/mvu_boundedText.h>
#include <win32/w32_debugHelp.h>
#include <string.h>

namespace
{
char stack_text[8192];
void *const NO_FRAME = reinterpret_cast<void *>(~uintptr_t(0));

void clear_frames(void **frames, int count)
{
  for (int i = 0; i < count; i++)
    frames[i] = NO_FRAME;
}

void format_frame(TextCursor &out, void *address)
{
  bounded_printf(out, "  %p", address);
  W32Symbol symbol;
  if (w32_find_symbol(address, symbol) && symbol.module)
    bounded_printf(out, " %s!", symbol.module);
  if (symbol.name)
  {
    char readable[1024];
    const char *name = w32_undecorate(symbol.name, readable, sizeof(readable)) ? readable : symbol.name;
    // Prints the offset into the function and its size: address 0x1010 in a 64-byte function at
    // 0x1000 gives +16/64.
    bounded_printf(out, " %s  +%u/%u", name, unsigned(reinterpret_cast<uintptr_t>(address) - symbol.address),
      unsigned(symbol.size));
  }
  else
    bounded_printf(out, " --unknown--");
  bounded_printf(out, "\n");
}
} // namespace

// Must stay a frame of its own, or skip would count wrongly: skip 1 leaves out just this function,
// so all[1] becomes frames[0].
__attribute__((noinline)) void capture_call_stack(void **frames, int count, int skip)
{
  clear_frames(frames, count);
  constexpr int MAX = 128;
  void *all[MAX];
  // The walk starts here: w32_back_trace's first frame lies in this function.
  int want = count + skip < MAX ? count + skip : MAX;
  int got = w32_back_trace(all, want);
  for (int i = skip; i < got && i - skip < count; i++)
    frames[i - skip] = all[i];
}

void capture_call_stack_from_context(void **frames, int count, uintptr_t, uintptr_t code, uintptr_t)
{
  clear_frames(frames, count);
  w32_back_trace_from(code, frames, count);
}

const char *format_call_stack(void *const *frames, int count)
{
  int n = 0;
  while (n < count && frames[n] != NO_FRAME)
    n++;
  TextCursor out = {stack_text, int(sizeof(stack_text))};
  stack_text[0] = '\0';
  bounded_printf(out, "Call stack (%d frames):\n", n);
  for (int i = 0; i < n; i++)
    format_frame(out, frames[i]);
  return stack_text;
}

bool init_debug_symbols(bool)
{
  w32_prepare_back_trace();
  return true;
}
