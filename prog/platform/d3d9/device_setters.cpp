// The device's Set/Get calls: they write the shadow state (or the state block being recorded) and mark what
// must reach OpenGL before the next draw; Get reads the shadow copy.
#include "device.h"

#include "state_block.h"

#include <cstring>

namespace d3d9gl {

// Picks the record that a setter writes to. Between BeginStateBlock and EndStateBlock this is the
// block's own state, so the live state stays as it was.
DeviceState &Device::target() { return recording_ ? recording_->state() : state_; }

// Null means that nothing is being recorded, so setters use the result both as the test and as the
// place to note what was set. Dirty bits belong to the live state and are touched only when this
// returns null.
StateMask *Device::recordMask() { return recording_ ? &recording_->mask() : nullptr; }

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE rs, DWORD value)
{
  if (rs >= D3D9_RENDER_STATE_COUNT)
    return D3DERR_INVALIDCALL;
  // Recording comes before the comparison with the live value: a block must remember a state that
  // was set even if it happens to equal the current one.
  if (StateMask *m = recordMask()) {
    m->renderStates.set(rs);
    recording_->state().renderStates[rs] = value;
    return D3D_OK;
  }
  // A repeated value returns early, which spares the next draw from sending the same state again.
  if (state_.renderStates[rs] == value)
    return D3D_OK;
  state_.renderStates[rs] = value;
  dirty_ |= render_state_dirty_bits(rs);
  return D3D_OK;
}

// Reads the live state even during recording, so a value just set into a block does not show up
// here. The other getters work the same way.
HRESULT Device::GetRenderState(D3DRENDERSTATETYPE rs, DWORD *value)
{
  if (rs >= D3D9_RENDER_STATE_COUNT || !value)
    return D3DERR_INVALIDCALL;
  *value = state_.renderStates[rs];
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
  // Sampler state types start at 1, so type 0 is refused along with those past the end.
  if (sampler >= kSamplers || type == 0 || type >= D3D9_SAMPLER_STATE_COUNT)
    return D3DERR_INVALIDCALL;
  if (StateMask *m = recordMask()) {
    // The mask is one flat bit set. With N states per sampler, state 5 of sampler 2 is bit 2N + 5.
    // copy_state and state_mask_for use the same formula, so all three must change together.
    m->samplerStates.set(sampler * D3D9_SAMPLER_STATE_COUNT + type);
    recording_->state().samplerStates[sampler][type] = value;
    return D3D_OK;
  }
  if (state_.samplerStates[sampler][type] == value)
    return D3D_OK;
  state_.samplerStates[sampler][type] = value;
  // Sampler changes have their own word with one bit per sampler instead of a bit in dirty_;
  // changing sampler 3 sets 0x8 and leaves the others unmarked.
  dirtySamplers_ |= 1u << sampler;
  return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD *value)
{
  if (sampler >= kSamplers || type >= D3D9_SAMPLER_STATE_COUNT || !value)
    return D3DERR_INVALIDCALL;
  *value = state_.samplerStates[sampler][type];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
  if (stage >= kStages || type == 0 || type >= D3D9_STAGE_STATE_COUNT)
    return D3DERR_INVALIDCALL;
  if (StateMask *m = recordMask()) {
    m->stageStates.set(stage * D3D9_STAGE_STATE_COUNT + type);
    recording_->state().stageStates[stage][type] = value;
    return D3D_OK;
  }
  if (state_.stageStates[stage][type] == value)
    return D3D_OK;
  state_.stageStates[stage][type] = value;
  // Marks both the program and the stage uniforms, whichever stage state changed.
  dirty_ |= DIRTY_PROGRAM | DIRTY_STAGE_UNIFORMS;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD *value)
{
  if (stage >= kStages || type >= D3D9_STAGE_STATE_COUNT || !value)
    return D3DERR_INVALIDCALL;
  *value = state_.stageStates[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX *matrix)
{
  // transform_slot returns -1 for a matrix that has no slot, and the call then fails before any
  // state or mask is touched.
  int slot = transform_slot(type);
  if (slot < 0 || !matrix)
    return D3DERR_INVALIDCALL;
  // Texture matrices feed only the stage uniforms. View and world mark the general uniforms and
  // the transforms, and projection marks the program as well. There is no comparison with the old
  // matrix, so setting an identical one still marks these bits.
  if (StateMask *m = recordMask())
    m->transforms.set(slot);
  else
    dirty_ |= slot >= int(TS_TEXTURE0) ? DIRTY_STAGE_UNIFORMS
              : slot == TS_PROJECTION ? DIRTY_UNIFORMS | DIRTY_TRANSFORMS | DIRTY_PROGRAM // table fog follows its kind
                                      : DIRTY_UNIFORMS | DIRTY_TRANSFORMS;
  target().transforms[slot] = *matrix;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX *matrix)
{
  int slot = transform_slot(type);
  if (slot < 0 || !matrix)
    return D3DERR_INVALIDCALL;
  *matrix = state_.transforms[slot];
  return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9 *vp)
{
  // An empty viewport is refused outright, and the previous one stays in force.
  if (!vp || vp->Width == 0 || vp->Height == 0)
    return D3DERR_INVALIDCALL;
  if (StateMask *m = recordMask())
    m->viewport = true;
  else
    dirty_ |= DIRTY_VIEWPORT | DIRTY_UNIFORMS;
  target().viewport = *vp;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9 *vp)
{
  if (!vp)
    return D3DERR_INVALIDCALL;
  *vp = state_.viewport;
  return D3D_OK;
}

HRESULT Device::SetClipPlane(DWORD index, const float *plane)
{
  if (index >= kClipPlanes || !plane)
    return D3DERR_INVALIDCALL;
  // A plane is always four floats, so the caller's array must hold that many. Whether the plane is
  // enabled is a separate render state.
  if (StateMask *m = recordMask())
    m->clipPlanes.set(index);
  else
    dirty_ |= DIRTY_UNIFORMS;
  std::memcpy(target().clipPlanes[index], plane, sizeof(float) * 4);
  return D3D_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float *plane)
{
  if (index >= kClipPlanes || !plane)
    return D3DERR_INVALIDCALL;
  std::memcpy(plane, state_.clipPlanes[index], sizeof(float) * 4);
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9 *texture)
{
  if (stage >= kSamplers)
    return D3DERR_INVALIDCALL;
  TextureBase *t = texture_base(texture);
  // The live branch compares with the bound texture first, so binding the same one again marks
  // nothing. Recording sets the bit regardless, and a null texture is recorded as an unbinding.
  if (StateMask *m = recordMask())
    m->textures.set(stage);
  else if (state_.textures[stage] != t) {
    dirty_ |= DIRTY_TEXTURES;
    // Only the texture kind (none, 2-D, cube) shapes generated code.
    GLenum before = state_.textures[stage] ? state_.textures[stage]->target() : 0, after = t ? t->target() : 0;
    // Swapping one 2-D texture for another leaves the program alone. Going from none to 2-D, or
    // from 2-D to cube, marks it, since target() then differs.
    if (before != after)
      dirty_ |= DIRTY_PROGRAM;
  }
  // Has to come after the comparison above, because this call replaces the pointer that the
  // comparison reads.
  hold_internal(target().textures[stage], t);
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9 **texture)
{
  if (stage >= kSamplers || !texture)
    return D3DERR_INVALIDCALL;
  TextureBase *t = state_.textures[stage];
  IDirect3DBaseTexture9 *out = nullptr;
  // The stored pointer is to the common base, so the GL target decides which concrete class to
  // cast to before it can become a Direct3D interface. An empty stage succeeds and yields null.
  if (t) {
    if (t->target() == GL_TEXTURE_CUBE_MAP)
      out = static_cast<CubeTexture *>(t);
    else
      out = static_cast<Texture *>(t);
    // The device's own hold is internal, so the caller gets an external reference of its own to
    // release. The other object getters do the same.
    out->AddRef();
  }
  *texture = out;
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9 *buffer, UINT offset, UINT stride)
{
  if (stream >= kStreams)
    return D3DERR_INVALIDCALL;
  if (StateMask *m = recordMask())
    m->streams.set(stream);
  else
    dirty_ |= DIRTY_VERTEX_INPUT;
  // Buffer, offset and stride are written together and share one mask bit. The frequency in the
  // same record is left alone, as SetStreamSourceFreq handles it.
  StreamState &s = target().streams[stream];
  hold_internal(s.buffer, static_cast<VertexBuffer *>(buffer));
  s.offset = offset;
  s.stride = stride;
  return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9 **buffer, UINT *offset, UINT *stride)
{
  // All three out pointers are required, and nothing is written unless every one is present.
  if (stream >= kStreams || !buffer || !offset || !stride)
    return D3DERR_INVALIDCALL;
  const StreamState &s = state_.streams[stream];
  *buffer = s.buffer;
  if (s.buffer)
    s.buffer->AddRef();
  *offset = s.offset;
  *stride = s.stride;
  return D3D_OK;
}

HRESULT Device::SetStreamSourceFreq(UINT stream, UINT setting)
{
  if (stream >= kStreams)
    return D3DERR_INVALIDCALL;
  // The two top bits are flags and the lower 30 hold the count. On stream 1, 0x80000001 means
  // instance data with a count of 1 and is accepted. The same value on stream 0 is refused, as are
  // 0x80000000, whose count is 0, and any value with both flags set.
  bool indexed = setting & D3DSTREAMSOURCE_INDEXEDDATA, instanced = setting & D3DSTREAMSOURCE_INSTANCEDATA;
  if ((indexed && instanced) || (instanced && stream == 0) || (setting & 0x3FFFFFFF) == 0)
    return D3DERR_INVALIDCALL;
  if (StateMask *m = recordMask())
    m->streamFrequencies.set(stream);
  else
    dirty_ |= DIRTY_VERTEX_INPUT;
  target().streams[stream].frequency = setting;
  return D3D_OK;
}

HRESULT Device::GetStreamSourceFreq(UINT stream, UINT *setting)
{
  if (stream >= kStreams || !setting)
    return D3DERR_INVALIDCALL;
  *setting = state_.streams[stream].frequency;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9 *buffer)
{
  // An index buffer change sets no dirty bit; the new pointer in the state is the only trace of
  // it.
  if (StateMask *m = recordMask())
    m->indices = true;
  hold_internal(target().indices, static_cast<IndexBuffer *>(buffer));
  return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9 **buffer)
{
  if (!buffer)
    return D3DERR_INVALIDCALL;
  *buffer = state_.indices;
  if (state_.indices)
    state_.indices->AddRef();
  return D3D_OK;
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9 *decl)
{
  // A declaration affects both how vertex arrays are set up and which program is generated, so the
  // live path marks both.
  if (StateMask *m = recordMask())
    m->declaration = true;
  else
    dirty_ |= DIRTY_VERTEX_INPUT | DIRTY_PROGRAM;
  VertexDeclaration *d = static_cast<VertexDeclaration *>(decl);
  hold_internal(target().declaration, d);
  // The FVF code follows the declaration, and both are set here so that GetFVF agrees with
  // GetVertexDeclaration. A null declaration gives 0.
  target().fvf = d ? d->fvf() : 0;
  return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9 **decl)
{
  if (!decl)
    return D3DERR_INVALIDCALL;
  *decl = state_.declaration;
  if (state_.declaration)
    state_.declaration->AddRef();
  return D3D_OK;
}

// Turns an FVF code into a declaration and binds that. Each code is converted once and kept in
// fvfDeclarations_, so switching between a few codes does not build new objects. A code of 0
// succeeds and leaves the current declaration bound.
HRESULT Device::SetFVF(DWORD fvf)
{
  if (fvf == 0)
    return D3D_OK;
  auto found = fvfDeclarations_.find(fvf);
  VertexDeclaration *decl = nullptr;
  if (found != fvfDeclarations_.end()) {
    decl = found->second;
  } else {
    std::vector<D3DVERTEXELEMENT9> elements = fvf_elements(fvf);
    // No elements means the code cannot be expressed. The call fails before anything is cached or
    // bound.
    if (elements.empty())
      return D3DERR_INVALIDCALL;
    decl = new VertexDeclaration(elements.data(), UINT(elements.size()), fvf);
    // The internal reference must be taken before the external one is dropped, or the count would
    // pass through zero and the declaration could be destroyed. Afterwards the cache alone keeps
    // it alive.
    decl->addInternal();
    decl->releaseExternal();
    fvfDeclarations_[fvf] = decl;
  }
  // Going through the ordinary setter gives recording, dirty bits and the stored FVF code the same
  // treatment as for an explicit declaration.
  return SetVertexDeclaration(decl);
}

HRESULT Device::GetFVF(DWORD *fvf)
{
  if (!fvf)
    return D3DERR_INVALIDCALL;
  *fvf = state_.fvf;
  return D3D_OK;
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9 *shader)
{
  // A vertex shader change also marks the vertex input, which SetPixelShader has no need to do.
  if (StateMask *m = recordMask())
    m->vertexShader = true;
  else
    dirty_ |= DIRTY_PROGRAM | DIRTY_VERTEX_INPUT;
  hold_internal(target().vertexShader, static_cast<VertexShader *>(shader));
  return D3D_OK;
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9 **shader)
{
  if (!shader)
    return D3DERR_INVALIDCALL;
  *shader = state_.vertexShader;
  if (state_.vertexShader)
    state_.vertexShader->AddRef();
  return D3D_OK;
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9 *shader)
{
  if (StateMask *m = recordMask())
    m->pixelShader = true;
  else
    dirty_ |= DIRTY_PROGRAM;
  hold_internal(target().pixelShader, static_cast<PixelShader *>(shader));
  return D3D_OK;
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9 **shader)
{
  if (!shader)
    return D3DERR_INVALIDCALL;
  *shader = state_.pixelShader;
  if (state_.pixelShader)
    state_.pixelShader->AddRef();
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstantF(UINT start, const float *data, UINT count)
{
  // Testing start first keeps the subtraction from wrapping. With a limit of 256, start 250 allows
  // up to 6 registers and start 256 allows only a count of 0. Start 4 with count 0xFFFFFFFF is
  // refused, whereas start + count would have wrapped to 3 and passed.
  if (!data || start > kVsConsts || count > kVsConsts - start)
    return D3DERR_INVALIDCALL;
  if (StateMask *m = recordMask()) {
    // The mask has one bit per register, not per float, since a register is always copied as a
    // whole group of four.
    for (UINT i = 0; i < count; i++)
      m->vsConsts.set(start + i);
  } else if (count) {
    dirty_ |= DIRTY_VS_CONSTS;
  }
  std::memcpy(target().vsConsts[start], data, count * 4 * sizeof(float));
  return D3D_OK;
}

HRESULT Device::GetVertexShaderConstantF(UINT start, float *data, UINT count)
{
  if (!data || start > kVsConsts || count > kVsConsts - start)
    return D3DERR_INVALIDCALL;
  std::memcpy(data, state_.vsConsts[start], count * 4 * sizeof(float));
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstantI(UINT start, const int *data, UINT count)
{
  if (!data || start > kIntConsts || count > kIntConsts - start)
    return D3DERR_INVALIDCALL;
  // Integer constants have no dirty bit of their own and travel with the stage uniforms.
  if (StateMask *m = recordMask())
    for (UINT i = 0; i < count; i++)
      m->vsIntConsts.set(start + i);
  else
    dirty_ |= DIRTY_STAGE_UNIFORMS;
  std::memcpy(target().vsIntConsts[start], data, count * 4 * sizeof(int));
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstantB(UINT start, const BOOL *data, UINT count)
{
  if (!data || start > kBoolConsts || count > kBoolConsts - start)
    return D3DERR_INVALIDCALL;
  if (StateMask *m = recordMask())
    for (UINT i = 0; i < count; i++)
      m->vsBoolConsts.set(start + i);
  else
    dirty_ |= DIRTY_STAGE_UNIFORMS;
  // A boolean register is a single BOOL, so the size has no factor of 4 as it does for the float
  // and integer registers.
  std::memcpy(&target().vsBoolConsts[start], data, count * sizeof(BOOL));
  return D3D_OK;
}

HRESULT Device::SetPixelShaderConstantF(UINT start, const float *data, UINT count)
{
  if (!data || start > kPsConsts || count > kPsConsts - start)
    return D3DERR_INVALIDCALL;
  // A count of 0 is valid but records nothing and marks nothing dirty.
  if (StateMask *m = recordMask()) {
    for (UINT i = 0; i < count; i++)
      m->psConsts.set(start + i);
  } else if (count) {
    dirty_ |= DIRTY_PS_CONSTS;
  }
  std::memcpy(target().psConsts[start], data, count * 4 * sizeof(float));
  return D3D_OK;
}

HRESULT Device::GetPixelShaderConstantF(UINT start, float *data, UINT count)
{
  if (!data || start > kPsConsts || count > kPsConsts - start)
    return D3DERR_INVALIDCALL;
  std::memcpy(data, state_.psConsts[start], count * 4 * sizeof(float));
  return D3D_OK;
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9 **block)
{
  // The range test relies on the three block types being consecutive values. The call is also
  // refused while another block is being recorded.
  if (!block || type < D3DSBT_ALL || type > D3DSBT_VERTEXSTATE || recording_)
    return D3DERR_INVALIDCALL;
  StateBlock *sb = new StateBlock(*this, state_mask_for(type));
  // The block is filled from the live state straight away, so it is a snapshot of the moment of
  // creation.
  captureState(sb->state(), sb->mask());
  stateBlocks_.insert(sb);
  *block = sb;
  return D3D_OK;
}

HRESULT Device::BeginStateBlock()
{
  if (recording_)
    return D3DERR_INVALIDCALL;
  // Starts with an empty mask, which the setters then fill in. A non-null recording_ is itself the
  // sign that recording is on, which is why a second call is refused.
  recording_ = new StateBlock(*this, StateMask());
  return D3D_OK;
}

HRESULT Device::EndStateBlock(IDirect3DStateBlock9 **block)
{
  if (!block || !recording_)
    return D3DERR_INVALIDCALL;
  *block = recording_;
  // A recorded block joins stateBlocks_ only now, once complete. Clearing recording_ afterwards
  // sends the setters back to the live state, and the block's initial reference passes to the
  // caller.
  stateBlocks_.insert(recording_);
  recording_ = nullptr;
  return D3D_OK;
}

// Copies masked states between two state records, keeping internal references right.
namespace {

// Entries whose mask bit is clear keep their old value in the destination. Objects go through
// hold_internal so that both records own what they point to; a plain assignment would leave the
// counts wrong. No dirty bits are set here, so code that copies into the live state must mark them
// itself.
void copy_state(DeviceState &to, const DeviceState &from, const StateMask &m)
{
  for (UINT i = 0; i < D3D9_RENDER_STATE_COUNT; i++)
    if (m.renderStates.test(i))
      to.renderStates[i] = from.renderStates[i];
  for (UINT s = 0; s < kSamplers; s++)
    for (UINT i = 0; i < D3D9_SAMPLER_STATE_COUNT; i++)
      if (m.samplerStates.test(s * D3D9_SAMPLER_STATE_COUNT + i))
        to.samplerStates[s][i] = from.samplerStates[s][i];
  for (UINT s = 0; s < kStages; s++)
    for (UINT i = 0; i < D3D9_STAGE_STATE_COUNT; i++)
      if (m.stageStates.test(s * D3D9_STAGE_STATE_COUNT + i))
        to.stageStates[s][i] = from.stageStates[s][i];
  for (UINT i = 0; i < TS_COUNT; i++)
    if (m.transforms.test(i))
      to.transforms[i] = from.transforms[i];
  for (UINT i = 0; i < kClipPlanes; i++)
    if (m.clipPlanes.test(i))
      std::memcpy(to.clipPlanes[i], from.clipPlanes[i], sizeof(float) * 4);
  if (m.viewport)
    to.viewport = from.viewport;
  for (UINT i = 0; i < kSamplers; i++)
    if (m.textures.test(i))
      hold_internal(to.textures[i], from.textures[i]);
  // Buffer, offset and stride move under one bit and the frequency under another, matching how the
  // two stream setters record them.
  for (UINT i = 0; i < kStreams; i++) {
    if (m.streams.test(i)) {
      hold_internal(to.streams[i].buffer, from.streams[i].buffer);
      to.streams[i].offset = from.streams[i].offset;
      to.streams[i].stride = from.streams[i].stride;
    }
    if (m.streamFrequencies.test(i))
      to.streams[i].frequency = from.streams[i].frequency;
  }
  if (m.indices)
    hold_internal(to.indices, from.indices);
  // The FVF code has no mask bit of its own and has to move with its declaration.
  if (m.declaration) {
    hold_internal(to.declaration, from.declaration);
    to.fvf = from.fvf;
  }
  if (m.vertexShader)
    hold_internal(to.vertexShader, from.vertexShader);
  if (m.pixelShader)
    hold_internal(to.pixelShader, from.pixelShader);
  for (UINT i = 0; i < kVsConsts; i++)
    if (m.vsConsts.test(i))
      std::memcpy(to.vsConsts[i], from.vsConsts[i], sizeof(float) * 4);
  for (UINT i = 0; i < kIntConsts; i++)
    if (m.vsIntConsts.test(i))
      std::memcpy(to.vsIntConsts[i], from.vsIntConsts[i], sizeof(int) * 4);
  for (UINT i = 0; i < kBoolConsts; i++)
    if (m.vsBoolConsts.test(i))
      to.vsBoolConsts[i] = from.vsBoolConsts[i];
  for (UINT i = 0; i < kPsConsts; i++)
    if (m.psConsts.test(i))
      std::memcpy(to.psConsts[i], from.psConsts[i], sizeof(float) * 4);
}

}

// Copies from the live state in every case, even if a recording is in progress.
void Device::captureState(DeviceState &into, const StateMask &mask) { copy_state(into, state_, mask); }

// The mask is not consulted; the whole record is handed to unbindAll.
void Device::releaseState(DeviceState &state, const StateMask &) { unbindAll(state); }

}
