// Level dumps and dump packs from outside: the input is loaded as a dump file and as the ".pak.bin"
// pack of a streamed part; every load ends in a record, in null or in a fatal error, and unloading
// leaves no texture name registered.
#include <scene/mvu_binDump.h>

#include <3d/mvu_drv3d.h>
#include <ioSys/mvu_genIo.h>
#include <ioSys/mvu_loadStall.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <testing/mvu_testing.h>

#include <stdio.h>
#include <stdlib.h>
#include <vector>
#include <testing/mvu_headlessDriver.h>

namespace
{
// Reads a little of every section it is given.
class Reader final : public IDumpSceneReader, public IBinDumpSectionHandler, public IDumpOccluderSink
{
public:
  RenderScene *createScene(IGenLoad &stream, Tab<TextureId> &, bool, int, LoadStallCallback *, bool) override
  {
    skim(stream);
    return reinterpret_cast<RenderScene *>(uintptr_t(1));
  }
  void releaseShadows(RenderScene *) override {}
  void loadPortalPlacement(RenderScene *, IGenLoad &stream) override { skim(stream); }
  void deleteScene(RenderScene *) override {}
  bool loadSection(int, uint32_t tag, IGenLoad &stream, Tab<TextureId> &) override
  {
    skim(stream);
    return tag & 1;
  }
  void unloadDump(int) override {}
  void unloadAll() override {}
  int addOccluders(const DumpOccluder *, int) override { return 1; }
  void removeOccluders(int) override {}

private:
  static void skim(IGenLoad &stream)
  {
    uint8_t buf[64];
    stream.readUpTo(buf, sizeof(buf));
  }
};

class Client final : public BinDumpLoadClientBase
{
public:
  void addEnviScene(int, RenderScene *) override {}
  void addScene(int, RenderScene *) override {}
  const char *getTextureFolder() override { return "fuzz_tex"; }
  bool useScnhScenes() override { return flip = !flip; }
  bool flip = false;
};

class Stall final : public LoadStallCallback
{
public:
  bool markPoint(const char *, int) override { return true; }
  void idle(int) override {}
};

Reader reader;
Client client;
Stall stall;

void load_and_unload(bool streamed)
{
  mvu::FatalThrowScope scope;
  try
  {
    Tab<TextureId> shared;
    shared.append(BAD_TEXTUREID);
    // Another folder first, so that the pack is opened afresh every time.
    load_binary_dump_streamed("nopack/x.bin", client, shared, 0, &stall);
    BinaryDump *dump = streamed ? load_binary_dump_streamed("fuzz/a.bin", client, shared, 1, &stall)
                                : load_binary_dump("fuzz_level.bin", client, -1, nullptr);
    unload_binary_dump(dump, true);
  }
  catch (const mvu::FatalError &)
  {
  }
}

void write_file(const char *name, const uint8_t *data, size_t size)
{
  FILE *f = fopen(name, "wb");
  if (!f || fwrite(data, 1, size, f) != size)
    abort();
  fclose(f);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  init_case_tables();
  add_base_path("");
  if (!open_headless_driver("fuzz"))
    abort();
  set_dump_scene_reader(&reader);
  set_dump_occluder_sink(&reader);
  client.handlers.add(make_dump_tag('\0', 'F', 'R', 'T'), &reader);
  client.handlers.add(make_dump_tag('L', 'I', 'T', 'E'), &reader);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size > (1u << 20))
    return 0;
  write_file("fuzz_level.bin", data, size);
  load_and_unload(false);
  write_file("fuzz.pak.bin", data, size);
  load_and_unload(true);
  return 0;
}
