// attachmentsWriter pack <desc.blk> <pack.grp> <name>: the description (text) as a VehicleAttachments
// resource of that name in its own pack.
// attachmentsWriter corpus <folder>: the starting corpus of fuzz_vehicleAttachments.
#include "attachmentsWriter.h"
#include <toolInput.h>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
  show_fatal_errors_on_stderr("attachmentsWriter");
  if (argc == 5 && strcmp(argv[1], "pack") == 0)
  {
    std::string text, error;
    DataBlock desc;
    if (!read_tool_input(argv[2], text, error) || !desc.loadTextCopy(text.data(), int(text.size()), argv[2]))
    {
      fprintf(stderr, "attachmentsWriter: cannot read %s %s\n", argv[2], error.c_str());
      return 1;
    }
    return write_vehicle_attachments_pack(argv[3], argv[4], desc) ? 0 : 1;
  }
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_vehicle_attachments_corpus(argv[2]) > 0 ? 0 : 1;
  fprintf(stderr, "usage: attachmentsWriter pack <desc.blk> <pack.grp> <name> | corpus <folder>\n");
  return 2;
}
