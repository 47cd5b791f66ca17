// Vertex channels and the process-wide vertex-declaration table: a channel list (type, usage, usage
// index per channel) becomes Direct3D 8 style declaration tokens, and every distinct token list gets
// one driver declaration, shared by all vertex data of that layout. Main thread only.
#pragma once
#include <generic/mvu_dynArray.h>
#include <stdint.h>

// The same 12 bytes in memory, in files and in the shader dump's class records.
struct ShaderChannel
{
  int32_t type;       // a CHANNEL_* value: the declaration data type shifted left by 16
  int32_t usage;      // CHANNEL_USAGE_*
  int32_t usageIndex;
};
static_assert(sizeof(ShaderChannel) == 12, "stored channel record");

enum
{
  CHANNEL_FLOAT1 = 0x00000,
  CHANNEL_FLOAT2 = 0x10000,
  CHANNEL_FLOAT3 = 0x20000,
  CHANNEL_FLOAT4 = 0x30000,
  CHANNEL_D3DCOLOR = 0x40000, // bytes B, G, R, A
  CHANNEL_UBYTE4 = 0x50000,
  CHANNEL_SHORT2 = 0x60000,
  CHANNEL_SHORT4 = 0x70000,
};

enum
{
  CHANNEL_USAGE_POSITION = 0,
  CHANNEL_USAGE_NORMAL = 1,
  CHANNEL_USAGE_VCOLOR = 2,
  CHANNEL_USAGE_TEXCOORD = 3,
};

// Bytes of one channel type; 0 for a value outside the table.
int get_channel_type_size(int type);
// The sum of the channel sizes; -1 for null channels.
int get_channels_stride(const ShaderChannel *channels, int count);

// The declaration tokens of a channel list, end token included, into tokens (cleared first); the
// instancing variant adds stream 1 with the per-instance index in register 17. Null channels make
// the empty list. An unknown usage, usage index or type is a fatal error.
void make_vdecl_tokens(const ShaderChannel *channels, int count, bool instancing, Tab<uint32_t> &tokens);

// The table index of the entry with the tokens of the channels, made (with this stride and a new
// driver declaration) when there is none; an entry keeps the stride of the call that made it.
int find_or_add_vdecl(const ShaderChannel *channels, int count, int stride, bool instancing);
// The handle of the plain declaration; a negative stride stands for the channels' own.
int get_vdecl_for_channels(const ShaderChannel *channels, int count, int stride);
int get_vdecl_handle(int index);
int get_vdecl_stride(int index);
int get_vdecl_table_size();
// Deletes every driver declaration and empties the table (the shaders module's termination).
void clear_vdecl_table();
