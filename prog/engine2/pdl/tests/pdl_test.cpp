#include "../pdlLocal.h"
#include <pdl/mvu_pdl.h>
#include <peWriter.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> events;
bool entry_answer = true;

void log_entry(const char *who, int reason) { events.push_back(std::string(who) + ":" + std::to_string(reason)); }
bool entry_export()
{
  events.push_back("entry");
  return entry_answer;
}
int make_graph_stand_in() { return 7; }

#define BUILTIN(var, modName)                                                                                        \
  void var##_entry(int, int reason, int) { log_entry(#var, reason); }                                             \
  const PdlBuiltinExport var##_exports[] = {{"entry", reinterpret_cast<void *>(&entry_export)},                  \
    {"make_graph", reinterpret_cast<void *>(&make_graph_stand_in)}};                                              \
  const PdlBuiltinModule var##_module = {modName, var##_exports, 2, &var##_entry};

BUILTIN(x, "x.pdl")
BUILTIN(other, "other.pdl")
BUILTIN(user, "user.pdl")
BUILTIN(self, "self.pdl")
BUILTIN(bad, "bad.pdl")
BUILTIN(gone, "gone.pdl")

uint32_t read32(const void *p)
{
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

int load_bytes(const char *name, const std::vector<uint8_t> &bytes)
{
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  return pdl_load_stream(name, stream, int(bytes.size()));
}

void save(const char *path, const std::vector<uint8_t> &bytes)
{
  FILE *f = fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// Code section, data section with an absolute address into the code, exports and an engine import.
struct Plugin
{
  PeImageWriter w;
  uint32_t text, data;
  Plugin(uint32_t base = 0x10000000) : w(base)
  {
    text = w.addSection(std::vector<uint8_t>(64, 0xCC));
    std::vector<uint8_t> d(16, 0);
    uint32_t address = base + text + 8;
    memcpy(d.data(), &address, 4);
    memcpy(d.data() + 4, &address, 4);
    data = w.addSection(d, 0x100);
    w.setEntryPoint(text);
    w.addExport("entry", text);
    w.addExport("make_graph", text + 8);
    w.addExport("not_built_in", text + 12);
  }
};

struct Pdl : ::testing::Test
{
  static void SetUpTestSuite()
  {
    add_base_path("./");
    for (const PdlBuiltinModule *m : {&x_module, &other_module, &user_module, &self_module, &bad_module, &gone_module})
      register_pdl_builtin_module(m);
  }
  void SetUp() override
  {
    events.clear();
    entry_answer = true;
  }
};
} // namespace

TEST_F(Pdl, SharedByNameWithEntryCallsAndReasons)
{
  Plugin p;
  std::vector<uint8_t> image = p.w.build();
  int a = load_bytes("x", image);
  ASSERT_GE(a, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"x:1", "x:2", "entry"}));
  events.clear();
  EXPECT_EQ(load_bytes("X", image), a);
  EXPECT_EQ(pdl_module_ref_count(a), 2);
  EXPECT_EQ(events, std::vector<std::string>{"entry"});
  events.clear();
  EXPECT_TRUE(pdl_unload(a));
  EXPECT_EQ(events, std::vector<std::string>{"x:3"});
  EXPECT_NE(pdl_get_proc(a, "entry"), nullptr);
  events.clear();
  EXPECT_TRUE(pdl_unload(a));
  EXPECT_EQ(events, (std::vector<std::string>{"x:3", "x:6"}));
  EXPECT_EQ(pdl_get_proc(a, "entry"), nullptr);
  EXPECT_FALSE(pdl_unload(-1));
  // A new load is appended: indexes are never reused.
  int b = load_bytes("x", image);
  EXPECT_GT(b, a);
  pdl_unload(b);
}

TEST_F(Pdl, ExportsComeFromTheBuiltInWhenTheImageHasThem)
{
  Plugin p;
  int m = load_bytes("x", p.w.build());
  ASSERT_GE(m, 0);
  EXPECT_EQ(pdl_get_proc(m, "make_graph"), reinterpret_cast<void *>(&make_graph_stand_in));
  EXPECT_EQ(pdl_get_proc(m, "not_built_in"), nullptr);
  EXPECT_EQ(pdl_get_proc(m, "Make_graph"), nullptr); // names keep their case
  EXPECT_EQ(pdl_find_image_export(m, "make_graph"), pdl_image_address(m, p.text + 8));
  EXPECT_EQ(pdl_find_image_export(m, "none"), nullptr);
  pdl_unload(m);
}

TEST_F(Pdl, RelocationsMoveAbsoluteAddressesToTheMappedImage)
{
  Plugin p;
  p.w.addRelocation(p.data);
  p.w.addRelocation(p.data + 4, 0); // padding type: skipped
  int m = load_bytes("x", p.w.build());
  ASSERT_GE(m, 0);
  uint32_t mapped = uint32_t(uintptr_t(pdl_image_address(m, p.text + 8)));
  EXPECT_EQ(read32(pdl_image_address(m, p.data)), mapped);
  EXPECT_EQ(read32(pdl_image_address(m, p.data + 4)), 0x10000000u + p.text + 8);
  pdl_unload(m);
}

TEST(PdlRelocations, DeltaZeroChangesNothingAndBadBlocksAreRefused)
{
  std::vector<uint8_t> mem(0x2000, 0);
  PdlImage image{mem.data(), 0x1000, 0x2000};
  const uint32_t value = 0x12345678;
  memcpy(&mem[0x100], &value, 4);
  // One block at page 0x1000: a HIGHLOW entry at 0x100 and a padding entry.
  const uint8_t block[] = {0x00, 0x10, 0, 0, 12, 0, 0, 0, 0x00, 0x31, 0x00, 0x00};
  memcpy(&mem[0x800], block, sizeof block);
  EXPECT_TRUE(pdl_apply_relocations(image, 0x1800, 12, 0));
  EXPECT_EQ(read32(&mem[0x100]), value);
  EXPECT_TRUE(pdl_apply_relocations(image, 0x1800, 12, 0x10));
  EXPECT_EQ(read32(&mem[0x100]), value + 0x10);
  mem[0x804] = 4; // a block shorter than its header would never end the walk
  EXPECT_FALSE(pdl_apply_relocations(image, 0x1800, 12, 0));
  mem[0x804] = 12;
  mem[0x801] = 0x30; // target page 0x3000 is outside the image
  EXPECT_FALSE(pdl_apply_relocations(image, 0x1800, 12, 0));
  EXPECT_FALSE(pdl_apply_relocations(image, 0x2FFC, 12, 0)); // block beyond the image
}

TEST_F(Pdl, EngineImportsResolveByNameInAnyModuleCase)
{
  Plugin p;
  p.w.importByName("morvuengine.CORE", "@dlmalloc@4");
  p.w.importByName("morvuengine.CORE", "engine");
  p.w.importByName("morvuengine.CORE", "cdebug");
  std::vector<uint8_t> image = p.w.build();
  int m = load_bytes("x", image);
  ASSERT_GE(m, 0);
  const std::string core = "morvuengine.CORE";
  void *alloc = pdl_resolved_import(m, p.w.importSlot(core, 0));
  void *engine = pdl_resolved_import(m, p.w.importSlot(core, 1));
  ASSERT_NE(alloc, nullptr);
  ASSERT_NE(engine, nullptr);
  EXPECT_NE(pdl_resolved_import(m, p.w.importSlot(core, 2)), nullptr);
  EXPECT_EQ(*static_cast<PdlEngineInterface **>(engine), get_pdl_engine_interface());
  EXPECT_EQ(read32(pdl_image_address(m, p.w.importSlot(core, 0))), uint32_t(uintptr_t(alloc)));
  // The allocator entry allocates on plugin_allocator.
  void *block = reinterpret_cast<void *(*)(size_t)>(alloc)(24);
  EXPECT_GE(plugin_allocator->getSize(block), 24u);
  plugin_allocator->free(block);
  pdl_unload(m);
  EXPECT_EQ(get_pdl_engine_interface()->version, 256);
  EXPECT_EQ(get_pdl_engine_interface()->query(1, 2), 0);
}

TEST_F(Pdl, UnknownEngineEntryOrEntryByNumberFailsTheLoad)
{
  for (int byNumber = 0; byNumber < 2; byNumber++)
  {
    Plugin p;
    if (byNumber)
      p.w.importByNumber("MorvuEngine.CORE", 1);
    else
      p.w.importByName("MorvuEngine.CORE", "@dlmalloc@8");
    EXPECT_EQ(load_bytes("x", p.w.build()), -1);
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(Pdl, SectionLongerThanItsDataEndsInZeros)
{
  PeImageWriter w;
  uint32_t s = w.addSection(std::vector<uint8_t>(16, 0xAB), 0x80);
  w.addExport("entry", s);
  int m = load_bytes("x", w.build());
  ASSERT_GE(m, 0);
  const uint8_t *p = static_cast<const uint8_t *>(pdl_image_address(m, s));
  EXPECT_EQ(p[15], 0xAB);
  for (int i = 16; i < 0x80; i++)
    ASSERT_EQ(p[i], 0) << i;
  pdl_unload(m);
}

TEST_F(Pdl, PluginImportsShareLoadedModulesAndReleaseThem)
{
  PeImageWriter o;
  uint32_t ot = o.addSection(std::vector<uint8_t>(32, 0));
  o.setEntryPoint(ot);
  o.addExport("entry", ot);
  o.addExport("make_graph", ot + 4);
  o.addExport("set_translator", ot + 8);
  o.setOrdinalBase(5);
  save("other.pdl", o.build());
  int other = pdl_load("other");
  ASSERT_GE(other, 0);

  PeImageWriter u;
  uint32_t ut = u.addSection(std::vector<uint8_t>(32, 0));
  u.setEntryPoint(ut);
  u.addExport("entry", ut);
  u.importByName("OTHER.pdl", "set_translator");
  u.importByNumber("OTHER.pdl", 6); // ordinal base 5: the second function
  int user = load_bytes("user", u.build());
  ASSERT_GE(user, 0);
  EXPECT_EQ(pdl_module_ref_count(other), 2);
  EXPECT_EQ(pdl_resolved_import(user, u.importSlot("OTHER.pdl", 0)), pdl_image_address(other, ot + 8));
  EXPECT_EQ(pdl_resolved_import(user, u.importSlot("OTHER.pdl", 1)), pdl_image_address(other, ot + 4));
  pdl_unload(user);
  EXPECT_EQ(pdl_module_ref_count(other), 1);
  pdl_unload(other);
  EXPECT_EQ(pdl_module_ref_count(other), 0);

  // Not loaded yet: the import loads the file of exactly that name, and the importer's release frees it.
  events.clear();
  int user2 = load_bytes("user", u.build());
  ASSERT_GE(user2, 0);
  int loaded = pdl_find_module("other.pdl");
  ASSERT_GE(loaded, 0);
  pdl_unload(user2);
  EXPECT_EQ(pdl_module_at(loaded), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"other:1", "other:2", "user:1", "user:2", "entry", "user:3", "other:3", "other:6", "user:6"}));
}

TEST_F(Pdl, UnresolvableImportsFailTheLoad)
{
  PeImageWriter o;
  uint32_t ot = o.addSection(std::vector<uint8_t>(8, 0));
  o.addExport("entry", ot);
  save("other.pdl", o.build());
  struct Case
  {
    const char *module;
    const char *name;
    uint32_t number;
  } cases[] = {{"missing.pdl", "entry", 0}, {"other.pdl", "nothing", 0}, {"other.pdl", "", 2}, {"other.pdl", "", 0x7FFFFFFF}};
  for (const Case &c : cases)
  {
    PeImageWriter u;
    u.addExport("entry", u.addSection(std::vector<uint8_t>(8, 0)));
    if (*c.name)
      u.importByName(c.module, c.name);
    else
      u.importByNumber(c.module, c.number);
    EXPECT_EQ(load_bytes("user", u.build()), -1) << c.module << " " << c.name << " " << c.number;
  }
}

TEST_F(Pdl, AnImageThatImportsItselfIsRefused)
{
  PeImageWriter s;
  s.addExport("entry", s.addSection(std::vector<uint8_t>(8, 0)));
  s.importByName("self.pdl", "entry");
  std::vector<uint8_t> image = s.build();
  save("self.pdl", image);
  EXPECT_EQ(pdl_load("self"), -1);
  EXPECT_EQ(pdl_find_module("self.pdl"), -1);
}

TEST_F(Pdl, EntryExportDecidesTheLoad)
{
  PeImageWriter w;
  uint32_t t = w.addSection(std::vector<uint8_t>(8, 0));
  w.setEntryPoint(t);
  w.addExport("make_graph", t);
  int m = load_bytes("gone", w.build()); // no "entry" export in the image
  EXPECT_EQ(m, -1);
  EXPECT_EQ(events, (std::vector<std::string>{"gone:1", "gone:2", "gone:3", "gone:6"}));
  EXPECT_EQ(pdl_find_module("gone.pdl"), -1);

  Plugin p;
  entry_answer = false;
  EXPECT_EQ(load_bytes("x", p.w.build()), -1);
  EXPECT_EQ(pdl_find_module("x.pdl"), -1);
  EXPECT_EQ(pdl_load("does_not_exist"), -1);
  EXPECT_EQ(load_bytes("no_builtin", p.w.build()), -1);
}

struct Patch
{
  const char *what;
  uint32_t at;
  uint32_t value;
  int bytes;
};

TEST_F(Pdl, MalformedImagesAreRefused)
{
  Plugin p;
  p.w.addRelocation(p.data);
  p.w.importByName("MorvuEngine.CORE", "cdebug");
  const std::vector<uint8_t> good = p.w.build();
  int m = load_bytes("bad", good);
  ASSERT_GE(m, 0);
  pdl_unload(m);
  const uint32_t section0 = PE_SECTION_TABLE, size = uint32_t(good.size());
  const Patch patches[] = {
    {"signature", 0, 'Z', 1},
    {"header offset 0", 60, 0, 4},
    {"header offset beyond the image", 60, size, 4},
    {"no sections", PE_SECTION_COUNT, 0, 2},
    {"raw data beyond the image", section0 + 20, size - 8, 4},
    {"raw size beyond the image", section0 + 16, 0x100000, 4},
    {"huge virtual size", section0 + 8, 0x7FFFFFFF, 4},
    {"section at the top of the address space", section0 + 12, 0xFFFFF000, 4},
    {"import directory outside", PE_IMPORT_DIR, 0x900000, 4},
    {"relocation directory outside", PE_RELOC_DIR, 0x900000, 4},
    {"relocation size beyond its blocks", PE_RELOC_SIZE, 0x100, 4},
    {"import descriptors over code: names outside the image", PE_IMPORT_DIR, 0x1000, 4},
    {"import descriptor at the image's last bytes", PE_IMPORT_DIR, 0x5000 + 8, 4},
    {"export directory over code: tables outside, no \"entry\"", PE_EXPORT_DIR, 0x1000, 4},
  };
  for (const Patch &patch : patches)
  {
    std::vector<uint8_t> bytes = good;
    for (int i = 0; i < patch.bytes; i++)
      bytes[patch.at + i] = uint8_t(patch.value >> (8 * i));
    EXPECT_EQ(load_bytes("bad", bytes), -1) << patch.what;
  }
  // Short reads are the stream's own fatal errors.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 40);
  std::string text = mvu::fatal_text_of([&] { load_bytes("bad", cut); });
  EXPECT_NE(text.find("exception:"), std::string::npos) << text;
  EXPECT_EQ(pdl_find_module("bad.pdl"), -1);
}
