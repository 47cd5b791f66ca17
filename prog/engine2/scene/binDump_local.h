// The section loop's state, shared by the loader's files.
#pragma once
#include <scene/mvu_binDump.h>

#include <string>
#include <vector>

class IGenLoad;

struct DumpLoad
{
  BinaryDump *dump;
  std::string path; // the dump's own path: \0INC suffixes are appended to it
  Tab<TextureId> &ids;
  IBinDumpLoadClient &client;
  int dumpId;
  LoadStallCallback *cb;
  Tab<TextureId> &sharedIds;
  std::vector<std::string> includeChain; // the files being read, outermost first
};

// streamEnd: the position where the stream's data ends, bounding every count read from it.
bool read_binary_dump_sections(DumpLoad &load, IGenLoad &stream, int streamEnd);

// Checks the magic, version and slot count, then runs the section loop; a failure undoes what the
// load made (the client's unloadDump included) and gives null.
BinaryDump *load_dump_from_stream(IGenLoad &stream, int streamEnd, const char *path, IBinDumpLoadClient &client, int dumpId,
  LoadStallCallback *cb, Tab<TextureId> &sharedIds);

// The installed readers of the other modules (null when absent).
IDumpOccluderSink *get_dump_occluder_sink();
IDumpPortalBuilder *get_dump_portal_builder();
