// Channel sizes, declaration tokens and the process-wide table of driver declarations.
#include <shaders/mvu_vertexChannels.h>

#include <3d/mvu_drv3d.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>

#include <string.h>

namespace
{
// Bytes per type, indexed by the type value shifted right by 16. known_type() must hold before the
// lookup.
const int CHANNEL_TYPE_SIZES[8] = {4, 8, 12, 16, 4, 4, 4, 8};

// A token is a sum of separate bit fields: a stream token plus the stream number, or an element
// token plus the type in the upper half and the register in the low bits.
constexpr uint32_t STREAM_TOKEN = 0x20000000u, ELEMENT_TOKEN = 0x40000000u, END_TOKEN = 0xFFFFFFFFu;
// Stream 1 carries the per-instance index as a D3DCOLOR in register 17.
constexpr uint32_t INSTANCE_INDEX_TOKEN = ELEMENT_TOKEN + CHANNEL_D3DCOLOR + 17;

struct UsageRegisters
{
  int first, other; // usage index 0 (texture coordinates: index 0 of 0..7), any other usage index
};
// Texture coordinates take registers 7 to 14, so 15 and 16 are the next free ones and 17 is left
// for the instance index. A larger MAX_TEXCOORD_INDEX would run into 15. The -1 is never read.
const UsageRegisters USAGE_REGISTERS[4] = {{0, 15}, {3, 16}, {5, 6}, {7, -1}};
const int MAX_TEXCOORD_INDEX = 7;

// Texture coordinates outside 0..7 and unknown usages are fatal. For the other usages, any index
// but 0 gives the same second register.
int channel_register(const ShaderChannel &c)
{
  if (c.usage >= 0 && c.usage < 4)
  {
    const UsageRegisters &r = USAGE_REGISTERS[c.usage];
    if (c.usage == CHANNEL_USAGE_TEXCOORD && c.usageIndex >= 0 && c.usageIndex <= MAX_TEXCOORD_INDEX)
      return r.first + c.usageIndex;
    if (c.usage != CHANNEL_USAGE_TEXCOORD)
      return c.usageIndex == 0 ? r.first : r.other;
  }
  MVU_FATAL("unknown shader channel %d,%d", c.usage, c.usageIndex);
}

// The low 16 bits must be zero because the register number is added there when the token is built.
bool known_type(int type) { return (type & 0xFFFF) == 0 && type >= 0 && (type >> 16) < 8; }

struct VdeclEntry
{
  uint32_t *tokens; // own copy, on data_allocator
  int tokenCount;   // the end token included
  int handle;
  int stride;
};

Tab<VdeclEntry> &vdecl_table()
{
  static Tab<VdeclEntry> table(data_allocator);
  return table;
}

// Lengths are compared first, so memcmp never reads past the shorter token list. The stride isn't
// part of the match.
int find_entry(const Tab<uint32_t> &tokens)
{
  const Tab<VdeclEntry> &table = vdecl_table();
  for (int i = 0; i < table.size(); i++)
    if (table[i].tokenCount == tokens.size() &&
        memcmp(table[i].tokens, tokens.begin(), sizeof(uint32_t) * size_t(tokens.size())) == 0)
      return i;
  return -1;
}
} // namespace

int get_channel_type_size(int type) { return known_type(type) ? CHANNEL_TYPE_SIZES[type >> 16] : 0; }

// Returns -1 for a null list. An unknown type adds 0 here, whereas make_vdecl_tokens() treats it
// as fatal.
int get_channels_stride(const ShaderChannel *channels, int count)
{
  if (!channels)
    return -1;
  int stride = 0;
  for (int i = 0; i < count; i++)
    stride += get_channel_type_size(channels[i].type);
  return stride;
}

// Two channels give four tokens: stream, two elements and end. Instancing adds a second stream
// token and its element, making six, so the two forms of one layout never match in the table.
void make_vdecl_tokens(const ShaderChannel *channels, int count, bool instancing, Tab<uint32_t> &tokens)
{
  tokens.clear();
  tokens.append(STREAM_TOKEN);
  for (int i = 0; channels && i < count; i++)
  {
    const int reg = channel_register(channels[i]);
    if (!known_type(channels[i].type))
      MVU_FATAL("unknown shader channel type %d", channels[i].type);
    tokens.append(ELEMENT_TOKEN + uint32_t(channels[i].type) + uint32_t(reg));
  }
  if (instancing)
  {
    tokens.append(STREAM_TOKEN + 1);
    tokens.append(INSTANCE_INDEX_TOKEN);
  }
  tokens.append(END_TOKEN);
}

// Returns a table index, not a driver handle. When the tokens are already known, the entry keeps
// the stride it was first added with.
int find_or_add_vdecl(const ShaderChannel *channels, int count, int stride, bool instancing)
{
  Tab<uint32_t> tokens(main_allocator);
  make_vdecl_tokens(channels, count, instancing, tokens);
  const int found = find_entry(tokens);
  if (found >= 0)
    return found;
  const size_t bytes = sizeof(uint32_t) * size_t(tokens.size());
  VdeclEntry entry = {static_cast<uint32_t *>(data_allocator->alloc(bytes)), tokens.size(), -1, stride};
  memcpy(entry.tokens, tokens.begin(), bytes);
  entry.handle = Driver3d::create_vdecl(entry.tokens);
  if (entry.handle == -1)
  {
    // The copy is freed before the fatal error and the entry isn't appended yet, so a refused
    // declaration leaves nothing in the table.
    data_allocator->free(entry.tokens);
    MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
  }
  return vdecl_table().append(entry);
}

int get_vdecl_for_channels(const ShaderChannel *channels, int count, int stride)
{
  if (stride < 0)
    stride = get_channels_stride(channels, count);
  return get_vdecl_handle(find_or_add_vdecl(channels, count, stride, false));
}

int get_vdecl_handle(int index) { return vdecl_table()[index].handle; }
int get_vdecl_stride(int index) { return vdecl_table()[index].stride; }
int get_vdecl_table_size() { return vdecl_table().size(); }

// Must run while the driver is still open. It makes earlier indices and handles invalid, but the
// table can be filled again afterwards.
void clear_vdecl_table()
{
  Tab<VdeclEntry> &table = vdecl_table();
  for (const VdeclEntry &e : table)
  {
    Driver3d::delete_vdecl(e.handle);
    data_allocator->free(e.tokens);
  }
  dyn_array_free(&table);
}
