// Fuzz target of the event-project reader: any text ends in a project or a refusal, never a crash.
#include "eventProject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size > (1 << 20))
    return 0;
  fmodsi::ProjectDesc desc;
  fmodsi::read_event_project_text(reinterpret_cast<const char *>(data), int(size), "fuzz.fev", desc);
  return 0;
}
