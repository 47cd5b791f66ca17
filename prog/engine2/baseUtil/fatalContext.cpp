// Context lines of the fatal report: what the program was doing when it failed.
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>
#include <util/mvu_boundedText.h>
#include <string.h>

namespace
{
constexpr int MAX_ENTRIES = 16;
constexpr int GROWTH = 8;
char **entries = nullptr;
int count = 0, capacity = 0;
// Pushes refused past the limit; their pops must not drop lines that are still in force.
int refused = 0;

int dump_fatal_context(char *buffer, int space)
{
  if (count == 0)
    return 0;
  TextCursor out = {buffer, space};
  int written = bounded_printf(out, "---fatal context---\n");
  for (int i = 0; i < count; i++)
    written += bounded_printf(out, "%s\n", entries[i]);
  written += bounded_printf(out, "~~~~~~~~~~~~~~~~~~~\n");
  // A cut text reports at least the space it had, as the caller expects.
  return out.space == 0 ? space : written;
}
} // namespace

void push_fatal_context(const char *text)
{
  set_fatal_context_hook(dump_fatal_context);
  if (count >= MAX_ENTRIES)
  {
    refused++;
    return;
  }
  if (count == capacity)
  {
    char **grown = static_cast<char **>(main_allocator->alloc(sizeof(char *) * size_t(capacity + GROWTH)));
    if (count)
      memcpy(grown, entries, sizeof(char *) * size_t(count));
    main_allocator->free(entries);
    entries = grown;
    capacity += GROWTH;
  }
  entries[count++] = clone_string(text ? text : "", string_allocator);
}

void pop_fatal_context()
{
  if (refused > 0)
  {
    refused--;
    return;
  }
  if (count > 0)
    string_allocator->free(entries[--count]);
}
