/*
 * Filters a texture into a render target as a weighted sum of shifted samples, with at most four
 * samples a pass and later passes added onto the first. build() writes the shader programs as
 * lists of integer tokens and records a state block for each pass; render() then binds the source,
 * feeds offsets and weights as shader constants and draws one quad a pass. Offsets go to vertex
 * constants from 3 up and weights to pixel constants from 0 up, and the generated programs rely on
 * those places. The quad is shared by all built filters and counted by its users. render() draws
 * only what the last build() prepared.
 */
#include <shaders/mvu_generalFilterShader.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>

#include <algorithm>
#include <bit>
#include <string.h>


namespace
{
// FSH_TEX serves twice: as the fetch instruction and as the kind of register that holds the
// fetched sample.
enum : int32_t
{
  FSH_VERSION = 1, FSH_END = 3, FSH_MAD = 7, FSH_MUL = 8, FSH_TEX = 14, FSH_REG = 36, FSH_CONST = 37,
};
// Component tokens follow the register they apply to: as a write mask after a destination, as a
// swizzle after a source.
enum : int32_t
{
  VPR_VERSION = 1, VPR_END = 3, VPR_DCL = 4, VPR_DEF = 5, VPR_ADD = 6, VPR_MAD = 14, VPR_MOV = 17, VPR_MUL = 18,
  VPR_X = 26, VPR_Y = 27, VPR_Z = 28, VPR_W = 29, VPR_C = 30, VPR_R = 31, VPR_V = 32, VPR_OPOS = 36, VPR_OT = 38,
};
constexpr int32_t BLEND_ONE = 2, CULL_NONE = 1;

int32_t bits(float f) { return std::bit_cast<int32_t>(f); }

// The screen position to texture coordinates without half-texel shift: r0 = (0.5x + 0.5, 0.5 - 0.5y).
// The two constant definitions are written at module start-up.
int32_t vertex_prefix[52] = {
  VPR_VERSION, 257,
  VPR_DCL, 0, 0, 32, 0,
  VPR_DEF, VPR_C, 0, 0, 0, 0, 0,
  VPR_DEF, VPR_C, 1, 0, 0, 0, 0,
  VPR_MOV, VPR_R, 0, VPR_X, VPR_Y, VPR_V, 0,
  VPR_MOV, VPR_R, 0, VPR_Z, VPR_W, VPR_C, 0,
  VPR_MOV, VPR_OPOS, VPR_R, 0,
  VPR_MAD, VPR_R, 0, VPR_R, 0, VPR_C, 1, VPR_C, 1, VPR_Z, VPR_W, VPR_X, VPR_Y,
};
// Values 10 to 13 and 17 to 20 are the four operands of the two definitions, so these indices must
// move with any token put in before them. c1 is multiplied as (0.5, -0.5) and added through its z
// and w, both 0.5: y = 1 gives texture row 0, y = -1 gives 1.
const bool prefix_constants = [] {
  const float c0[4] = {0, 0, 1, 1}, c1[4] = {0.5f, -0.5f, 0.5f, 0.5f};
  for (int i = 0; i < 4; i++)
    vertex_prefix[10 + i] = bits(c0[i]), vertex_prefix[17 + i] = bits(c1[i]);
  return true;
}();

// The quad every built filter shares.
Vbuffer *quad_vb = nullptr;
int quad_vdecl = -1;
int quad_users = 0;

[[noreturn]] void driver_fatal() { MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error()); }

// Only the first user creates the quad; others just raise the count. Each call needs one
// drop_quad().
void hold_quad()
{
  if (quad_users++ > 0)
    return;
  const uint32_t decl[] = {0x20000000, 0x40010000, 0xFFFFFFFF};
  quad_vdecl = Driver3d::create_vdecl(decl);
  if (quad_vdecl < 0)
    driver_fatal();
  // Corners in clip space, in triangle strip order: bottom left, bottom right, top left, top
  // right.
  const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
  quad_vb = Driver3d::create_vb(0, sizeof(corners), 0);
  void *p = nullptr;
  if (!quad_vb || !quad_vb->lock(0, sizeof(corners), &p, 0))
    driver_fatal();
  memcpy(p, corners, sizeof(corners));
  if (!quad_vb->unlock())
    driver_fatal();
}

void drop_quad()
{
  if (--quad_users > 0)
    return;
  quad_vb->destroy();
  quad_vb = nullptr;
  Driver3d::delete_vdecl(quad_vdecl);
  quad_vdecl = -1;
}

// Called between the start and end of a state block. Passes from the third on record just their
// pixel shader and rely on the additive blending set by pass 1, so the blocks must be applied in
// order.
void record_pass_states(int pass, int taps, int pixelShader)
{
  Driver3d::set_pixel_shader(pixelShader);
  if (pass == 0)
  {
    Driver3d::set_alpha_blend(false);
    if (Driver3d::get_driver_desc()->caps2 & DDCAPS2_SEPARATE_ALPHA)
      Driver3d::set_separate_alpha_blend(false);
    Driver3d::set_alpha_test(false);
    Driver3d::set_cull(CULL_NONE);
    Driver3d::set_z_enable(false);
    Driver3d::set_fog_mode(0);
    for (int s = 0; s < taps; s++)
      Driver3d::set_stage_transform_flags(s, 0);
  }
  else if (pass == 1)
  {
    Driver3d::set_alpha_blend(true);
    Driver3d::set_blend(BLEND_ONE, BLEND_ONE);
  }
}
} // namespace

// Replaces the contents of t. For two taps the program is: fetch t0 and t1, r0 = t0 * c0, r0 = t1
// * c1 + r0. The first product reads t0 in any case, so taps must be at least 1.
void make_filter_pixel_program(int taps, std::vector<int32_t> &t)
{
  t = {FSH_VERSION, 1};
  for (int j = 0; j < taps; j++)
    t.insert(t.end(), {FSH_TEX, FSH_TEX, j});
  t.insert(t.end(), {FSH_MUL, FSH_REG, 0, FSH_TEX, 0, FSH_CONST, 0});
  for (int j = 1; j < taps; j++)
    t.insert(t.end(), {FSH_MAD, FSH_REG, 0, FSH_TEX, j, FSH_CONST, j, FSH_REG, 0});
  t.push_back(FSH_END);
}

// Coordinate j is r0 + c[3 + j], and with scaling (r0 + c[3 + j]) * c2, so the offsets are scaled
// as well.
void make_filter_vertex_program(int texCoords, bool scale, float scaleU, float scaleV, std::vector<int32_t> &t)
{
  t.assign(std::begin(vertex_prefix), std::end(vertex_prefix));
  for (int j = 0; j < texCoords; j++)
    if (!scale)
      t.insert(t.end(), {VPR_ADD, VPR_OT, j, VPR_X, VPR_Y, VPR_R, 0, VPR_C, 3 + j});
    else
      t.insert(t.end(), {VPR_DEF, VPR_C, 2, bits(scaleU), bits(scaleV), 0, 0, VPR_ADD, VPR_R, 1, VPR_X, VPR_Y, VPR_R, 0,
                          VPR_C, 3 + j, VPR_MUL, VPR_OT, j, VPR_X, VPR_Y, VPR_R, 1, VPR_C, 2});
  t.push_back(VPR_END);
}

int general_filter_quad_users() { return quad_users; }

GeneralFilterShader::GeneralFilterShader() : passes(data_allocator) {}

GeneralFilterShader::~GeneralFilterShader() { release(); }

// Six taps make two passes, of four and two. With no taps there are no passes, and render() draws
// nothing.
void GeneralFilterShader::build(int taps, bool scaleTexCoords, float scaleU, float scaleV)
{
  hold_quad(); // before the release, so that rebuilding the only filter keeps the quad
  release();
  // Set after release(), which would otherwise give up the hold just taken.
  holdsQuad = true;
  numTaps = taps;
  maxTapsPerPass = 0;
  std::vector<int32_t> tokens;
  for (int first = 0, pass = 0; first < taps; first += 4, pass++)
  {
    const int k = std::min(4, taps - first);
    make_filter_pixel_program(k, tokens);
    Pass rec = {-1, -1};
    rec.pixelShader = Driver3d::create_pixel_shader_morvu(tokens.data(), int(tokens.size()));
    // A missing pixel shader is fatal only where the driver reports pixel shader support;
    // elsewhere the pass is kept with its negative id.
    if (rec.pixelShader < 0 && Driver3d::get_driver_desc()->psVersionMask != 0)
      driver_fatal();
    maxTapsPerPass = std::max(maxTapsPerPass, k);
    if (!Driver3d::begin_state_block())
      driver_fatal();
    record_pass_states(pass, k, rec.pixelShader);
    rec.stateBlock = Driver3d::end_state_block();
    if (rec.stateBlock < 0)
      driver_fatal();
    passes.append(rec);
  }
  // One vertex program serves all passes, so it is made after the loop, for the widest pass.
  make_filter_vertex_program(maxTapsPerPass, scaleTexCoords, scaleU, scaleV, tokens);
  vertexShader = Driver3d::create_vertex_shader_morvu(tokens.data(), int(tokens.size()));
  if (vertexShader < 0)
    vertexShader = -1;
}

// Can be called on a filter that was never built, or twice, because each id, count and flag is
// reset.
void GeneralFilterShader::release()
{
  for (const Pass &p : passes)
  {
    Driver3d::delete_state_block(p.stateBlock);
    Driver3d::delete_pixel_shader(p.pixelShader);
  }
  passes.clear();
  if (vertexShader >= 0)
    Driver3d::delete_vertex_shader(vertexShader);
  vertexShader = -1;
  numTaps = 0;
  maxTapsPerPass = 0;
  if (holdsQuad)
    drop_quad();
  holdsQuad = false;
}

// offsets and weights must each hold numTaps entries.
void GeneralFilterShader::render(BaseTexture *src, BaseTexture *dst, const Point2 *offsets, const Color4 *weights)
{
  Driver3d::set_render_target(0, dst, 0, false);
  // Each tap samples through its own stage, so the same texture is bound to all of them.
  for (int s = 0; s < maxTapsPerPass; s++)
    Driver3d::settex(s, src);
  if (holdsQuad)
  {
    Driver3d::setvdecl(quad_vdecl);
    Driver3d::setvsrc(0, quad_vb, 8);
  }
  if (vertexShader >= 0)
    Driver3d::set_vertex_shader(vertexShader);
  for (int pass = 0; pass < passes.size(); pass++)
  {
    // With six taps, pass 1 starts at tap 4 and takes min(6 - 4, 4) = 2.
    const int first = 4 * pass, k = std::min(numTaps - first, maxTapsPerPass);
    Driver3d::apply_state_block(passes[pass].stateBlock);
    float vc[4 * 4] = {}, pc[4 * 4];
    for (int j = 0; j < k; j++)
    {
      vc[4 * j] = offsets[first + j].x;
      vc[4 * j + 1] = offsets[first + j].y;
      memcpy(&pc[4 * j], &weights[first + j], sizeof(Color4));
    }
    Driver3d::set_vs_const(3, vc, k);
    Driver3d::set_ps_const(0, pc, k);
    Driver3d::draw(Driver3d::PRIM_TRISTRIP, 0, 2);
  }
  // Only the depth test is turned on again; blending, culling and fog stay as the passes set them.
  Driver3d::set_z_enable(true);
}
