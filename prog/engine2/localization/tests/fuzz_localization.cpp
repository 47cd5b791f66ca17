// Any table file parses (or ends in the duplicate-key fatal error) without crashing. Each input goes into a
// scratch table of its own, so the global table does not grow with the run.
#include <localization/mvu_localization.h>
#include <testing/mvu_testing.h>

#include "../localizationFile.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::vector<char> buffer(data, data + size);
  DynArray entries;
  dyn_array_init(&entries, global_allocator);
  {
    mvu::FatalThrowScope scope;
    try
    {
      parse_localization_file(&entries, buffer.data(), int(buffer.size()), "fuzz.csv");
    }
    catch (const mvu::FatalError &)
    {
    }
  }
  LocalizationEntry *list = static_cast<LocalizationEntry *>(entries.data);
  for (int k = 0; k < entries.count; k++)
  {
    global_allocator->free(list[k].key);
    global_allocator->free(list[k].text);
  }
  dyn_array_free(&entries);
  return 0;
}
