/*
 * Checks and stores vertex declarations, and turns FVF codes into element lists. Element arrays
 * from a caller end with a marker whose Stream is 0xFF: valid_decl_elements counts up to it,
 * VertexDeclaration stores the elements without it, and GetDeclaration puts it back.
 */
#include "objects.h"

namespace d3d9gl {

namespace {

// Bytes of each declaration type, D3DDECLTYPE_FLOAT1 .. D3DDECLTYPE_FLOAT16_4.
const BYTE kDeclTypeSizes[D3DDECLTYPE_UNUSED] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};

}

UINT decl_type_size(BYTE type) { return type < D3DDECLTYPE_UNUSED ? kDeclTypeSizes[type] : 0; }

bool valid_decl_elements(const D3DVERTEXELEMENT9 *elements, UINT &count)
{
  count = 0;
  while (elements[count].Stream != 0xFF) {
    const D3DVERTEXELEMENT9 &e = elements[count];
    // The count is tested on each element, so a list without a marker in reach is refused rather
    // than read on.
    if (count >= MAXD3DDECLLENGTH || e.Stream >= 16 || e.Type >= D3DDECLTYPE_UNUSED || e.Usage > D3DDECLUSAGE_SAMPLE)
      return false;
    count++;
  }
  return true;
}

VertexDeclaration::VertexDeclaration(const D3DVERTEXELEMENT9 *elements, UINT count, DWORD fvf)
  : elements_(elements, elements + count), fvf_(fvf)
{}

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9 *elements, UINT *count)
{
  if (!count)
    return D3DERR_INVALIDCALL;
  // One more than is stored, for the end marker. A caller can pass null elements first to learn
  // the count and size its array.
  UINT total = UINT(elements_.size()) + 1;
  if (elements) {
    std::copy(elements_.begin(), elements_.end(), elements);
    elements[elements_.size()] = D3DDECL_END();
  }
  *count = total;
  return D3D_OK;
}

const D3DVERTEXELEMENT9 *VertexDeclaration::find(BYTE usage, BYTE index) const
{
  for (const D3DVERTEXELEMENT9 &e : elements_)
    if (e.Usage == usage && e.UsageIndex == index)
      return &e;
  return nullptr;
}

// Elements are packed into stream 0 in the order they are added, each starting where the last one
// ended. An empty result means an unknown position format or more than eight texture sets.
std::vector<D3DVERTEXELEMENT9> fvf_elements(DWORD fvf)
{
  std::vector<D3DVERTEXELEMENT9> out;
  WORD offset = 0;
  auto add = [&](BYTE type, BYTE usage, BYTE index) {
    out.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
    offset = WORD(offset + decl_type_size(type));
  };
  DWORD position = fvf & D3DFVF_POSITION_MASK;
  switch (position) {
  case D3DFVF_XYZ: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0); break;
  case D3DFVF_XYZRHW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0); break;
  case D3DFVF_XYZW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0); break;
  case D3DFVF_XYZB1: case D3DFVF_XYZB2: case D3DFVF_XYZB3: case D3DFVF_XYZB4: case D3DFVF_XYZB5: {
    add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    int betas = int((position - D3DFVF_XYZRHW) / 2); // XYZB1 (6) has one, XYZB5 (0xE) five
    bool lastIndices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
    // A last-beta flag turns the final beta into packed indices: XYZB4 with UBYTE4 has four betas,
    // which gives FLOAT3 weights at offset 12 and the indices at 24.
    int weights = lastIndices ? betas - 1 : betas;
    if (weights > 0)
      add(BYTE(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
    if (lastIndices)
      add(fvf & D3DFVF_LASTBETA_UBYTE4 ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0);
    break;
  }
  default: return {};
  }
  if (fvf & D3DFVF_NORMAL)
    add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  if (fvf & D3DFVF_PSIZE)
    add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
  if (fvf & D3DFVF_DIFFUSE)
    add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR)
    add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (texCount > 8)
    return {};
  // Indexed by the two-bit size code of each texture set, from bit 16 up; code 0 means two floats
  // and code 3 a single one.
  static const BYTE kTexTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
  for (UINT i = 0; i < texCount; i++)
    add(kTexTypes[(fvf >> (16 + 2 * i)) & 3], D3DDECLUSAGE_TEXCOORD, BYTE(i));
  return out;
}

}
