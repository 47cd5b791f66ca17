// Any table file loads (or ends in the duplicate-key fatal error) without crashing. The table is global, so
// each input is loaded once and looked up at once; the duplicate check then sees earlier inputs too.
#include <cfgReader/mvu_cfgReader.h>
#include <localization/mvu_localization.h>
#include <osApiWrappers/mvu_basePath.h>
#include <testing/mvu_testing.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool ready = add_base_path("./");
  (void)ready;
  FILE *file = fopen("fuzz_table.txt", "wb");
  if (!file)
    return 0;
  fwrite(data, 1, size, file);
  fclose(file);
  CfgReader cfg;
  cfg.parseAndSelect("[lang]\n1 = fuzz_table.txt\n", "lang");
  mvu::FatalThrowScope scope;
  try
  {
    load_localization(cfg);
  }
  catch (const mvu::FatalError &)
  {
  }
  localization_entry_text(find_localization_entry("title"));
  return 0;
}
