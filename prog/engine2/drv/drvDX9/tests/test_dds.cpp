// DDS textures: dropping top levels, the pixel-format table, the wide-format conversion, cube maps with
// some faces, and every refusal of bad data with its text.
#include "texFixture.h"

#include <ddsFixture.h>
#include <tgaFixture.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr uint32_t DXT1 = dds_fourcc('D', 'X', 'T', '1');

// Builds a full DXT1 chain whose data has exactly the size the header calls for; the fill byte is
// arbitrary, as these tests look at sizes and levels.
std::vector<uint8_t> dxt1_file(int w, int h, int mips)
{
  DdsFields f;
  f.width = uint32_t(w);
  f.height = uint32_t(h);
  f.mips = uint32_t(mips);
  f.fourCC = DXT1;
  return dds_file(f, std::vector<uint8_t>(size_t(dxt1_chain_bytes(w, h, mips)), 0x5A));
}

// Describes 32-bit A8R8G8B8 texels without a FourCC, so the driver has to find the format from the
// bit count and masks.
DdsFields argb_fields(int w, int h)
{
  DdsFields f;
  f.width = uint32_t(w);
  f.height = uint32_t(h);
  f.bits = 32;
  f.aMask = 0xFF000000;
  f.rMask = 0xFF0000;
  f.gMask = 0xFF00;
  f.bMask = 0xFF;
  return f;
}

// Every file a test makes also goes to the fuzz target's corpus, behind its level count and skip bytes.
void add_to_corpus(const std::vector<uint8_t> &file, int skip)
{
  // The counter separates files within a process and the process id those of tests run side by
  // side, so none overwrites another.
  static int n = 0;
  const std::string dir = MVU_DDS_CORPUS;
  // Makes the parent first, then the directory. The results are ignored because both normally
  // exist after the first file.
  mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0755);
  mkdir(dir.c_str(), 0755);
  std::vector<uint8_t> input;
  input.reserve(file.size() + 2);
  // The fuzz target reads the low four bits of each of these two bytes, so a skip of 20 is
  // replayed there as 4.
  input.push_back(0);
  input.push_back(uint8_t(skip));
  for (uint8_t b : file)
    input.push_back(b);
  const std::string name = std::string(MVU_DDS_CORPUS) + "/dds_" + std::to_string(getpid()) + "_" + std::to_string(n++);
  write_bytes_file(name.c_str(), input);
}

BaseTexture *create(const std::vector<uint8_t> &file, int skip = 0, uint32_t flags = 0)
{
  // Written before the driver sees the data, so an input that crashes the driver is already in the
  // corpus.
  add_to_corpus(file, skip);
  return Driver3d::create_dds_tex(file.data(), int(file.size()), flags, 0, skip, "test");
}
} // namespace

using DriverDds = TextureTest;

TEST_F(DriverDds, SkippingLevelsOfDxt1StopsAtAnEdgeOfFour)
{
  const std::vector<uint8_t> file = dxt1_file(256, 256, 9);
  struct Case
  {
    // Skip 2 gives 256 / 4 = 64 and 9 - 2 = 7 levels. Skip 7 would give edge 2, so dropping stops
    // after six levels at 4, leaving the edges 4, 2 and 1; skip 20 ends the same way.
    int skip, size, levels;
  } cases[] = {{0, 256, 9}, {2, 64, 7}, {7, 4, 3}, {20, 4, 3}};
  for (const Case &c : cases)
  {
    BaseTexture *t = create(file, c.skip);
    ASSERT_TRUE(t) << c.skip << ": " << Driver3d::get_last_error();
    EXPECT_EQ(obj(t)->width, c.size) << c.skip;
    EXPECT_EQ(obj(t)->height, c.size) << c.skip;
    EXPECT_EQ(t->level_count(), c.levels) << c.skip;
    EXPECT_EQ(obj(t)->format, D3DFMT_DXT1);
    t->destroy();
  }
}

TEST_F(DriverDds, UncompressedSkipBeyondTheLevelsKeepsTheLast)
{
  DdsFields f = argb_fields(8, 8);
  f.mips = 4;
  std::vector<uint8_t> data;
  // Each level is filled with its own edge length, 8, 4, 2 and 1, so a texel tells which level it
  // came from. The 01 bytes checked below are those of the 1x1 level.
  for (int s = 8; s >= 1; s /= 2)
    data.insert(data.end(), size_t(s * s * 4), uint8_t(s));
  BaseTexture *t = create(dds_file(f, data), 10);
  ASSERT_TRUE(t) << Driver3d::get_last_error();
  EXPECT_EQ(obj(t)->width, 1);
  EXPECT_EQ(t->level_count(), 1);
  EXPECT_EQ(texels(t, 0)[0], 0x01010101u);
  t->destroy();
}

TEST_F(DriverDds, PixelFormatTableDecidesTheFormat)
{
  DdsFields argb = argb_fields(4, 4);
  BaseTexture *t = create(dds_file(argb, std::vector<uint8_t>(64, 1)));
  ASSERT_TRUE(t) << Driver3d::get_last_error();
  EXPECT_EQ(obj(t)->format, D3DFMT_A8R8G8B8);
  t->destroy();

  DdsFields abgr = argb;
  // Swapping two masks turns the same bytes into A8B8G8R8; nothing else in the header changes.
  std::swap(abgr.rMask, abgr.bMask);
  t = create(dds_file(abgr, std::vector<uint8_t>(64, 1)));
  if (t) // the stand-in may refuse A8B8G8R8; the choice is what matters
  {
    EXPECT_EQ(obj(t)->format, D3DFMT_A8B8G8R8);
    t->destroy();
  }
  else
    EXPECT_NE(lastErrorLine().find("Error creating DDS D3DFORMAT"), std::string::npos) << lastErrorLine();

  // 24 bits with red and blue sharing the mask 0xFF match no layout in the table, so the file is
  // refused before any texture is made.
  DdsFields odd = argb;
  odd.bits = 24;
  odd.aMask = 0;
  odd.rMask = 0xFF;
  EXPECT_EQ(create(dds_file(odd, std::vector<uint8_t>(64, 1))), nullptr);
  EXPECT_EQ(lastErrorLine(), "Unknown DDPF_RGB format");
}

TEST_F(DriverDds, WideDataIntoAnArgbTextureWritesBlueGreenRedAlpha)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, 1, 1, TEXFMT_A8R8G8B8, 1, "wide");
  ASSERT_TRUE(t);
  DdsFields f;
  f.width = f.height = 1;
  // A numeric Direct3D format can stand in the FourCC field; that is how DDS files name formats
  // without a four-letter code.
  f.fourCC = D3DFMT_A16B16G16R16;
  // R, G, B, A as 16-bit components: high bytes 0x11, 0x22, 0x33, 0x44.
  const std::vector<uint8_t> px = {0x00, 0x11, 0x00, 0x22, 0x00, 0x33, 0x00, 0x44};
  const std::vector<uint8_t> file = dds_file(f, px);
  ASSERT_TRUE(obj(t)->load_dds_tex(file.data(), int(file.size()), 1, 0)) << Driver3d::get_last_error();
  // The texture keeps the high byte of each component and stores 33, 22, 11, 44; read as a
  // little-endian number that is 0x44112233.
  EXPECT_EQ(texels(t, 0)[0], 0x44112233u); // A8R8G8B8: A, R, G, B
  t->destroy();
}

TEST_F(DriverDds, CubeMapWithSomeFacesFillsOnlyThose)
{
  DdsFields f = argb_fields(4, 4);
  f.caps2 = 0x200 | 0x400 | 0x8000; // +X and -Z
  // The file holds only the faces its flags name, one after another, 4 * 4 * 4 = 64 bytes each.
  std::vector<uint8_t> data(64, 0xAA);
  data.insert(data.end(), 64, 0xBB);
  const std::vector<uint8_t> file = dds_file(f, data);
  BaseTexture *t = create(file);
  ASSERT_TRUE(t) << Driver3d::get_last_error();
  ASSERT_EQ(t->restype(), RES3D_CUBETEX);
  auto face_texel = [&](int face) {
    D3DLOCKED_RECT lr;
    EXPECT_EQ(cube(t)->texture->LockRect(D3DCUBEMAP_FACES(face), 0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t v = *static_cast<uint32_t *>(lr.pBits);
    cube(t)->texture->UnlockRect(D3DCUBEMAP_FACES(face), 0);
    return v;
  };
  EXPECT_EQ(face_texel(0), 0xAAAAAAAAu);
  // The second block belongs to face 5, not face 1: data follows the flags, so absent faces take
  // up no bytes.
  EXPECT_EQ(face_texel(5), 0xBBBBBBBBu);
  // Nothing wrote to this face and its content is not defined, so the test only rules out the
  // first face's data.
  EXPECT_NE(face_texel(2), 0xAAAAAAAAu);
  t->destroy();

  DdsFields wide = f;
  wide.width = 8;
  EXPECT_EQ(create(dds_file(wide, data)), nullptr);
  EXPECT_EQ(lastErrorLine(), "non-square DDS cubemap");
  // 64 bytes cannot hold the 128-byte magic and header, so the size is refused before the cube
  // flags matter.
  EXPECT_EQ(Driver3d::create_dds_cubetex(file.data(), 64, 0, 0, 0, "c"), nullptr);
  EXPECT_EQ(lastErrorLine(), "invalid DDS format");
}

TEST_F(DriverDds, BadDataEndsInItsErrorText)
{
  const std::vector<uint8_t> good = dxt1_file(16, 16, 3);
  std::vector<uint8_t> magic = good;
  magic[0] = 'X';
  std::vector<uint8_t> truncated = good;
  // One byte short of the last level, the smallest cut that must be noticed.
  truncated.resize(truncated.size() - 1);
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 128);
  DdsFields zero;
  zero.width = zero.height = 16;
  zero.fourCC = DXT1;
  std::vector<uint8_t> zeroMips = dds_file(zero, {});
  zeroMips[8] |= 0x2; // DDSD_MIPMAPCOUNT (0x20000) with a count of 0
  // The flags are a little-endian number at offset 8, so bit 0x20000 is bit 0x2 of byte 10.
  zeroMips[10] |= 0x2;
  DdsFields huge = zero;
  // 2^28 by 2^28 blocks of 8 bytes make 2^59 bytes, which wraps to 0 in 32 bits; a size check done
  // in 32 bits would let this file through.
  huge.width = huge.height = 0x40000000;
  struct Case
  {
    const char *what;
    std::vector<uint8_t> file;
    int size;
    const char *text;
  } cases[] = {
    {"short", good, 100, "invalid DDS format"},
    {"magic", magic, int(magic.size()), "invalid DDS format"},
    {"truncated", truncated, int(truncated.size()), "invalid DDS data"},
    {"header only", headerOnly, 128, "invalid DDS data"},
    {"no mips", zeroMips, int(zeroMips.size()), "invalid number of mipmaps in DDS"},
    {"huge", dds_file(huge, std::vector<uint8_t>(64)), 192, "invalid DDS data"},
  };
  for (const Case &c : cases)
  {
    // Stores only the bytes the driver is told about: the short case keeps its whole vector but
    // passes 100.
    add_to_corpus(std::vector<uint8_t>(c.file.begin(), c.file.begin() + std::min<size_t>(c.file.size(), size_t(c.size))), 0);
    EXPECT_EQ(Driver3d::create_dds_tex(c.file.data(), c.size, 0, 0, 0, c.what), nullptr) << c.what;
    EXPECT_EQ(lastErrorLine(), c.text) << c.what;
  }
  EXPECT_EQ(Driver3d::create_dds_tex(nullptr, 0, 0, 0, 0, "null"), nullptr);
  EXPECT_EQ(lastErrorLine(), "NULL in create_dds_tex");
  EXPECT_EQ(Driver3d::create_dds_cubetex(good.data(), int(good.size()), 0, 0, 0, "flat"), nullptr);
  EXPECT_EQ(lastErrorLine(), "not a cubemap");

  BaseTexture *t = Driver3d::create_tex(nullptr, 8, 8, TEXFMT_DXT1, 1, "other");
  // Both are DXT1; what differs is the size, 16x16 data for an 8x8 texture, and that is reported
  // as a format mismatch too.
  EXPECT_FALSE(obj(t)->load_dds_tex(good.data(), int(good.size()), 1, 0));
  EXPECT_EQ(lastErrorLine(), "non-matching DDS format");
  EXPECT_FALSE(obj(t)->load_dds_tex(nullptr, 0, 1, 0));
  EXPECT_EQ(lastErrorLine(), "NULL in load_dds_tex");
  t->destroy();
  }

TEST_F(DriverDds, WideAndFloatDataKeepTheirFormatWhereTheDeviceHasIt)
{
  DdsFields f;
  f.width = f.height = 2;
  f.fourCC = D3DFMT_A16B16G16R16;
  // Here the driver picks the texture format itself, so the 8-byte texels are kept, unlike when
  // they are loaded into an existing A8R8G8B8 texture.
  BaseTexture *t = create(dds_file(f, std::vector<uint8_t>(2 * 2 * 8, 0x11)));
  ASSERT_TRUE(t) << Driver3d::get_last_error();
  EXPECT_EQ(obj(t)->format, D3DFMT_A16B16G16R16);
  t->destroy();
  f.fourCC = D3DFMT_A32B32G32R32F;
  t = create(dds_file(f, std::vector<uint8_t>(2 * 2 * 16, 0)));
  ASSERT_TRUE(t) << Driver3d::get_last_error();
  EXPECT_EQ(obj(t)->format, D3DFMT_A32B32G32R32F);
  t->destroy();
  // 63 bytes where four texels of 16 bytes need 64: the size check covers uncompressed wide
  // formats as well.
  EXPECT_EQ(create(dds_file(f, std::vector<uint8_t>(2 * 2 * 16 - 1, 0))), nullptr);
  EXPECT_EQ(lastErrorLine(), "invalid DDS data");
}

TEST_F(DriverDds, UnknownFourCcFailsWithTheFormatSpelledOut)
{
  DdsFields f;
  f.width = f.height = 4;
  f.fourCC = dds_fourcc('A', 'B', 'C', 'D');
  EXPECT_EQ(create(dds_file(f, std::vector<uint8_t>(16, 0))), nullptr);
  // rfind with position 0 can match only at the start, so this tests the prefix. The number after
  // it and the final result code are left open.
  EXPECT_EQ(lastErrorLine().rfind("Error creating DDS D3DFORMAT(0x", 0), 0u) << lastErrorLine();
  EXPECT_NE(lastErrorLine().find("FOURCC=ABCD) size=4x4, levels=1 renderTarget=no  (hr="), std::string::npos)
    << lastErrorLine();
  EXPECT_TRUE(Driver3d::check_texformat(TEXFMT_DXT1));
  EXPECT_FALSE(Driver3d::check_texformat(4));
}
