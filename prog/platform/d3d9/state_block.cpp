/*
 * Keeps a snapshot of chosen device states and plays it back. A mask says which states the block
 * holds, and a DeviceState holds their values; Capture refreshes the values from the device, and
 * Apply sends them back through the device's setters. The template helpers turn set mask bits into
 * setter calls, one per bit or one per run of bits. The block holds an internal reference on its
 * device from construction to destruction.
 */
#include "state_block.h"

#include "device.h"
#include "objects.h"
#include "shaders.h"

#include <cstring>

namespace d3d9gl {

namespace {

// Relies on _Find_first and _Find_next, libstdc++ extensions of std::bitset that return N when no
// set bit is left, which ends the loop; an empty mask never calls f.
template <size_t N, class F>
void for_each_set(const std::bitset<N> &bits, F f)
{
  for (size_t i = bits._Find_first(); i < N; i = bits._Find_next(i))
    f(UINT(i));
}

// Runs of set bits as (first, count).
template <size_t N, class F>
void for_each_run(const std::bitset<N> &bits, F f)
{
  size_t i = bits._Find_first();
  while (i < N) {
    size_t end = i + 1;
    while (end < N && bits.test(end))
      end++;
    f(UINT(i), UINT(end - i));
    // Bit end is already known to be clear, so searching strictly after it loses nothing. With
    // bits 2, 3, 4 and 7 set, f gets (2, 3) and then (7, 1).
    i = end < N ? bits._Find_next(end) : N;
  }
}

// The table order must match the slot numbers below TS_TEXTURE0; later slots map to D3DTS_TEXTURE0
// plus their distance from it.
D3DTRANSFORMSTATETYPE transform_type(UINT slot)
{
  static const D3DTRANSFORMSTATETYPE FIXED[] = {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLD};
  return slot < TS_TEXTURE0 ? FIXED[slot] : D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + (slot - TS_TEXTURE0));
}

// Casts down to the concrete class first, since the interface pointer is reached through it; the
// target tells which class that is.
IDirect3DBaseTexture9 *as_interface(TextureBase *t)
{
  if (!t)
    return nullptr;
  if (t->target() == GL_TEXTURE_CUBE_MAP)
    return static_cast<CubeTexture *>(t);
  return static_cast<Texture *>(t);
}

}

StateBlock::StateBlock(Device &device, const StateMask &mask) : device_(device), mask_(mask)
{
  device_.addInternal();
}

StateBlock::~StateBlock()
{
  // The device reference goes last, because the two calls before it still use the device.
  device_.forgetStateBlock(this);
  device_.releaseState(state_, mask_);
  device_.releaseInternal();
}

HRESULT StateBlock::Capture()
{
  if (device_.recording())
    return D3DERR_INVALIDCALL;
  device_.captureState(state_, mask_);
  return D3D_OK;
}

// Through the device's own setters, so that only the states the block holds and that differ from the
// device's are marked for OpenGL.
HRESULT StateBlock::Apply()
{
  // While recording, the setters below would add to the block being recorded instead of changing
  // the device.
  if (device_.recording())
    return D3DERR_INVALIDCALL;
  const DeviceState &s = state_;
  const StateMask &m = mask_;
  Device &d = device_;
  for_each_set(m.renderStates, [&](UINT i) { d.SetRenderState(D3DRENDERSTATETYPE(i), s.renderStates[i]); });
  for_each_set(m.samplerStates, [&](UINT i) {
    // A mask bit is sampler * D3D9_SAMPLER_STATE_COUNT + type, so bit 2 * D3D9_SAMPLER_STATE_COUNT
    // + 1 is type 1 of sampler 2. Stage states are packed the same way.
    const UINT sampler = i / D3D9_SAMPLER_STATE_COUNT, type = i % D3D9_SAMPLER_STATE_COUNT;
    d.SetSamplerState(sampler, D3DSAMPLERSTATETYPE(type), s.samplerStates[sampler][type]);
  });
  for_each_set(m.stageStates, [&](UINT i) {
    const UINT stage = i / D3D9_STAGE_STATE_COUNT, type = i % D3D9_STAGE_STATE_COUNT;
    d.SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), s.stageStates[stage][type]);
  });
  for_each_set(m.transforms, [&](UINT i) { d.SetTransform(transform_type(i), &s.transforms[i]); });
  for_each_set(m.clipPlanes, [&](UINT i) { d.SetClipPlane(i, s.clipPlanes[i]); });
  if (m.viewport)
    d.SetViewport(&s.viewport);
  for_each_set(m.textures, [&](UINT i) { d.SetTexture(i, as_interface(s.textures[i])); });
  for_each_set(m.streams, [&](UINT i) { d.SetStreamSource(i, s.streams[i].buffer, s.streams[i].offset, s.streams[i].stride); });
  // The frequency has a mask of its own, although its value is stored in the same stream record as
  // the buffer.
  for_each_set(m.streamFrequencies, [&](UINT i) { d.SetStreamSourceFreq(i, s.streams[i].frequency); });
  if (m.indices)
    d.SetIndices(s.indices);
  if (m.declaration)
    d.SetVertexDeclaration(s.declaration);
  if (m.vertexShader)
    d.SetVertexShader(s.vertexShader);
  if (m.pixelShader)
    d.SetPixelShader(s.pixelShader);
  // Neighbouring registers go in one call: with registers 4 to 7 set, first is 4 and n is 4.
  for_each_run(m.vsConsts, [&](UINT first, UINT n) { d.SetVertexShaderConstantF(first, s.vsConsts[first], n); });
  for_each_run(m.vsIntConsts, [&](UINT first, UINT n) { d.SetVertexShaderConstantI(first, s.vsIntConsts[first], n); });
  for_each_run(m.vsBoolConsts, [&](UINT first, UINT n) { d.SetVertexShaderConstantB(first, &s.vsBoolConsts[first], n); });
  for_each_run(m.psConsts, [&](UINT first, UINT n) { d.SetPixelShaderConstantF(first, s.psConsts[first], n); });
  return D3D_OK;
}

}
