// Channel sizes, the declaration tokens of channel lists, and the table that gives each distinct
// token list one driver declaration.
#include "vertexDataFixture.h"

#include <shaders/mvu_shaders.h>
#include <workCycle/mvu_startupModules.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{
// Copies the tokens into a standard vector, so that the tests can compare whole lists.
std::vector<uint32_t> tokens_of(const std::vector<ShaderChannel> &channels, bool instancing)
{
  Tab<uint32_t> tokens;
  make_vdecl_tokens(channels.data(), int(channels.size()), instancing, tokens);
  return std::vector<uint32_t>(tokens.begin(), tokens.end());
}

const std::vector<ShaderChannel> POS_COLOR = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0},
  {CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}};
} // namespace

TEST(VertexChannels, TypeSizesAndStrides)
{
  // The type code sits in the bits from 16 up, so t << 16 runs through all eight types.
  const int sizes[8] = {4, 8, 12, 16, 4, 4, 4, 8};
  for (int t = 0; t < 8; t++)
    EXPECT_EQ(get_channel_type_size(t << 16), sizes[t]) << t;
  // The first value is one past the last type, the second has a stray low bit, and the others lie
  // far outside the range. A size of 0 marks them as unknown.
  for (int bad : {0x80000, 0x10001, -0x10000, 0x7FFF0000})
    EXPECT_EQ(get_channel_type_size(bad), 0) << bad;
  const ShaderChannel list[3] = {{CHANNEL_FLOAT3, 0, 0}, {0x90000, 1, 0}, {CHANNEL_SHORT4, 3, 0}};
  // 12 for the three floats, 0 for the unknown type and 8 for the four shorts.
  EXPECT_EQ(get_channels_stride(list, 3), 20); // an unknown type counts 0
  EXPECT_EQ(get_channels_stride(list, 0), 0);
  // A missing list gives -1 even with a count, which keeps it apart from an empty list with stride
  // 0.
  EXPECT_EQ(get_channels_stride(nullptr, 3), -1);
}

TEST(VertexChannels, EveryUsageHasItsRegister)
{
  // For usages 0, 1 and 2 index 0 has a register of its own, and the higher indices tried share
  // another. Texture coordinates get one each, 7 plus the index, up to 14.
  const struct
  {
    int usage, index, reg;
  } cases[] = {
    {0, 0, 0}, {0, 1, 15}, {0, 5, 15}, {1, 0, 3}, {1, 1, 16}, {2, 0, 5}, {2, 1, 6}, {2, 3, 6},
    {3, 0, 7}, {3, 1, 8}, {3, 4, 11}, {3, 7, 14},
  };
  for (const auto &c : cases)
    for (int type = 0; type < 8; type++)
    {
      // An element token adds the type bits and the register to a fixed base: type 2 in register 5
      // gives 0x40020005.
      const uint32_t element = 0x40000000u + uint32_t(type << 16) + uint32_t(c.reg);
      EXPECT_EQ(tokens_of({{type << 16, c.usage, c.index}}, false),
        (std::vector<uint32_t>{0x20000000u, element, 0xFFFFFFFFu}))
        << c.usage << "," << c.index << " type " << type;
    }
}

TEST(VertexChannels, TokenListsInChannelOrder)
{
  // One stream token, then a token per channel, then the end token. The position is type 2 in
  // register 0, the colour type 4 in register 5.
  EXPECT_EQ(tokens_of(POS_COLOR, false), (std::vector<uint32_t>{0x20000000, 0x40020000, 0x40040005, 0xFFFFFFFF}));
  // Instancing appends a second stream with one colour element in register 17, after the channels
  // and before the end token.
  EXPECT_EQ(tokens_of(POS_COLOR, true),
    (std::vector<uint32_t>{0x20000000, 0x40020000, 0x40040005, 0x20000001, 0x40040011, 0xFFFFFFFF}));
  EXPECT_EQ(tokens_of({}, false), (std::vector<uint32_t>{0x20000000, 0xFFFFFFFF}));
  Tab<uint32_t> tokens;
  // A null list counts as empty whatever its count says, so the 3 must not be used to read it.
  make_vdecl_tokens(nullptr, 3, false, tokens);
  EXPECT_EQ(std::vector<uint32_t>(tokens.begin(), tokens.end()), (std::vector<uint32_t>{0x20000000, 0xFFFFFFFF}));
}

TEST(VertexChannels, UnknownChannelsAreFatal)
{
  // Index 8 is the first texture coordinate past the last register. The type is printed in
  // decimal: 0x80000 is 524288.
  const struct
  {
    ShaderChannel channel;
    const char *text;
  } cases[] = {
    {{CHANNEL_FLOAT2, 4, 0}, "unknown shader channel 4,0"},
    {{CHANNEL_FLOAT2, -1, 0}, "unknown shader channel -1,0"},
    {{CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 8}, "unknown shader channel 3,8"},
    {{CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, -1}, "unknown shader channel 3,-1"},
    {{0x80000, CHANNEL_USAGE_NORMAL, 0}, "unknown shader channel type 524288"},
    {{0x10001, CHANNEL_USAGE_NORMAL, 0}, "unknown shader channel type 65537"},
  };
  for (const auto &c : cases)
  {
    // A valid channel comes first, so the error has to come from checking each entry and not just
    // the start.
    const std::vector<ShaderChannel> list = {POS_COLOR[0], c.channel};
    EXPECT_THAT(mvu::fatal_text_of([&] { tokens_of(list, false); }), HasSubstr(c.text));
  }
}

class VdeclTable : public VertexDataDevice
{
};

TEST_F(VdeclTable, EqualTokenListsShareOneDeclaration)
{
  const int plain = find_or_add_vdecl(POS_COLOR.data(), 2, 16, false);
  EXPECT_EQ(plain, 0);
  // The entry keeps the stride of the first request: 16 stays although 40 is asked for here.
  EXPECT_EQ(find_or_add_vdecl(POS_COLOR.data(), 2, 40, false), plain); // the stride takes no part
  EXPECT_EQ(get_vdecl_stride(plain), 16);
  const std::vector<ShaderChannel> copy = POS_COLOR;
  // The copy lies at another address, so equality is decided by content. This function returns the
  // driver's handle, whereas find_or_add_vdecl returns the index in the table.
  EXPECT_EQ(get_vdecl_for_channels(copy.data(), 2, -1), get_vdecl_handle(plain));

  const int instanced = find_or_add_vdecl(POS_COLOR.data(), 2, 16, true);
  const std::vector<ShaderChannel> other = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0},
    {CHANNEL_UBYTE4, CHANNEL_USAGE_VCOLOR, 0}};
  // Both colour types take 4 bytes, so the stride is the same, but the type in the token differs
  // and a new declaration is needed.
  const int different = find_or_add_vdecl(other.data(), 2, 16, false);
  EXPECT_EQ(instanced, 1);
  EXPECT_EQ(different, 2);
  EXPECT_EQ(get_vdecl_table_size(), 3);
  EXPECT_NE(get_vdecl_handle(plain), get_vdecl_handle(instanced));
  EXPECT_NE(get_vdecl_handle(plain), get_vdecl_handle(different));
  // Distinct numbers are not enough; the driver must accept each handle as a live declaration.
  for (int i = 0; i < 3; i++)
    EXPECT_TRUE(Driver3d::setvdecl(get_vdecl_handle(i))) << Driver3d::get_last_error();

  // The empty list: a stream token and the end token, with the stride it was asked with.
  const int empty = get_vdecl_for_channels(nullptr, 0, -1);
  EXPECT_EQ(get_vdecl_table_size(), 4);
  EXPECT_EQ(get_vdecl_handle(3), empty);
  EXPECT_EQ(get_vdecl_stride(3), -1);
}

TEST_F(VdeclTable, ClearingDeletesTheDriverDeclarations)
{
  const int handle = get_vdecl_for_channels(POS_COLOR.data(), 2, -1);
  ASSERT_TRUE(Driver3d::setvdecl(handle));
  clear_vdecl_table();
  EXPECT_EQ(get_vdecl_table_size(), 0);
  // The old handle is refused, which shows that the driver's declaration went too and not just the
  // table entry. Handles must not be kept across a clear.
  EXPECT_FALSE(Driver3d::setvdecl(handle));
  // The table fills again from its start.
  EXPECT_EQ(find_or_add_vdecl(POS_COLOR.data(), 2, 16, false), 0);
}

TEST_F(VdeclTable, ShadersModuleTerminationEmptiesTheTable)
{
  init_shaders("", 255);
  init_startup_modules(1);
  get_vdecl_for_channels(POS_COLOR.data(), 2, -1);
  EXPECT_EQ(get_vdecl_table_size(), 1);
  // Nothing here clears the table directly; ending the module has to do it.
  term_startup_modules(1);
  EXPECT_EQ(get_vdecl_table_size(), 0);
}

TEST_F(VdeclTable, RefusedDeclarationIsFatal)
{
  // More elements than a declaration can hold.
  const std::vector<ShaderChannel> many(70, ShaderChannel{CHANNEL_FLOAT1, CHANNEL_USAGE_TEXCOORD, 0});
  // The stride matches the list, 70 channels of 4 bytes, so only the number of elements is out of
  // bounds.
  EXPECT_THAT(mvu::fatal_text_of([&] { find_or_add_vdecl(many.data(), int(many.size()), 280, false); }),
    HasSubstr("Driver3d error:\ncreate_vdecl(VSD)"));
  // A failed creation leaves no entry behind, so a later request cannot find an invalid handle.
  EXPECT_EQ(get_vdecl_table_size(), 0);
}
