/*
 * Holds the fixed knowledge about device state: default values, which dirty bits each render state
 * raises, and which states belong to each kind of state block. One table of render states drives
 * all three, so a new render state needs only one row there. The defaults are written into a
 * caller's DeviceState, the dirty bits are looked up by state number, and the block kinds are
 * turned into a StateMask. Nothing here keeps device state of its own; the tables are constant
 * once built.
 */
#include "device_state.h"

#include <cstring>

namespace d3d9gl {

namespace {

// Float render states travel as the raw bits of the float in a DWORD, so 1.0f is stored as
// 0x3F800000, not as 1. Copying the bytes avoids the undefined behaviour of reading a float
// through a DWORD pointer.
DWORD float_bits(float f)
{
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

struct RenderStateInfo {
  D3DRENDERSTATETYPE state;
  DWORD defaultValue;
  // Zero means that a change is stored and can be read back but marks nothing for the next draw.
  uint32_t dirty;
  bool vertexState; // captured by D3DSBT_VERTEXSTATE, else by D3DSBT_PIXELSTATE
};

// For states that affect both the generated program and the values passed to it, such as the alpha
// test function.
constexpr uint32_t FF = DIRTY_PROGRAM | DIRTY_UNIFORMS;

// Every render state the layer knows, its Direct3D default and the state it feeds.
const RenderStateInfo kRenderStates[] = {
  {D3DRS_ZENABLE, D3DZB_TRUE, DIRTY_DEPTH, false},
  {D3DRS_FILLMODE, D3DFILL_SOLID, DIRTY_RASTER, false},
  {D3DRS_SHADEMODE, D3DSHADE_GOURAUD, DIRTY_PROGRAM, true},
  {D3DRS_ZWRITEENABLE, 1, DIRTY_DEPTH, false},
  {D3DRS_ALPHATESTENABLE, 0, FF, false},
  {D3DRS_LASTPIXEL, 1, 0, false},
  {D3DRS_SRCBLEND, D3DBLEND_ONE, DIRTY_BLEND, false},
  {D3DRS_DESTBLEND, D3DBLEND_ZERO, DIRTY_BLEND, false},
  {D3DRS_CULLMODE, D3DCULL_CCW, DIRTY_RASTER, true},
  {D3DRS_ZFUNC, D3DCMP_LESSEQUAL, DIRTY_DEPTH, false},
  {D3DRS_ALPHAREF, 0, DIRTY_UNIFORMS, false},
  {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS, FF, false},
  {D3DRS_DITHERENABLE, 0, 0, false},
  {D3DRS_ALPHABLENDENABLE, 0, DIRTY_BLEND, false},
  {D3DRS_FOGENABLE, 0, FF, true},
  {D3DRS_SPECULARENABLE, 0, FF, true},
  {D3DRS_FOGCOLOR, 0, DIRTY_UNIFORMS, true},
  {D3DRS_FOGTABLEMODE, D3DFOG_NONE, FF, true},
  {D3DRS_FOGSTART, float_bits(0.0f), DIRTY_UNIFORMS, true},
  {D3DRS_FOGEND, float_bits(1.0f), DIRTY_UNIFORMS, true},
  {D3DRS_FOGDENSITY, float_bits(1.0f), DIRTY_UNIFORMS, true},
  {D3DRS_RANGEFOGENABLE, 0, FF, true},
  {D3DRS_STENCILENABLE, 0, DIRTY_STENCIL, false},
  {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP, DIRTY_STENCIL, false},
  {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP, DIRTY_STENCIL, false},
  {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP, DIRTY_STENCIL, false},
  {D3DRS_STENCILFUNC, D3DCMP_ALWAYS, DIRTY_STENCIL, false},
  {D3DRS_STENCILREF, 0, DIRTY_STENCIL, false},
  {D3DRS_STENCILMASK, 0xFFFFFFFF, DIRTY_STENCIL, false},
  {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF, DIRTY_STENCIL, false},
  {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF, DIRTY_UNIFORMS, false},
  {D3DRS_WRAP0, 0, 0, false},
  {D3DRS_WRAP1, 0, 0, false},
  {D3DRS_WRAP2, 0, 0, false},
  {D3DRS_WRAP3, 0, 0, false},
  {D3DRS_WRAP4, 0, 0, false},
  {D3DRS_WRAP5, 0, 0, false},
  {D3DRS_WRAP6, 0, 0, false},
  {D3DRS_WRAP7, 0, 0, false},
  {D3DRS_CLIPPING, 1, 0, true},
  {D3DRS_LIGHTING, 1, FF, true},
  {D3DRS_AMBIENT, 0, DIRTY_UNIFORMS, true},
  {D3DRS_FOGVERTEXMODE, D3DFOG_NONE, FF, true},
  {D3DRS_COLORVERTEX, 1, FF, true},
  {D3DRS_LOCALVIEWER, 1, 0, true},
  {D3DRS_NORMALIZENORMALS, 0, 0, true},
  {D3DRS_DIFFUSEMATERIALSOURCE, 1, 0, true},
  {D3DRS_SPECULARMATERIALSOURCE, 2, 0, true},
  {D3DRS_AMBIENTMATERIALSOURCE, 0, 0, true},
  {D3DRS_EMISSIVEMATERIALSOURCE, 0, 0, true},
  {D3DRS_VERTEXBLEND, 0, 0, true},
  {D3DRS_CLIPPLANEENABLE, 0, FF, true},
  {D3DRS_POINTSIZE, float_bits(1.0f), 0, true},
  {D3DRS_POINTSIZE_MIN, float_bits(1.0f), 0, true},
  {D3DRS_POINTSPRITEENABLE, 0, 0, true},
  {D3DRS_POINTSCALEENABLE, 0, 0, true},
  {D3DRS_POINTSCALE_A, float_bits(1.0f), 0, true},
  {D3DRS_POINTSCALE_B, float_bits(0.0f), 0, true},
  {D3DRS_POINTSCALE_C, float_bits(0.0f), 0, true},
  {D3DRS_MULTISAMPLEANTIALIAS, 1, DIRTY_RASTER, true},
  {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF, 0, true},
  {D3DRS_PATCHEDGESTYLE, 0, 0, true},
  {D3DRS_DEBUGMONITORTOKEN, 0, 0, true},
  {D3DRS_POINTSIZE_MAX, float_bits(64.0f), 0, true},
  {D3DRS_INDEXEDVERTEXBLENDENABLE, 0, 0, true},
  {D3DRS_COLORWRITEENABLE, 0xF, DIRTY_BLEND, false},
  {D3DRS_TWEENFACTOR, float_bits(0.0f), 0, true},
  {D3DRS_BLENDOP, D3DBLENDOP_ADD, DIRTY_BLEND, false},
  {D3DRS_POSITIONDEGREE, 3, 0, true},
  {D3DRS_NORMALDEGREE, 1, 0, true},
  {D3DRS_SCISSORTESTENABLE, 0, 0, false},
  {D3DRS_SLOPESCALEDEPTHBIAS, 0, DIRTY_RASTER, false},
  {D3DRS_ANTIALIASEDLINEENABLE, 0, 0, false},
  {D3DRS_MINTESSELLATIONLEVEL, float_bits(1.0f), 0, true},
  {D3DRS_MAXTESSELLATIONLEVEL, float_bits(1.0f), 0, true},
  {D3DRS_ADAPTIVETESS_X, 0, 0, true},
  {D3DRS_ADAPTIVETESS_Y, 0, 0, true},
  {D3DRS_ADAPTIVETESS_Z, float_bits(1.0f), 0, true},
  {D3DRS_ADAPTIVETESS_W, 0, 0, true},
  {D3DRS_ENABLEADAPTIVETESSELLATION, 0, 0, true},
  {D3DRS_TWOSIDEDSTENCILMODE, 0, DIRTY_STENCIL, false},
  {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP, DIRTY_STENCIL, false},
  {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP, DIRTY_STENCIL, false},
  {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP, DIRTY_STENCIL, false},
  {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS, DIRTY_STENCIL, false},
  {D3DRS_COLORWRITEENABLE1, 0xF, DIRTY_BLEND, false},
  {D3DRS_COLORWRITEENABLE2, 0xF, DIRTY_BLEND, false},
  {D3DRS_COLORWRITEENABLE3, 0xF, DIRTY_BLEND, false},
  {D3DRS_BLENDFACTOR, 0xFFFFFFFF, DIRTY_BLEND, false},
  {D3DRS_SRGBWRITEENABLE, 0, DIRTY_PROGRAM, false},
  {D3DRS_DEPTHBIAS, 0, DIRTY_RASTER, false},
  {D3DRS_WRAP8, 0, 0, false},
  {D3DRS_WRAP9, 0, 0, false},
  {D3DRS_WRAP10, 0, 0, false},
  {D3DRS_WRAP11, 0, 0, false},
  {D3DRS_WRAP12, 0, 0, false},
  {D3DRS_WRAP13, 0, 0, false},
  {D3DRS_WRAP14, 0, 0, false},
  {D3DRS_WRAP15, 0, 0, false},
  {D3DRS_SEPARATEALPHABLENDENABLE, 0, DIRTY_BLEND, false},
  {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE, DIRTY_BLEND, false},
  {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO, DIRTY_BLEND, false},
  {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD, DIRTY_BLEND, false},
};

// Spreads the rows into an array indexed by state number, so a lookup needs no search. Numbers
// without a row keep 0 and so raise no dirty bits.
struct DirtyTable {
  uint32_t bits[D3D9_RENDER_STATE_COUNT] = {};
  DirtyTable()
  {
    for (const RenderStateInfo &info : kRenderStates)
      bits[info.state] = info.dirty;
  }
};

// Indexed by sampler state type, so the order must follow the Direct3D enum. Entry 0 is a filler,
// as types start at 1. Entries 1 to 3 are the address modes, 5 to 7 the magnification,
// minification and mip filters, and entry 10 is the maximum anisotropy of 1.
const DWORD kSamplerDefaults[D3D9_SAMPLER_STATE_COUNT] = {
  0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0, D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE, 0, 0, 1, 0,
  0, 0};

void set_identity(D3DMATRIX &m)
{
  std::memset(&m, 0, sizeof(m));
  m._11 = m._22 = m._33 = m._44 = 1.0f;
}

}

// Maps the sparse Direct3D transform numbers to the small dense slots that index
// DeviceState::transforms.
int transform_slot(D3DTRANSFORMSTATETYPE type)
{
  switch (type) {
  case D3DTS_VIEW: return TS_VIEW;
  case D3DTS_PROJECTION: return TS_PROJECTION;
  case D3DTS_WORLD: return TS_WORLD;
  default:
    // The eight texture matrices are consecutive in Direct3D, so an offset is enough:
    // D3DTS_TEXTURE2 becomes TS_TEXTURE0 + 2.
    if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7)
      return TS_TEXTURE0 + (type - D3DTS_TEXTURE0);
    // Anything else has no slot, including the further world matrices used for vertex blending.
    // Callers must test for a negative result before indexing.
    return -1;
  }
}

// Resets plain values only. Texture, index buffer, declaration and shader pointers are not
// touched, and stream records are overwritten without releasing their buffers, so references held
// by an old state must be dropped before this is called.
void set_default_states(DeviceState &state, UINT width, UINT height, bool depthBuffer)
{
  for (const RenderStateInfo &info : kRenderStates)
    state.renderStates[info.state] = info.defaultValue;
  // Must follow the loop, which has just written the table's default: depth testing starts enabled
  // only if there is a depth buffer.
  state.renderStates[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
  for (UINT s = 0; s < kSamplers; s++)
    for (UINT i = 0; i < D3D9_SAMPLER_STATE_COUNT; i++)
      state.samplerStates[s][i] = kSamplerDefaults[i];
  for (UINT s = 0; s < kStages; s++) {
    DWORD *st = state.stageStates[s];
    // Clears the whole row first, so every stage state not named below starts at 0.
    std::memset(st, 0, sizeof(state.stageStates[s]));
    // Only stage 0 is active at first: colour is texture times current, and alpha comes from the
    // texture alone. The later stages are disabled.
    st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage reads the texture coordinate set with its own number, so stage 2 uses set 2.
    st[D3DTSS_TEXCOORDINDEX] = s;
    st[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    st[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  for (D3DMATRIX &m : state.transforms)
    set_identity(m);
  // Covers the full given size with a depth range of 0 to 1.
  state.viewport = {0, 0, width, height, 0.0f, 1.0f};
  std::memset(state.clipPlanes, 0, sizeof(state.clipPlanes));
  for (StreamState &s : state.streams)
    s = StreamState();
  state.fvf = 0;
  std::memset(state.vsConsts, 0, sizeof(state.vsConsts));
  std::memset(state.vsIntConsts, 0, sizeof(state.vsIntConsts));
  std::memset(state.vsBoolConsts, 0, sizeof(state.vsBoolConsts));
  std::memset(state.psConsts, 0, sizeof(state.psConsts));
}

StateMask state_mask_for(D3DSTATEBLOCKTYPE type)
{
  StateMask m;
  // D3DSBT_ALL turns on both flags, so the shared code below builds the full mask as the union of
  // the two partial ones.
  bool pixel = type == D3DSBT_ALL || type == D3DSBT_PIXELSTATE;
  bool vertex = type == D3DSBT_ALL || type == D3DSBT_VERTEXSTATE;
  // Each render state falls in exactly one half: D3DRS_CULLMODE is taken by a vertex block and
  // D3DRS_ZENABLE by a pixel block.
  for (const RenderStateInfo &info : kRenderStates)
    if (info.vertexState ? vertex : pixel)
      m.renderStates.set(info.state);
  // Starts at 1 because type 0 is not a real state and the setters refuse it.
  for (UINT s = 0; s < kSamplers; s++)
    for (UINT i = 1; i < D3D9_SAMPLER_STATE_COUNT; i++)
      if (pixel)
        m.samplerStates.set(s * D3D9_SAMPLER_STATE_COUNT + i);
  for (UINT s = 0; s < kStages; s++)
    for (UINT i = 1; i < D3D9_STAGE_STATE_COUNT; i++) {
      // These two stage states concern texture coordinates, so they go with the vertex half
      // although the rest of the stage goes with the pixel half.
      bool vertexStage = i == D3DTSS_TEXCOORDINDEX || i == D3DTSS_TEXTURETRANSFORMFLAGS;
      if (vertexStage ? vertex : pixel)
        m.stageStates.set(s * D3D9_STAGE_STATE_COUNT + i);
    }
  // Transforms, viewport, textures, stream buffers, indices and clip planes are captured by a full
  // block only; neither partial kind includes them.
  if (type == D3DSBT_ALL) {
    m.transforms.set();
    m.viewport = true;
    m.textures.set();
    m.streams.set();
    m.indices = true;
    m.clipPlanes.set();
  }
  if (vertex) {
    // Frequencies belong to the vertex half, while the stream buffers they apply to are set only
    // for a full block above.
    m.streamFrequencies.set();
    m.declaration = true;
    m.vertexShader = true;
    m.vsConsts.set();
    m.vsIntConsts.set();
    m.vsBoolConsts.set();
  }
  if (pixel) {
    m.pixelShader = true;
    m.psConsts.set();
  }
  return m;
}

uint32_t render_state_dirty_bits(UINT state)
{
  // Built on the first call and then shared. A state number past the end gives 0 instead of
  // reading beyond the array.
  static const DirtyTable table;
  return state < D3D9_RENDER_STATE_COUNT ? table.bits[state] : 0;
}

}
