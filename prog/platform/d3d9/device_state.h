// The device's shadow copy of every Direct3D state, and the mask a state block uses to say what it holds.
#pragma once

#include "include/d3d9.h"

#include <bitset>

namespace d3d9gl {

class TextureBase;
class VertexBuffer;
class IndexBuffer;
class VertexDeclaration;
class VertexShader;
class PixelShader;

constexpr UINT kSamplers = 16;
constexpr UINT kStages = 8;
constexpr UINT kStreams = 16;
constexpr UINT kClipPlanes = 6;
constexpr UINT kVsConsts = 256;
constexpr UINT kPsConsts = 32;
constexpr UINT kIntConsts = 16;
constexpr UINT kBoolConsts = 16;
constexpr UINT kRenderTargets = 4;

// Transform slots: view, projection, world and the eight texture matrices.
enum TransformSlot : UINT { TS_VIEW, TS_PROJECTION, TS_WORLD, TS_TEXTURE0, TS_COUNT = TS_TEXTURE0 + 8 };
// The slot of a Direct3D transform number, or -1.
int transform_slot(D3DTRANSFORMSTATETYPE type);

struct StreamState {
  VertexBuffer *buffer = nullptr;
  UINT offset = 0;
  UINT stride = 0;
  UINT frequency = 1;
};

struct DeviceState {
  DWORD renderStates[D3D9_RENDER_STATE_COUNT] = {};
  DWORD samplerStates[kSamplers][D3D9_SAMPLER_STATE_COUNT] = {};
  DWORD stageStates[kStages][D3D9_STAGE_STATE_COUNT] = {};
  D3DMATRIX transforms[TS_COUNT] = {};
  D3DVIEWPORT9 viewport = {};
  float clipPlanes[kClipPlanes][4] = {};
  TextureBase *textures[kSamplers] = {};
  StreamState streams[kStreams];
  IndexBuffer *indices = nullptr;
  VertexDeclaration *declaration = nullptr;
  DWORD fvf = 0;
  VertexShader *vertexShader = nullptr;
  PixelShader *pixelShader = nullptr;
  float vsConsts[kVsConsts][4] = {};
  int vsIntConsts[kIntConsts][4] = {};
  BOOL vsBoolConsts[kBoolConsts] = {};
  float psConsts[kPsConsts][4] = {};
};

// Fills the Direct3D defaults (a device after creation or Reset).
void set_default_states(DeviceState &state, UINT width, UINT height, bool depthBuffer);

// What a state block captures.
struct StateMask {
  std::bitset<D3D9_RENDER_STATE_COUNT> renderStates;
  std::bitset<kSamplers * D3D9_SAMPLER_STATE_COUNT> samplerStates;
  std::bitset<kStages * D3D9_STAGE_STATE_COUNT> stageStates;
  std::bitset<TS_COUNT> transforms;
  std::bitset<kClipPlanes> clipPlanes;
  std::bitset<kSamplers> textures;
  std::bitset<kStreams> streams;
  std::bitset<kStreams> streamFrequencies;
  std::bitset<kVsConsts> vsConsts;
  std::bitset<kIntConsts> vsIntConsts;
  std::bitset<kBoolConsts> vsBoolConsts;
  std::bitset<kPsConsts> psConsts;
  bool viewport = false;
  bool indices = false;
  bool declaration = false;
  bool vertexShader = false;
  bool pixelShader = false;
};

// The masks of D3DSBT_ALL, D3DSBT_PIXELSTATE and D3DSBT_VERTEXSTATE.
StateMask state_mask_for(D3DSTATEBLOCKTYPE type);

// Render-state groups: which OpenGL state (or generated program) a render state feeds.
enum DirtyBit : uint32_t {
  DIRTY_BLEND = 1u << 0,
  DIRTY_DEPTH = 1u << 1,
  DIRTY_STENCIL = 1u << 2,
  DIRTY_RASTER = 1u << 3,
  DIRTY_VIEWPORT = 1u << 4,
  DIRTY_TARGETS = 1u << 5,
  DIRTY_PROGRAM = 1u << 6,
  DIRTY_UNIFORMS = 1u << 7,
  DIRTY_VERTEX_INPUT = 1u << 8,
  DIRTY_VS_CONSTS = 1u << 9,
  DIRTY_PS_CONSTS = 1u << 10,
  DIRTY_STAGE_UNIFORMS = 1u << 11, // texture matrices and stage constants, integer and boolean constants
  DIRTY_TEXTURES = 1u << 12,       // bindings, or a texture that needs work before it is sampled
  DIRTY_TRANSFORMS = 1u << 13,     // world, view or projection, whose products the common block holds
  DIRTY_ALL = 0x3FFF,
};
uint32_t render_state_dirty_bits(UINT state);

}
