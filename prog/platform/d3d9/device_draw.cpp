// Programs, vertex input and the draw calls.
#include "device.h"

namespace d3d9gl {

namespace {

// The size, type and normalized arguments of glVertexAttribPointer. Size is a GLint because it can
// also hold the token GL_BGRA in place of a component count.
struct AttributeFormat {
  GLint size;
  GLenum type;
  GLboolean normalized;
};

// Indexed directly by D3DDECLTYPE, so the rows must stay in the order of that enum;
// D3DDECLTYPE_UNUSED itself has no row. D3DCOLOR lies in memory as blue, green, red, alpha, which
// GL_BGRA puts back in order; OpenGL accepts that size only with normalized values.
const AttributeFormat kAttributeFormats[D3DDECLTYPE_UNUSED] = {
  {1, GL_FLOAT, GL_FALSE},          {2, GL_FLOAT, GL_FALSE},
  {3, GL_FLOAT, GL_FALSE},          {4, GL_FLOAT, GL_FALSE},
  {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE}, {4, GL_UNSIGNED_BYTE, GL_FALSE},
  {2, GL_SHORT, GL_FALSE},          {4, GL_SHORT, GL_FALSE},
  {4, GL_UNSIGNED_BYTE, GL_TRUE},   {2, GL_SHORT, GL_TRUE},
  {4, GL_SHORT, GL_TRUE},           {2, GL_UNSIGNED_SHORT, GL_TRUE},
  {4, GL_UNSIGNED_SHORT, GL_TRUE},  {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE},
  {4, GL_INT_2_10_10_10_REV, GL_TRUE}, {2, GL_HALF_FLOAT, GL_FALSE},
  {4, GL_HALF_FLOAT, GL_FALSE},
};

// Four triangles need 12 vertices as a list but 6 as a strip or fan. An unknown type gives 0,
// which the draw calls turn into D3DERR_INVALIDCALL.
UINT vertex_count(D3DPRIMITIVETYPE type, UINT primitives)
{
  switch (type) {
  case D3DPT_POINTLIST: return primitives;
  case D3DPT_LINELIST: return primitives * 2;
  case D3DPT_LINESTRIP: return primitives + 1;
  case D3DPT_TRIANGLELIST: return primitives * 3;
  case D3DPT_TRIANGLESTRIP:
  case D3DPT_TRIANGLEFAN: return primitives + 2;
  default: return 0;
  }
}

// Direct3D numbers its primitive types from 1, so slot 0 is only filler. The draw calls have
// already turned away unknown types through vertex_count.
GLenum gl_mode(D3DPRIMITIVETYPE type)
{
  static const GLenum kModes[7] = {GL_POINTS,    GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                                   GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
  return type <= D3DPT_TRIANGLEFAN ? kModes[type] : GL_POINTS;
}

// How many texture coordinates a declaration type supplies to the fixed vertex key. Types without
// a case of their own, such as SHORT2 and FLOAT16_2, count as two.
uint8_t coordinate_size(BYTE type)
{
  switch (type) {
  case D3DDECLTYPE_FLOAT1: return 1;
  case D3DDECLTYPE_FLOAT3: return 3;
  case D3DDECLTYPE_FLOAT4:
  case D3DDECLTYPE_D3DCOLOR:
  case D3DDECLTYPE_UBYTE4:
  case D3DDECLTYPE_SHORT4:
  case D3DDECLTYPE_UBYTE4N:
  case D3DDECLTYPE_SHORT4N:
  case D3DDECLTYPE_USHORT4N:
  case D3DDECLTYPE_FLOAT16_4: return 4;
  default: return 2;
  }
}

}

// Gathers the render states that act after the pixel colour is computed. Both the fixed pixel key
// and the variants of application shaders carry the result, so a change here selects a different
// shader.
PixelEpilogue Device::pixelEpilogue() const
{
  const DWORD *rs = state_.renderStates;
  PixelEpilogue e;
  if (rs[D3DRS_FOGENABLE]) {
    switch (rs[D3DRS_FOGTABLEMODE]) {
    case D3DFOG_EXP: e.fog = PFOG_TABLE_EXP; break;
    case D3DFOG_EXP2: e.fog = PFOG_TABLE_EXP2; break;
    case D3DFOG_LINEAR: e.fog = PFOG_TABLE_LINEAR; break;
    // Without a table mode the fog factor comes from the vertex stage.
    default: e.fog = PFOG_VERTEX; break;
    }
    // Direct3D takes table fog from w only under a perspective projection; an affine one has w = 1
    // everywhere, so fog follows the depth z there, with start and end in [0, 1].
    const D3DMATRIX &proj = state_.transforms[TS_PROJECTION];
    const bool affine = proj._14 == 0.0f && proj._24 == 0.0f && proj._34 == 0.0f && proj._44 == 1.0f;
    e.fogFromDepth = e.fog != PFOG_VERTEX && affine;
  }
  // A test that always passes is left out like a disabled one, so the two share a shader. Values
  // above D3DCMP_ALWAYS are clamped to it.
  if (rs[D3DRS_ALPHATESTENABLE] && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS)
    e.alphaFunc = uint8_t(std::min<DWORD>(rs[D3DRS_ALPHAFUNC], D3DCMP_ALWAYS));
  e.srgbWrite = rs[D3DRS_SRGBWRITEENABLE] ? 1 : 0;
  return e;
}

uint8_t Device::flatColors() const { return state_.renderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? 1 : 0; }

// Reduces the current state to what the generated vertex shader depends on. Any state that alters
// the generated code must be in the key, or fixedVertexStage would return a shader built for other
// settings.
FixedVertexKey Device::fixedVertexKey() const
{
  FixedVertexKey k;
  const DWORD *rs = state_.renderStates;
  if (const VertexDeclaration *d = state_.declaration) {
    k.pretransformed = d->find(D3DDECLUSAGE_POSITIONT, 0) != nullptr;
    k.hasNormal = d->find(D3DDECLUSAGE_NORMAL, 0) != nullptr;
    k.hasDiffuse = d->find(D3DDECLUSAGE_COLOR, 0) != nullptr;
    k.hasSpecular = d->find(D3DDECLUSAGE_COLOR, 1) != nullptr;
    for (BYTE i = 0; i < 8; i++)
      if (const D3DVERTEXELEMENT9 *e = d->find(D3DDECLUSAGE_TEXCOORD, i))
        k.texCoordSize[i] = coordinate_size(e->Type);
  }
  k.clipMask = uint8_t(rs[D3DRS_CLIPPLANEENABLE] & 0x3F);
  // The vertex stage computes fog only when no table mode is set; otherwise pixelEpilogue selects
  // the table formula for the pixel stage.
  if (rs[D3DRS_FOGENABLE] && rs[D3DRS_FOGTABLEMODE] == D3DFOG_NONE && rs[D3DRS_FOGVERTEXMODE] <= D3DFOG_LINEAR)
    k.fogFormula = uint8_t(rs[D3DRS_FOGVERTEXMODE]);
  k.rangeFog = k.fogFormula && rs[D3DRS_RANGEFOGENABLE] ? 1 : 0;
  k.flatColors = flatColors();
  // A pixel shader reads the coordinates of every stage, whatever the stage operations say.
  bool allStages = state_.pixelShader != nullptr;
  // Stages end at the first one whose colour operation is DISABLE, even if later ones are set up.
  for (UINT s = 0; s < kStages && (allStages || state_.stageStates[s][D3DTSS_COLOROP] != D3DTOP_DISABLE); s++) {
    const DWORD *ts = state_.stageStates[s];
    // The low bits select the coordinate set and bits 16 and 17 the generation mode: 0x20001 gives
    // set 1 and mode 2.
    k.stageCoordIndex[s] = uint8_t(ts[D3DTSS_TEXCOORDINDEX] & 7);
    k.stageCoordGen[s] = uint8_t((ts[D3DTSS_TEXCOORDINDEX] >> 16) & 3);
    k.stageTransform[s] = uint8_t(ts[D3DTSS_TEXTURETRANSFORMFLAGS] & 7);
    k.stageCount = uint8_t(s + 1);
  }
  return k;
}

FixedPixelKey Device::fixedPixelKey() const
{
  FixedPixelKey k;
  k.epilogue = pixelEpilogue();
  k.specular = state_.renderStates[D3DRS_SPECULARENABLE] ? 1 : 0;
  k.flatColors = flatColors();
  // Settings of stages past the first disabled one stay out of the key, so leftovers there cannot
  // cause another shader to be built.
  for (UINT s = 0; s < kStages && state_.stageStates[s][D3DTSS_COLOROP] != D3DTOP_DISABLE; s++) {
    const DWORD *ts = state_.stageStates[s];
    FixedStageKey &st = k.stages[s];
    st.colorOp = uint8_t(ts[D3DTSS_COLOROP]);
    st.colorArg0 = uint8_t(ts[D3DTSS_COLORARG0]);
    st.colorArg1 = uint8_t(ts[D3DTSS_COLORARG1]);
    st.colorArg2 = uint8_t(ts[D3DTSS_COLORARG2]);
    st.alphaOp = uint8_t(ts[D3DTSS_ALPHAOP]);
    st.alphaArg0 = uint8_t(ts[D3DTSS_ALPHAARG0]);
    st.alphaArg1 = uint8_t(ts[D3DTSS_ALPHAARG1]);
    st.alphaArg2 = uint8_t(ts[D3DTSS_ALPHAARG2]);
    st.resultArg = uint8_t(ts[D3DTSS_RESULTARG]);
    // Cube maps are told apart because GLSL samples them through a different sampler type than 2D
    // textures.
    if (const TextureBase *t = state_.textures[s])
      st.textureType = t->target() == GL_TEXTURE_CUBE_MAP ? 2 : 1;
    DWORD ttff = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
    if (ttff & D3DTTFF_PROJECTED) {
      UINT count = ttff & 7;
      // The divisor is the last coordinate the transform puts out: a count of 3 divides by the
      // third, and a count of 0 means all four.
      st.projected = uint8_t(count ? count : 4);
    }
    k.stageCount = uint8_t(s + 1);
  }
  return k;
}

// Looks the shader up by key and builds it on first use.
const CompiledStage &Device::fixedVertexStage()
{
  FixedVertexKey key = fixedVertexKey();
  auto found = fixedVertex_.find(key);
  if (found != fixedVertex_.end())
    return found->second;
  // The entry is made before compiling so that the generator can fill its input list in place. It
  // stays whatever the compile yields, so the same key is not compiled again on later draws.
  CompiledStage &stage = fixedVertex_[key];
  stage.shader = programs_.compile(GL_VERTEX_SHADER, fixed_vertex_glsl(key, stage.inputs));
  return stage;
}

const CompiledStage &Device::fixedPixelStage()
{
  FixedPixelKey key = fixedPixelKey();
  auto found = fixedPixel_.find(key);
  if (found != fixedPixel_.end())
    return found->second;
  CompiledStage &stage = fixedPixel_[key];
  stage.shader = programs_.compile(GL_FRAGMENT_SHADER, fixed_pixel_glsl(key));
  return stage;
}

// Chooses a vertex and a pixel stage, each from an application shader or the fixed-function
// generator, and links them. On failure program_ stays as it was, and prepareDraw returns before
// clearing the dirty bits, so the next draw tries again.
bool Device::applyProgram()
{
  // The same mask goes into the vertex shader variant and the enables below. The two must agree,
  // since an enabled clip distance that the shader does not write is undefined in OpenGL.
  uint8_t clipMask = uint8_t(state_.renderStates[D3DRS_CLIPPLANEENABLE] & 0x3F);
  const CompiledStage *vs;
  if (state_.vertexShader)
    vs = &shaders_.vertex(state_.vertexShader->parsed(), VertexVariant{clipMask, flatColors()}, programs_);
  else
    vs = &fixedVertexStage();
  const CompiledStage *ps;
  if (state_.pixelShader) {
    PixelVariant variant;
    variant.epilogue = pixelEpilogue();
    variant.flatColors = flatColors();
    // Pixel shaders before 2.0 do not declare their sampler types, so these come from the bound
    // textures. Cube maps on samplers 0 and 2 give a mask of 5.
    if (state_.pixelShader->parsed().major < 2)
      for (UINT s = 0; s < 6; s++)
        if (state_.textures[s] && state_.textures[s]->target() == GL_TEXTURE_CUBE_MAP)
          variant.cubeSamplers |= uint8_t(1u << s);
    ps = &shaders_.pixel(state_.pixelShader->parsed(), variant, programs_);
  } else {
    ps = &fixedPixelStage();
  }
  const LinkedProgram *program = programs_.link(*vs, *ps);
  if (!program)
    return false;
  if (changed(gl_.clipDistances, clipMask)) {
    for (UINT i = 0; i < kClipPlanes; i++) {
      if (clipMask & (1u << i))
        glEnable(GL_CLIP_DISTANCE0 + i);
      else
        glDisable(GL_CLIP_DISTANCE0 + i);
    }
  }
  if (program != program_) {
    glUseProgram(program->program);
    // Programs that share one input list can keep the attribute setup; the lists are compared by
    // address, not by content.
    if (!program_ || program_->inputs != program->inputs)
      dirty_ |= DIRTY_VERTEX_INPUT;
    program_ = program;
  }
  return true;
}

// Points each input of the current program at its vertex data, so program_ must be set first. A
// non-zero upBuffer stands in for stream 0, with upStride as its stride; other streams keep their
// own buffers.
void Device::applyVertexInput(GLuint upBuffer, UINT upStride)
{
  const VertexDeclaration *decl = state_.declaration;
  uint32_t used = 0;
  for (const VertexInput &in : *program_->inputs) {
    const D3DVERTEXELEMENT9 *e = decl ? decl->find(in.usage, in.usageIndex) : nullptr;
    // Pretransformed vertices declare POSITIONT, which feeds a shader input that asks for POSITION
    // 0.
    if (!e && decl && in.usage == D3DDECLUSAGE_POSITION && in.usageIndex == 0)
      e = decl->find(D3DDECLUSAGE_POSITIONT, 0);
    GLuint buffer = 0;
    UINT offset = 0, stride = 0, divisor = 0;
    if (e) {
      const StreamState &stream = state_.streams[e->Stream];
      if (upBuffer && e->Stream == 0) {
        buffer = upBuffer;
        stride = upStride;
      } else if (stream.buffer) {
        buffer = stream.buffer->name();
        // Byte offsets add up: a buffer base of 256, a stream offset of 64 and an element offset
        // of 12 give 332.
        offset = stream.buffer->base() + stream.offset;
        stride = stream.stride;
        divisor = stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA ? 1 : 0;
      }
      offset += e->Offset;
    }
    // An input without data reads the constant (0, 0, 0, 1) in place of an array.
    if (!buffer) {
      glDisableVertexAttribArray(in.location);
      glVertexAttrib4f(in.location, 0.0f, 0.0f, 0.0f, 1.0f);
      continue;
    }
    const AttributeFormat &f = kAttributeFormats[e->Type];
    // glVertexAttribPointer records the buffer bound at the time of the call, so the bind has to
    // come first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(in.location, f.size, f.type, f.normalized, GLsizei(stride),
                          reinterpret_cast<const void *>(uintptr_t(offset)));
    glVertexAttribDivisor(in.location, divisor);
    glEnableVertexAttribArray(in.location);
    used |= 1u << in.location;
  }
  // Arrays left enabled by an earlier program could still point at buffers that no longer fit the
  // draw.
  for (UINT loc = 0; loc < 16; loc++)
    if (!(used & (1u << loc)))
      glDisableVertexAttribArray(loc);
}

// The attribute pointers hold the buffer's name and base, so they must be set again once its
// storage moves. Index buffers need nothing here, as their name and base are read at each draw.
void Device::bufferMoved(const BufferBase *buffer)
{
  for (const StreamState &stream : state_.streams)
    if (stream.buffer && static_cast<const BufferBase *>(stream.buffer) == buffer)
      dirty_ |= DIRTY_VERTEX_INPUT;
}

// Index buffer bindings must go through here; one made directly would leave boundIndexBuffer_
// stale and a needed bind could be skipped.
void Device::bindIndexBuffer(GLuint name)
{
  if (boundIndexBuffer_ == name)
    return;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
  boundIndexBuffer_ = name;
}

// Stream 0 carries the count in its low 30 bits beside the INDEXEDDATA flag: 0x40000064 means 100
// instances. Without the flag, or with a count of 0, the result is 1.
UINT Device::instanceCount() const
{
  UINT f = state_.streams[0].frequency;
  return f & D3DSTREAMSOURCE_INDEXEDDATA ? std::max<UINT>(1, f & 0x3FFFFFFF) : 1;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
  UINT count = vertex_count(type, primitiveCount);
  if (!count)
    return D3DERR_INVALIDCALL;
  // A lost device accepts the call and draws nothing.
  if (lost_ != OPERATIONAL)
    return D3D_OK;
  if (!prepareDraw())
    return D3DERR_INVALIDCALL;
  // Tested only after prepareDraw, because applyProgram can set this bit when the new program has
  // other inputs.
  if (dirty_ & DIRTY_VERTEX_INPUT) {
    applyVertexInput(0, 0);
    dirty_ &= ~DIRTY_VERTEX_INPUT;
  }
  glDrawArrays(gl_mode(type), GLint(startVertex), GLsizei(count));
  markRenderTargetsDrawn();
  return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT, UINT, UINT startIndex,
                                     UINT primitiveCount)
{
  UINT count = vertex_count(type, primitiveCount);
  if (!count || !state_.indices)
    return D3DERR_INVALIDCALL;
  if (lost_ != OPERATIONAL)
    return D3D_OK;
  if (!prepareDraw())
    return D3DERR_INVALIDCALL;
  if (dirty_ & DIRTY_VERTEX_INPUT) {
    applyVertexInput(0, 0);
    dirty_ &= ~DIRTY_VERTEX_INPUT;
  }
  IndexBuffer *ib = state_.indices;
  bindIndexBuffer(ib->name());
  GLenum indexType = ib->indexSize() == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
  // With a bound index buffer OpenGL takes this pointer as a byte offset: startIndex 6 with 16-bit
  // indices lies 12 bytes past the base. Widening before the multiplication keeps large products
  // from wrapping at 32 bits in a 64-bit build.
  const void *offset = reinterpret_cast<const void *>(ib->base() + uintptr_t(startIndex) * ib->indexSize());
  UINT instances = instanceCount();
  if (instances > 1)
    glDrawElementsInstancedBaseVertex(gl_mode(type), GLsizei(count), indexType, offset, GLsizei(instances),
                                      baseVertex);
  else
    glDrawElementsBaseVertex(gl_mode(type), GLsizei(count), indexType, offset, baseVertex);
  markRenderTargetsDrawn();
  return D3D_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void *vertices, UINT stride)
{
  UINT count = vertex_count(type, primitiveCount);
  if (!count || !vertices || !stride)
    return D3DERR_INVALIDCALL;
  // Direct3D leaves stream 0 unset after a user-pointer draw.
  hold_internal<VertexBuffer>(state_.streams[0].buffer, nullptr);
  state_.streams[0].offset = state_.streams[0].stride = 0;
  // The bit is not cleared after this draw, since the attributes then point at upVertexBuffer_ and
  // the next ordinary draw has to set them again.
  dirty_ |= DIRTY_VERTEX_INPUT;
  if (lost_ != OPERATIONAL)
    return D3D_OK;
  if (!prepareDraw())
    return D3DERR_INVALIDCALL;
  glBindBuffer(GL_ARRAY_BUFFER, upVertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * stride, vertices, GL_STREAM_DRAW);
  applyVertexInput(upVertexBuffer_, stride);
  glDrawArrays(gl_mode(type), 0, GLsizei(count));
  markRenderTargetsDrawn();
  return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertex, UINT numVertices, UINT primitiveCount,
                                       const void *indices, D3DFORMAT indexFormat, const void *vertices, UINT stride)
{
  UINT count = vertex_count(type, primitiveCount);
  if (!count || !indices || !vertices || !stride || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  // Stream 0 and the index buffer are both unset, before the lost check, so the state changes even
  // when nothing is drawn.
  hold_internal<VertexBuffer>(state_.streams[0].buffer, nullptr);
  state_.streams[0].offset = state_.streams[0].stride = 0;
  hold_internal<IndexBuffer>(state_.indices, nullptr);
  dirty_ |= DIRTY_VERTEX_INPUT;
  if (lost_ != OPERATIONAL)
    return D3D_OK;
  if (!prepareDraw())
    return D3DERR_INVALIDCALL;
  UINT indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  glBindBuffer(GL_ARRAY_BUFFER, upVertexBuffer_);
  // Indices count from the start of the array, not from minVertex, so the vertices before it are
  // uploaded too: minVertex 4 and 8 vertices of 20 bytes make 240 bytes.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(minVertex + numVertices) * stride, vertices, GL_STREAM_DRAW);
  applyVertexInput(upVertexBuffer_, stride);
  // Must precede the upload, which goes to whichever index buffer is bound and would otherwise
  // overwrite the application's own.
  bindIndexBuffer(upIndexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count) * indexSize, indices, GL_STREAM_DRAW);
  glDrawElements(gl_mode(type), GLsizei(count), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
  markRenderTargetsDrawn();
  return D3D_OK;
}

}
