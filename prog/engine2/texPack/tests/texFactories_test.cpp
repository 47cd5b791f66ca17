// Textures through the driver: stream loading, the creators, packs registered with the texture
// manager, and the "tex/missing" fallback. Each test runs in a process of its own.
#include "drvTex_local.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <blkWriter.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <image/mvu_image.h>
#include <ioSys/mvu_memIo.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_asyncRead.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <testing/mvu_peakAlloc.h>
#include <testing/mvu_testing.h>
#include <texFile/mvu_textureFileInfo.h>
#include <texPack/mvu_texPack.h>
#include <texWriters.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <testing/mvu_headlessDriver.h>

using testing::EndsWith;
using testing::HasSubstr;

namespace
{
// A grey DXT1 texture with all its mip levels: 64 x 64 gives the 7 levels that the last test
// counts.
std::vector<uint8_t> dds_bytes(int size = 8)
{
  std::vector<uint8_t> pixels(size_t(size) * size * 4, 0x40);
  return dds_dxt_bytes(DXT_MODE_DXT1, pixels.data(), size, size, 0);
}

// The list of creators has no removal, so a check such as "no creator yet" holds only in a fresh
// process. The fixture opens the headless driver for each test and makes the "tex" directory the
// tests write into.
class TexFactories : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("texpack"))
      << Driver3d::get_last_error();
    std::filesystem::create_directories("tex");
  }
  void TearDown() override { Driver3d::release_driver(); }

  // A 4 x 4 image at 4 bytes a pixel. Tests that leave it out check what happens when the fallback
  // itself cannot be made.
  static void write_missing_tga()
  {
    TexImage32 *image = alloc_image32(4, 4, main_allocator);
    memset(image->pixels(), 0x80, 4 * 4 * 4);
    ASSERT_TRUE(save_tga32("tex/missing.tga", image));
    main_allocator->free(image);
  }
};
} // namespace

// Passes a null info throughout, so the loader has to find the options in the block itself. Good
// forms are loaded with fatal on, which turns a wrong refusal into an error.
TEST_F(TexFactories, StreamFormsMakeTexturesAndBadPrefixesAreRefused)
{
  TextureFileInfo info;
  info.addrU = 3;
  const std::vector<uint8_t> dds = dds_bytes();
  // The same data bare, with a footer, and behind option prefixes of 32 and 40 bytes.
  const std::vector<std::vector<uint8_t>> blocks = {dds, with_texture_footer(dds, info), prefixed_texture_bytes(dds, info, 32),
    prefixed_texture_bytes(dds, info, 40)};
  for (const std::vector<uint8_t> &block : blocks)
  {
    MemoryLoadStream stream(block.data(), int(block.size()));
    BaseTexture *t = ddstexture::load_from_stream(stream, int(block.size()), 0, 0, 0, true, nullptr, "form");
    ASSERT_TRUE(t) << block.size();
    // The stream must stand after the whole block, footer included, so that a reader can go on
    // with what follows.
    EXPECT_EQ(stream.tell(), int(block.size()));
    t->destroy();
  }
  // An int32 size before the data, as resource packs store it.
  const std::vector<uint8_t> sized = size_prefixed(with_texture_footer(dds, info));
  MemoryLoadStream sizedStream(sized.data(), int(sized.size()));
  // Size 0 makes the loader read the int32 first. The null name is allowed and just leaves the
  // problem reports out.
  BaseTexture *t = ddstexture::load_from_stream(sizedStream, 0, 0, 0, 0, true, nullptr, nullptr);
  ASSERT_TRUE(t);
  t->destroy();

  std::vector<uint8_t> bad = prefixed_texture_bytes(dds, info, 32);
  // The prefix length is a little-endian int32, so 32 becomes 0xFFF0, or 65520.
  bad[0] = 0xF0, bad[1] = 0xFF; // L far past the block
  MemoryLoadStream badStream(bad.data(), int(bad.size()));
  EXPECT_EQ(ddstexture::load_from_stream(badStream, int(bad.size()), 0, 0, 0, false, nullptr, nullptr), nullptr);
  MemoryLoadStream fatalStream(bad.data(), int(bad.size()));
  EXPECT_THAT(mvu::fatal_text_of([&] { ddstexture::load_from_stream(fatalStream, int(bad.size()), 0, 0, 0, true, nullptr, nullptr); }),
    EndsWith("Error reading DDS stream"));
  // A size from the stream is not reserved before the stream has delivered it.
  const uint8_t hugeSize[4] = {0xF0, 0xFF, 0xFF, 0x7F};
  MemoryLoadStream hugeStream(hugeSize, 4);
  {
    mvu::PeakAllocScope peak(main_allocator);
    // Fatal is off, yet an error is still expected: running out of stream raises a LoadException,
    // which does not pass through refuse_stream.
    EXPECT_THAT(mvu::fatal_text_of([&] { ddstexture::load_from_stream(hugeStream, 0, 0, 0, 0, false, nullptr, nullptr); }),
      HasSubstr("LoadException(\"read error\""));
    // No single allocation may exceed 64 KB, so the claimed size was not reserved up front.
    EXPECT_LE(peak.largest, 65536u);
  }
  // "DDSx" data reaches the driver, which takes only "DDS ".
  std::vector<uint8_t> ddsx = dds;
  // The block gets past the form check and fails in create_from_memory, hence a different text
  // from the refusals above.
  ddsx[3] = 'x';
  MemoryLoadStream ddsxStream(ddsx.data(), int(ddsx.size()));
  EXPECT_THAT(mvu::fatal_text_of([&] { ddstexture::load_from_stream(ddsxStream, int(ddsx.size()), 0, 0, 0, true, nullptr, nullptr); }),
    HasSubstr("Error creating DDS texture:\n"));
}

// Follows the creators from an empty list to a full one, then the error texts of create_texture
// and load, and last the reports for damaged files.
TEST_F(TexFactories, CreatorsByExtensionAndFileErrors)
{
  ASSERT_TRUE(write_bytes_file("tex/a.dtx", with_texture_footer(dds_bytes(), TextureFileInfo())));
  ASSERT_TRUE(write_bytes_file("tex/b.dds", dds_bytes()));
  write_missing_tga();
  // With nothing registered the list is still null, which must give null and not a crash.
  EXPECT_EQ(create_texture("tex/a.dtx", 0, 0, false), nullptr); // no creator yet
  EXPECT_THAT(mvu::fatal_text_of([] { create_texture("tex/a.dtx", 0, 0, true); }), EndsWith("can't create tex: tex/a.dtx"));
  install_jpg_tga_image_loader();
  install_tga_image_loader();
  // No install_dtx_texture_creator call appears in this test, yet the ".dtx" names below must load
  // once this has run.
  init_texture_factories();
  install_image_texture_creator();
  install_dds_texture_creator();
  install_dds_texture_creator(); // listed once
  // "tex/A.DTX" checks that case matters neither in the extension nor in finding the file;
  // "tex/missing" has no extension and is left to the image creator.
  for (const char *name : {"tex/a.dtx", "tex/A.DTX", "tex/b.dds", "tex/missing"})
  {
    BaseTexture *t = create_texture(name, 0, 0, false);
    ASSERT_TRUE(t) << name << ": " << Driver3d::get_last_error();
    t->destroy();
  }
  EXPECT_EQ(create_texture("tex/a.xyz", 0, 0, false), nullptr);
  EXPECT_THAT(mvu::fatal_text_of([] { create_texture("tex/a.xyz", 0, 0, true); }), EndsWith("can't create tex: tex/a.xyz"));
  // An empty path and a missing file are told apart by their texts. Without fatal both give null.
  EXPECT_THAT(mvu::fatal_text_of([] { ddstexture::load("", 0, 0, 0, true, nullptr); }), EndsWith("ddstexture::load - Empty filename"));
  EXPECT_THAT(mvu::fatal_text_of([] { ddstexture::load("tex/none.dtx", 0, 0, 0, true, nullptr); }), EndsWith("can't find file tex/none.dtx"));
  EXPECT_EQ(ddstexture::load("tex/none.dtx", 0, 0, 0, false, nullptr), nullptr);
  // A damaged file leaves a hole in the picture and nothing else: standard error names it.
  std::vector<uint8_t> cut = dds_bytes(), other = dds_bytes();
  // 60 bytes end inside the 128-byte DDS header; the other file is whole but has the wrong fourth
  // byte.
  cut.resize(60);
  other[3] = 'x';
  ASSERT_TRUE(write_bytes_file("tex/cut.dds", cut));
  ASSERT_TRUE(write_bytes_file("tex/other.dds", other));
  testing::internal::CaptureStderr();
  // One file goes through the creators and one straight to load, both without fatal, so standard
  // error is the only trace of the failure.
  EXPECT_EQ(create_texture("tex/cut.dds", 0, 0, false), nullptr);
  EXPECT_EQ(ddstexture::load("tex/other.dds", 0, 0, 0, false, nullptr), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  // These words match both the refusal's report and the driver's, so the check does not depend on
  // which step notices the cut.
  EXPECT_THAT(err, HasSubstr("tex/cut.dds: cannot be"));
  EXPECT_THAT(err, HasSubstr("tex/other.dds: cannot be made a texture: "));
}

// Three names without files must all get the one "tex/missing" texture, and each holds a reference
// to it: the count goes to 3 and back to 0 as they are released.
TEST_F(TexFactories, MissingTexturesShareTheFallback)
{
  write_missing_tga();
  install_jpg_tga_image_loader();
  install_tga_image_loader();
  init_texture_factories();
  install_image_texture_creator();
  TextureId ids[3];
  BaseTexture *shared = nullptr;
  for (int i = 0; i < 3; i++)
  {
    ids[i] = texmgr_add(("tex/gone" + std::to_string(i) + ".dtx").c_str());
    BaseTexture *t = texmgr_acquire(ids[i]);
    ASSERT_TRUE(t);
    // The first round has nothing to compare with; the later two must return the same pointer.
    EXPECT_TRUE(!shared || t == shared) << i;
    shared = t;
  }
  // The test never adds this name itself, so the acquires above must have registered it.
  const TextureId missing = texmgr_find("tex/missing");
  ASSERT_GE(missing, 0);
  EXPECT_EQ(texmgr_get_refcount(missing), 3);
  for (int i = 0; i < 3; i++)
    texmgr_release(ids[i]);
  EXPECT_EQ(texmgr_get_refcount(missing), 0);
  // Acquired again, then released as itself: made anew and destroyed.
  ASSERT_TRUE(texmgr_acquire(missing));
  texmgr_release(missing);
  EXPECT_EQ(texmgr_get_refcount(missing), 0);
}

// Neither the image file nor the image creator is set up here, so the lookup for the fallback
// fails as well.
TEST_F(TexFactories, FallbackThatCannotBeMadeYieldsNull)
{
  init_texture_factories();
  const TextureId id = texmgr_add("tex/gone.dtx");
  EXPECT_EQ(texmgr_acquire(id), nullptr);
  // Asking for the fallback itself must end in null too, without falling back on itself again.
  EXPECT_EQ(texmgr_acquire(texmgr_find("tex/missing")), nullptr);
}

// Checks that an acquire still updates the right record when the table is reallocated in the
// middle of it.
TEST_F(TexFactories, CreationThatRegistersTheFallbackWhileTheTableGrows)
{
  write_missing_tga();
  install_jpg_tga_image_loader();
  install_tga_image_loader();
  init_texture_factories();
  install_image_texture_creator();
  // The table holds 32 records: registering "tex/missing" inside the acquire moves it.
  for (int i = 0; i < 31; i++)
    texmgr_add(("tex/filler" + std::to_string(i)).c_str());
  const TextureId id = texmgr_add("tex/gone.dtx");
  // Ids 0 to 30 are the fillers, so 31 is the last free place. If something else had been
  // registered first, the table would grow at another moment and the test would prove nothing.
  ASSERT_EQ(id, 31);
  BaseTexture *t = texmgr_acquire(id);
  ASSERT_TRUE(t);
  // The count must land in the moved record; one written through an old pointer would be lost.
  EXPECT_EQ(texmgr_get_refcount(id), 1);
  EXPECT_EQ(texmgr_get_refcount(texmgr_find("tex/missing")), 1);
  texmgr_release(id);
}

// Four entries give four ids but only three records: the last name differs from the first just in
// case, and the third was already registered as a file.
TEST_F(TexFactories, PackServesItsTexturesAndTheFirstRegistrationWins)
{
  init_texture_factories();
  TextureFileInfo info;
  info.addrU = 3;
  ASSERT_TRUE(write_bytes_file("tex/file.dtx", with_texture_footer(dds_bytes(), info)));
  TexPackWriter w;
  w.add("tex/p0", with_texture_footer(dds_bytes(16), info));
  w.add("tex/p1", prefixed_texture_bytes(dds_bytes(), info, 40));
  w.add("tex/file.dtx", prefixed_texture_bytes(dds_bytes(), info, 32));
  // Eight zero bytes are no texture, so the acquire of ids()[0] below fails if this entry's data
  // replaces the first one's.
  w.add("TEX/P0", std::vector<uint8_t>(8, 0)); // same record; the first entry's data serves
  ASSERT_TRUE(w.save("level.dtbp"));

  // Has to come before the owner is built, as the point is that the earlier registration keeps its
  // record.
  const TextureId fileId = texmgr_add("tex/file.dtx");
  TexPackFactoryOwner owner("level.dtbp");
  ASSERT_EQ(owner.idCount(), 4);
  EXPECT_EQ(owner.ids()[0], owner.ids()[3]);
  EXPECT_EQ(owner.ids()[2], fileId);
  // Index 3 is left out because it is the same id as index 0.
  for (int i = 0; i < 3; i++)
  {
    BaseTexture *t = texmgr_acquire(owner.ids()[i]);
    ASSERT_TRUE(t) << i;
    texmgr_release(owner.ids()[i]);
  }
  // Evicts while the owner still exists. ids 0 and 3 are equal, so evicting a record twice must do
  // no harm.
  for (int i = 0; i < owner.idCount(); i++)
    texmgr_evict(owner.ids()[i]);
}

// Version 1112 loads like 1111; an unknown version or a missing file gives an owner with no ids
// and raises no error.
TEST_F(TexFactories, PacksOfOtherVersionsOrDamagedTablesRegisterNothing)
{
  TexPackWriter w;
  w.add("tex/p0", with_texture_footer(dds_bytes(), TextureFileInfo()));
  ASSERT_TRUE(w.save("v1112.dtbp", DTBP_VERSION_1112));
  ASSERT_TRUE(w.save("v1113.dtbp", 0x33313131));
  {
    TexPackFactoryOwner owner("v1112.dtbp");
    EXPECT_EQ(owner.idCount(), 1);
    BaseTexture *t = texmgr_acquire(owner.ids()[0]);
    ASSERT_TRUE(t);
    texmgr_release(owner.ids()[0]);
    texmgr_evict(owner.ids()[0]);
  }
  TexPackFactoryOwner other("v1113.dtbp");
  EXPECT_EQ(other.idCount(), 0);
  TexPackFactoryOwner none("none.dtbp");
  EXPECT_EQ(none.idCount(), 0);
  // Holds for two reasons: the refused packs added nothing, and the first owner took its record
  // away when its scope ended.
  EXPECT_EQ(texmgr_find("tex/p0"), -1);
}

// The pack's tables are valid, so the entry registers and the damage shows only when the texture
// is acquired.
TEST_F(TexFactories, PackTextureDataTooShortForItsFooterIsAFatalReadError)
{
  TexPackWriter w;
  // Data that starts with "DDS " must end with a 36-byte footer, and 8 bytes cannot hold one.
  w.add("tex/short", std::vector<uint8_t>{'D', 'D', 'S', ' ', 0, 0, 0, 0});
  ASSERT_TRUE(w.save("short.dtbp"));
  TexPackFactoryOwner owner("short.dtbp");
  ASSERT_EQ(owner.idCount(), 1);
  EXPECT_THAT(mvu::fatal_text_of([&] { texmgr_acquire(owner.ids()[0]); }), EndsWith("Error reading DDS stream"));
}

// The block is at 777, a multiple of neither 512 nor 4096, and ends exactly at the end of the
// file. The good reads thus also cover a last sector that the file does not fill.
TEST_F(TexFactories, OverlappedReadsAtUnalignedOffsetsAndPastTheFileEnd)
{
  TextureFileInfo info;
  info.addrU = 3;
  const std::vector<uint8_t> prefixed = prefixed_texture_bytes(dds_bytes(), info, 32);
  // The 0xAB filler in front makes a wrong misalign hand over bytes that are no texture.
  std::vector<uint8_t> file(777 + prefixed.size(), 0xAB);
  std::copy(prefixed.begin(), prefixed.end(), file.begin() + 777);
  ASSERT_TRUE(write_bytes_file("block.bin", file));
  void *handle = async_file_open("block.bin", false);
  ASSERT_TRUE(handle);
  // 512 starts the read at 512 with 265 bytes to skip, 4096 starts at 0 with 777 to skip, and 1
  // reads the range as it is.
  for (int sector : {1, 512, 4096})
  {
    BaseTexture *t = ddstexture::load_async(handle, sector, 777, int(prefixed.size()), 0, 0, 0, true, nullptr, nullptr);
    ASSERT_TRUE(t) << sector;
    t->destroy();
  }
  // A range running past the end of the file is refused, not read from stale buffer bytes.
  for (int sector : {1, 512})
  {
    // A single byte too many is enough: the read returns fewer than misalign + size bytes.
    EXPECT_EQ(ddstexture::load_async(handle, sector, 777, int(prefixed.size()) + 1, 0, 0, 0, false, nullptr, nullptr), nullptr);
    // Starting 8 bytes later with the same size runs 8 bytes past the end.
    EXPECT_THAT(
      mvu::fatal_text_of([&] { ddstexture::load_async(handle, sector, 777 + 8, int(prefixed.size()), 0, 0, 0, true, nullptr, nullptr); }),
      EndsWith("Error reading DDS stream"));
  }
  async_file_close(handle);
}

// Loads files whose options come from a footer or from the name, then reads the driver texture's
// state to see that they arrived.
TEST_F(TexFactories, AddressModesFromSuffixesAndFootersAndQualityThreeDropsAllItMay)
{
  TextureFileInfo footer;
  footer.addrU = 3;
  // Zero means V takes U's mode, so the clamp is expected in both directions.
  footer.addrV = 0;
  ASSERT_TRUE(write_bytes_file("tex/clamped.dtx", with_texture_footer(dds_bytes(64), footer)));
  // A ".dds" file takes its options from its name, so "@Acc" must supply the clamp here.
  ASSERT_TRUE(write_bytes_file("tex/plain@Acc.dds", dds_bytes(64)));
  // With both modes 0, U becomes 1, which is wrap, and V copies it.
  footer.addrU = 0;
  ASSERT_TRUE(write_bytes_file("tex/wrapped.dtx", with_texture_footer(dds_bytes(64), footer)));
  // The fraction shows that the value is cut, not rounded: 2 is expected below.
  texture_anisotropy = 2.9f;
  struct Case
  {
    const char *name;
    // A 64 x 64 texture has 7 levels. Quality 3 asks to skip 100, and 3 levels must remain.
    int quality, address, levels;
  } cases[] = {{"tex/clamped.dtx", 0, D3DTADDRESS_CLAMP, 7}, {"tex/plain@Acc.dds", 0, D3DTADDRESS_CLAMP, 7},
    {"tex/wrapped.dtx", 0, D3DTADDRESS_WRAP, 7}, {"tex/wrapped.dtx", 3, D3DTADDRESS_WRAP, 3}};
  for (const Case &c : cases)
  {
    BaseTexture *t = ddstexture::load(c.name, c.quality, 0, 0, true, nullptr);
    ASSERT_TRUE(t) << c.name;
    // The sampler state is not on the BaseTexture interface used here, so the test reaches into
    // the driver's own class.
    const DriverTex *d = dynamic_cast<DriverTex *>(t);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->s.addressU, c.address) << c.name;
    EXPECT_EQ(d->s.addressV, c.address) << c.name;
    EXPECT_EQ(d->s.anisotropy, 2) << c.name;
    EXPECT_EQ(t->level_count(), c.levels) << c.name << " " << c.quality;
    t->destroy();
  }
}
