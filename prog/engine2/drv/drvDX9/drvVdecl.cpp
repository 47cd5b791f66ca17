/*
 * Walks a Direct3D 8 declaration token by token and appends the matching Direct3D 9 elements. The
 * current stream and byte offset carry over from token to token: a stream token resets the offset,
 * and skip and data tokens advance it. Tokens of other kinds are ignored.
 */
#include "drvVdecl.h"

namespace
{
struct DeclType
{
  BYTE type;
  int size;
};
// Indexed by the type code in the token; size is the number of bytes the offset advances.
const DeclType decl_types[8] = {{D3DDECLTYPE_FLOAT1, 4}, {D3DDECLTYPE_FLOAT2, 8}, {D3DDECLTYPE_FLOAT3, 12},
  {D3DDECLTYPE_FLOAT4, 16}, {D3DDECLTYPE_D3DCOLOR, 4}, {D3DDECLTYPE_UBYTE4, 4}, {D3DDECLTYPE_SHORT2, 4},
  {D3DDECLTYPE_SHORT4, 8}};

struct RegUsage
{
  BYTE usage, index;
};
// Registers 0..17; 18 and above are texture coordinates computed below.
const RegUsage reg_usages[18] = {{D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_BLENDWEIGHT, 0},
  {D3DDECLUSAGE_BLENDINDICES, 0}, {D3DDECLUSAGE_NORMAL, 0}, {D3DDECLUSAGE_PSIZE, 0}, {D3DDECLUSAGE_COLOR, 0},
  {D3DDECLUSAGE_COLOR, 1}, {D3DDECLUSAGE_TEXCOORD, 0}, {D3DDECLUSAGE_TEXCOORD, 1}, {D3DDECLUSAGE_TEXCOORD, 2},
  {D3DDECLUSAGE_TEXCOORD, 3}, {D3DDECLUSAGE_TEXCOORD, 4}, {D3DDECLUSAGE_TEXCOORD, 5}, {D3DDECLUSAGE_TEXCOORD, 6},
  {D3DDECLUSAGE_TEXCOORD, 7}, {D3DDECLUSAGE_POSITION, 1}, {D3DDECLUSAGE_NORMAL, 1}, {D3DDECLUSAGE_TEXCOORD, 15}};

RegUsage usage_of(uint32_t reg)
{
  if (reg < 18)
    return reg_usages[reg];
  // Registers 18 to 24 become texture coordinates 8 to 14 and 25 to 31 become 16 to 22, stepping
  // over 15, which register 17 already uses.
  return {D3DDECLUSAGE_TEXCOORD, BYTE(reg <= 24 ? reg - 10 : reg - 9)};
}

constexpr uint32_t end_token = 0xFFFFFFFFu;
constexpr uint32_t kind_stream = 1, kind_data = 2;
constexpr uint32_t skip_bit = 1u << 28;
} // namespace

void convert_vsd_to_vdecl(const uint32_t *tokens, Tab<D3DVERTEXELEMENT9> &elements)
{
  WORD stream = 0, offset = 0;
  for (; *tokens != end_token; tokens++)
  {
    uint32_t t = *tokens, kind = t >> 29;
    if (kind == kind_stream)
    {
      stream = WORD(t & 0xF);
      offset = 0;
    }
    else if (kind == kind_data && (t & skip_bit))
      offset = WORD(offset + 4 * ((t >> 16) & 0xF));
    else if (kind == kind_data)
    {
      uint32_t typeCode = (t >> 16) & 0xF;
      // An unlisted type code gives an unused element that takes no space.
      DeclType type = typeCode < 8 ? decl_types[typeCode] : DeclType{D3DDECLTYPE_UNUSED, 0};
      RegUsage u = usage_of(t & 0x1F);
      elements.append({stream, offset, type.type, D3DDECLMETHOD_DEFAULT, u.usage, u.index});
      offset = WORD(offset + type.size);
    }
  }
  elements.append(D3DVERTEXELEMENT9 D3DDECL_END());
}
