// Draw-time application of the shadow state: only groups marked dirty since the last draw reach OpenGL.
#include "device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <xmmintrin.h>

namespace d3d9gl {

namespace {

float as_float(DWORD d)
{
  float f;
  std::memcpy(&f, &d, 4);
  return f;
}

void color_to_floats(D3DCOLOR c, float out[4])
{
  out[0] = float((c >> 16) & 0xFF) / 255.0f;
  out[1] = float((c >> 8) & 0xFF) / 255.0f;
  out[2] = float(c & 0xFF) / 255.0f;
  out[3] = float(c >> 24) / 255.0f;
}

const GLenum kCompare[9] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                            GL_ALWAYS};
GLenum gl_compare(DWORD f) { return f <= 8 ? kCompare[f] : GL_ALWAYS; }

const GLenum kBlend[16] = {GL_ONE,
                           GL_ZERO,
                           GL_ONE,
                           GL_SRC_COLOR,
                           GL_ONE_MINUS_SRC_COLOR,
                           GL_SRC_ALPHA,
                           GL_ONE_MINUS_SRC_ALPHA,
                           GL_DST_ALPHA,
                           GL_ONE_MINUS_DST_ALPHA,
                           GL_DST_COLOR,
                           GL_ONE_MINUS_DST_COLOR,
                           GL_SRC_ALPHA_SATURATE,
                           GL_SRC_ALPHA,
                           GL_ONE_MINUS_SRC_ALPHA,
                           GL_CONSTANT_COLOR,
                           GL_ONE_MINUS_CONSTANT_COLOR};
GLenum gl_blend(DWORD b) { return b < 16 ? kBlend[b] : GL_ONE; }

// The source factor BOTHSRCALPHA and BOTHINVSRCALPHA decide the destination factor too.
void blend_pair(DWORD src, DWORD dst, GLenum &s, GLenum &d)
{
  if (src == D3DBLEND_BOTHSRCALPHA) {
    s = GL_SRC_ALPHA;
    d = GL_ONE_MINUS_SRC_ALPHA;
  } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
    s = GL_ONE_MINUS_SRC_ALPHA;
    d = GL_SRC_ALPHA;
  } else {
    s = gl_blend(src);
    d = gl_blend(dst);
  }
}

const GLenum kBlendOp[6] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
GLenum gl_blend_op(DWORD op) { return op < 6 ? kBlendOp[op] : GL_FUNC_ADD; }

const GLenum kStencilOp[9] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP,
                              GL_DECR_WRAP};
GLenum gl_stencil_op(DWORD op) { return op < 9 ? kStencilOp[op] : GL_KEEP; }

const GLint kAddress[6] = {GL_REPEAT, GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER,
                           GL_MIRROR_CLAMP_TO_EDGE};
GLint gl_address(DWORD a) { return a < 6 ? kAddress[a] : GL_REPEAT; }

void set_capability(GLenum cap, bool on)
{
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

// A row at a time in four lanes; each element is summed in the same order as written out term by term.
void multiply(const D3DMATRIX &a, const D3DMATRIX &b, D3DMATRIX &out)
{
  const __m128 b0 = _mm_loadu_ps(b.m[0]), b1 = _mm_loadu_ps(b.m[1]), b2 = _mm_loadu_ps(b.m[2]),
               b3 = _mm_loadu_ps(b.m[3]);
  __m128 rows[4];
  for (int i = 0; i < 4; i++) {
    __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(a.m[i][0]), b0), _mm_mul_ps(_mm_set1_ps(a.m[i][1]), b1));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(a.m[i][2]), b2));
    rows[i] = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(a.m[i][3]), b3));
  }
  for (int i = 0; i < 4; i++)
    _mm_storeu_ps(out.m[i], rows[i]);
}

}

void Device::applyBlend()
{
  const DWORD *rs = state_.renderStates;
  const bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
  if (changed(gl_.blend, blend))
    set_capability(GL_BLEND, blend);
  if (blend) {
    GLenum s, d, sa, da;
    blend_pair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], s, d);
    GLenum op = gl_blend_op(rs[D3DRS_BLENDOP]), opAlpha = op;
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
      blend_pair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], sa, da);
      opAlpha = gl_blend_op(rs[D3DRS_BLENDOPALPHA]);
    } else {
      sa = s;
      da = d;
    }
    if (changed(gl_.blendEquation, uint64_t(op) << 32 | opAlpha))
      glBlendEquationSeparate(op, opAlpha);
    if (changed(gl_.blendFunc, uint64_t(s) << 48 | uint64_t(d) << 32 | uint64_t(sa) << 16 | da))
      glBlendFuncSeparate(s, d, sa, da);
    if (changed(gl_.blendColor, rs[D3DRS_BLENDFACTOR])) {
      float f[4];
      color_to_floats(rs[D3DRS_BLENDFACTOR], f);
      glBlendColor(f[0], f[1], f[2], f[3]);
    }
  }
  DWORD m = rs[D3DRS_COLORWRITEENABLE];
  // A target without alpha (X8R8G8B8 and the like) keeps alpha 1, which is what blending reads from it.
  if (renderTargets_[0] && renderTargets_[0]->format()->swizzle[3] == GL_ONE)
    m &= 0x7;
  if (changed(gl_.colorMask, m & 0xF))
    glColorMask(m & 1, (m >> 1) & 1, (m >> 2) & 1, (m >> 3) & 1);
}

void Device::applyDepth()
{
  const DWORD *rs = state_.renderStates;
  // Without a depth surface nothing is tested or written (the window's own depth buffer stays out of it).
  const bool test = rs[D3DRS_ZENABLE] != D3DZB_FALSE && depthStencil_;
  if (changed(gl_.depthTest, test))
    set_capability(GL_DEPTH_TEST, test);
  if (test && changed(gl_.depthFunc, gl_compare(rs[D3DRS_ZFUNC])))
    glDepthFunc(gl_compare(rs[D3DRS_ZFUNC]));
  const bool write = rs[D3DRS_ZWRITEENABLE] != 0 && depthStencil_;
  if (changed(gl_.depthMask, write))
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void Device::applyStencil()
{
  const DWORD *rs = state_.renderStates;
  stencilWrites_ = false;
  const bool test = rs[D3DRS_STENCILENABLE] && depthStencil_;
  if (changed(gl_.stencilTest, test))
    set_capability(GL_STENCIL_TEST, test);
  if (!test)
    return;
  GLint ref = GLint(rs[D3DRS_STENCILREF] & 0xFF);
  GLuint mask = rs[D3DRS_STENCILMASK];
  const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
  // Fail, depth fail and pass of the front faces, then of the back ones.
  GLenum ops[6] = {gl_stencil_op(rs[D3DRS_STENCILFAIL]), gl_stencil_op(rs[D3DRS_STENCILZFAIL]),
                   gl_stencil_op(rs[D3DRS_STENCILPASS]),
                   gl_stencil_op(rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                   gl_stencil_op(rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                   gl_stencil_op(rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS])};
  // Clockwise faces (Direct3D's front) are OpenGL's front faces once rows are stored top first.
  glStencilFuncSeparate(GL_FRONT, gl_compare(rs[D3DRS_STENCILFUNC]), ref, mask);
  glStencilOpSeparate(GL_FRONT, ops[0], ops[1], ops[2]);
  glStencilFuncSeparate(GL_BACK, gl_compare(rs[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref, mask);
  glStencilOpSeparate(GL_BACK, ops[3], ops[4], ops[5]);
  glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
  stencilWrites_ = (rs[D3DRS_STENCILWRITEMASK] & 0xFF) != 0 &&
                   std::any_of(std::begin(ops), std::end(ops), [](GLenum op) { return op != GL_KEEP; });
}

void Device::applyRaster()
{
  const DWORD *rs = state_.renderStates;
  // Direct3D's clockwise front faces turn counter-clockwise on rows stored top first, as in renderbuffers.
  const GLenum front = flipY_ ? GL_CW : GL_CCW;
  if (changed(gl_.frontFace, front))
    glFrontFace(front);
  const DWORD cull = rs[D3DRS_CULLMODE] == D3DCULL_CW || rs[D3DRS_CULLMODE] == D3DCULL_CCW ? rs[D3DRS_CULLMODE] : 0;
  if (changed(gl_.cullFace, cull)) {
    set_capability(GL_CULL_FACE, cull != 0);
    if (cull)
      glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
  }
  DWORD fill = rs[D3DRS_FILLMODE];
  const GLenum mode = fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
  if (changed(gl_.polygonMode, mode))
    glPolygonMode(GL_FRONT_AND_BACK, mode);
  float bias = as_float(rs[D3DRS_DEPTHBIAS]), slope = as_float(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
  const bool offset = bias != 0.0f || slope != 0.0f;
  // Direct3D's bias is in depth units; OpenGL's in steps of the depth buffer.
  const UINT bits = depthStencil_ ? depthStencil_->format()->depthBits : 24;
  const float units = bias * float(1u << bits);
  uint32_t slopeBits, unitBits;
  std::memcpy(&slopeBits, &slope, 4);
  std::memcpy(&unitBits, &units, 4);
  if (changed(gl_.polygonOffset, offset ? uint64_t(slopeBits) << 32 | unitBits : 0)) {
    set_capability(GL_POLYGON_OFFSET_FILL, offset);
    set_capability(GL_POLYGON_OFFSET_LINE, offset);
    if (offset)
      glPolygonOffset(slope, units);
  }
  if (changed(gl_.multisample, rs[D3DRS_MULTISAMPLEANTIALIAS] != 0))
    set_capability(GL_MULTISAMPLE, rs[D3DRS_MULTISAMPLEANTIALIAS] != 0);
}

void Device::applyViewport()
{
  const D3DVIEWPORT9 &vp = state_.viewport;
  glViewport(GLint(vp.X), targetRow(LONG(vp.Y), LONG(vp.Y + vp.Height)), GLsizei(vp.Width), GLsizei(vp.Height));
  glDepthRange(vp.MinZ, vp.MaxZ);
}

void Device::applySampler(UINT s)
{
  const DWORD *ss = state_.samplerStates[s];
  GLuint sampler = samplers_[s];
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, gl_address(ss[D3DSAMP_ADDRESSU]));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, gl_address(ss[D3DSAMP_ADDRESSV]));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, gl_address(ss[D3DSAMP_ADDRESSW]));
  float border[4];
  color_to_floats(ss[D3DSAMP_BORDERCOLOR], border);
  glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
  bool minLinear = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
  GLint min;
  switch (ss[D3DSAMP_MIPFILTER]) {
  case D3DTEXF_POINT: min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
  case D3DTEXF_LINEAR:
  case D3DTEXF_ANISOTROPIC: min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
  default: min = minLinear ? GL_LINEAR : GL_NEAREST; break;
  }
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
  bool aniso = ss[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || ss[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
  float maxAniso = aniso ? float(std::clamp<DWORD>(ss[D3DSAMP_MAXANISOTROPY], 1, 16)) : 1.0f;
  glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAniso);
  glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, as_float(ss[D3DSAMP_MIPMAPLODBIAS]));
  // MAXMIPLEVEL names the largest level used, which is OpenGL's lowest LOD.
  glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(ss[D3DSAMP_MAXMIPLEVEL]));
}

void Device::applyTextures()
{
  if (dirty_ & DIRTY_TEXTURES) {
    // Uploads and mip-map builds bind on unit 0 first, so that the bindings below are the last word.
    for (TextureBase *t : state_.textures)
      if (t && t->name())
        t->prepareForSampling();
    for (UINT s = 0; s < kSamplers; s++) {
      TextureBase *t = state_.textures[s];
      GLuint name = t ? t->name() : 0;
      GLenum target = t ? t->target() : GL_TEXTURE_2D;
      if (boundTextures_[s] == name && boundTargets_[s] == target)
        continue;
      glActiveTexture(GL_TEXTURE0 + s);
      if (boundTargets_[s] && boundTargets_[s] != target)
        glBindTexture(boundTargets_[s], 0);
      glBindTexture(target, name);
      boundTextures_[s] = name;
      boundTargets_[s] = target;
    }
  }
  for (UINT s = 0; dirtySamplers_ && s < kSamplers; s++)
    if (dirtySamplers_ & (1u << s)) {
      applySampler(s);
      dirtySamplers_ &= ~(1u << s);
    }
}

void Device::applyUniforms()
{
  const DeviceState &st = state_;
  const DWORD *rs = st.renderStates;
  // Every field is written: clearing or copying the whole image on each draw cost more than the rest.
  CommonUniforms &u = commonImages_[commonBoundImage_ ^ 1];
  // Direct3D's pixel centres are half a pixel off OpenGL's (half a pixel is 1/size in clip space). In the
  // window, rows stored bottom first, OpenGL's top edge is Direct3D's bottom: there rows move only 63/64 of
  // that, which keeps edges off the centres so Direct3D's top-left rule decides. The back buffer moves alike
  // wherever it lies while it can live in the window, so frames drawn in and beside the window cover the same
  // pixels. Elsewhere the move is exact, so texels sample at their centres.
  constexpr float kWindowRowShift = 63.0f / 64.0f;
  u.posFix[0] = 1.0f / float(st.viewport.Width);
  u.posFix[1] = (flipY_ || shortRowShift_ ? kWindowRowShift : 1.0f) / float(st.viewport.Height);
  u.posFix[2] = flipY_ ? -1.0f : 1.0f;
  u.posFix[3] = 0.0f;
  u.viewport[0] = float(st.viewport.X);
  u.viewport[1] = float(st.viewport.Y);
  u.viewport[2] = float(st.viewport.Width);
  u.viewport[3] = float(st.viewport.Height);
  float start = as_float(rs[D3DRS_FOGSTART]), end = as_float(rs[D3DRS_FOGEND]);
  u.fogParams[0] = start;
  u.fogParams[1] = end;
  u.fogParams[2] = as_float(rs[D3DRS_FOGDENSITY]);
  u.fogParams[3] = end != start ? 1.0f / (end - start) : 0.0f;
  color_to_floats(rs[D3DRS_FOGCOLOR], u.fogColor);
  color_to_floats(rs[D3DRS_TEXTUREFACTOR], u.tfactor);
  u.alphaRef[0] = float(rs[D3DRS_ALPHAREF] & 0xFF);
  u.alphaRef[1] = u.alphaRef[2] = u.alphaRef[3] = 0.0f;
  std::memcpy(u.clipPlanes, st.clipPlanes, sizeof(u.clipPlanes));
  if (dirty_ & DIRTY_TRANSFORMS) {
    multiply(st.transforms[TS_WORLD], st.transforms[TS_VIEW], worldView_);
    multiply(worldView_, st.transforms[TS_PROJECTION], worldViewProj_);
  }
  std::memcpy(u.worldViewProj, &worldViewProj_, sizeof(worldViewProj_));
  std::memcpy(u.worldView, &worldView_, sizeof(worldView_));
  std::memcpy(u.world, &st.transforms[TS_WORLD], sizeof(D3DMATRIX));
  if (!commonBound_ || std::memcmp(&u, &commonImages_[commonBoundImage_], sizeof(u)) != 0) {
    commonBoundImage_ ^= 1;
    uniformStream_.bind(UB_COMMON, &u, sizeof(u));
    commonBound_ = true;
  }
}

void Device::applyStageUniforms()
{
  const DeviceState &st = state_;
  StageUniforms t = {};
  for (UINT i = 0; i < 8; i++) {
    std::memcpy(t.texMatrix[i], &st.transforms[TS_TEXTURE0 + i], sizeof(D3DMATRIX));
    color_to_floats(st.stageStates[i][D3DTSS_CONSTANT], t.stageConst[i]);
    for (int k = 0; k < 4; k++)
      t.bumpMat[i][k] = as_float(st.stageStates[i][D3DTSS_BUMPENVMAT00 + k]);
    t.bumpLum[i][0] = as_float(st.stageStates[i][D3DTSS_BUMPENVLSCALE]);
    t.bumpLum[i][1] = as_float(st.stageStates[i][D3DTSS_BUMPENVLOFFSET]);
  }
  std::memcpy(t.vsInt, st.vsIntConsts, sizeof(t.vsInt));
  for (UINT i = 0; i < kBoolConsts; i++)
    t.vsBool[i][0] = st.vsBoolConsts[i] ? 1 : 0;
  if (!stagesBound_ || std::memcmp(&t, &stageImage_, sizeof(t)) != 0) {
    stageImage_ = t;
    uniformStream_.bind(UB_STAGES, &t, sizeof(t));
    stagesBound_ = true;
  }
}

bool Device::prepareDraw()
{
  if ((dirty_ & (DIRTY_DEPTH | DIRTY_STENCIL)) && depthBesideWindow() && depthUsed())
    dirty_ |= DIRTY_TARGETS;
  if (dirty_ & DIRTY_TARGETS)
    applyTargets();
  if (dirty_ & DIRTY_BLEND)
    applyBlend();
  if (dirty_ & DIRTY_DEPTH)
    applyDepth();
  if (dirty_ & DIRTY_STENCIL)
    applyStencil();
  if (dirty_ & DIRTY_RASTER)
    applyRaster();
  if (dirty_ & DIRTY_VIEWPORT)
    applyViewport();
  applyTextures();
  if ((dirty_ & DIRTY_PROGRAM) || !program_) {
    if (!applyProgram())
      return false;
  }
  if (dirty_ & DIRTY_UNIFORMS)
    applyUniforms();
  if (dirty_ & DIRTY_STAGE_UNIFORMS)
    applyStageUniforms();
  if (dirty_ & DIRTY_VS_CONSTS)
    uniformStream_.bind(UB_VS_CONSTS, state_.vsConsts, sizeof(state_.vsConsts));
  if (dirty_ & DIRTY_PS_CONSTS)
    uniformStream_.bind(UB_PS_CONSTS, state_.psConsts, sizeof(state_.psConsts));
  // A draw into the window that writes alpha may leave it below 1.
  if (flipY_ && (gl_.colorMask & 0x8))
    windowSeeThrough_ = true;
  if (stencilWrites_ && depthStencil_)
    depthStencil_->noteStencilDrawn();
  dirty_ &= DIRTY_VERTEX_INPUT;
  return true;
}

}
