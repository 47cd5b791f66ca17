// The shaders' own transform state: captured view and projection, the replayed world matrix and
// its lazily computed products, the current state block.
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shStcode.h>

// Takes the view and projection from the driver in reset_shader_transforms and pairs them with a
// world matrix chosen by key, computing the products of the three on first request. A reset or a
// change of world key drops both products; a view set in the driver later has no effect here until
// the next reset. The current block and the bound flag let repeated requests leave the driver
// alone.
bool shader_lview_cache_valid = false, shader_wtm_cache_valid = false;
bool shader_relem_cache_enabled = false;

namespace
{
TMatrix view_tm = TMatrix::IDENT;
Matrix44 view44 = Matrix44::IDENT, proj44 = Matrix44::IDENT;
int world_key = 0;
// Refers to the caller's matrix without copying it, so that matrix must stay alive while its key
// is in force.
const TMatrix *world_tm = &TMatrix::IDENT;
TMatrix inv_world_view;
bool inv_world_view_valid = false;
Matrix44 world_view_proj;
bool world_view_proj_valid = false;
int current_block = -1;
bool shaders_bound = false;

void invalidate_products() { inv_world_view_valid = world_view_proj_valid = false; }

// Each column of m becomes a row, which suits row vectors: the translation lands in row 3, with 1
// as its last element.
Matrix44 to44(const TMatrix &m)
{
  Matrix44 r{};
  for (int i = 0; i < 4; i++)
  {
    r.m[i][0] = m.col[i].x, r.m[i][1] = m.col[i].y, r.m[i][2] = m.col[i].z;
    r.m[i][3] = i == 3 ? 1.f : 0.f;
  }
  return r;
}
} // namespace

void reset_shader_transforms()
{
  ShaderDriver &drv = shader_driver();
  shaders_bound = false;
  current_block = -1;
  invalidate_products();
  drv.getTm43(2, view_tm);
  drv.getTm(2, view44);
  drv.getTm(3, proj44);
  drv.setTm(256, Matrix44::IDENT);
  world_key = 0;
  world_tm = &TMatrix::IDENT;
}

bool set_shader_tm_override(int key, const TMatrix *tm)
{
  // Only the key is compared, so new matrix contents need a new key, or the old products stay in
  // use. Key 0 stands for identity and ignores tm.
  if (key == world_key)
    return false;
  world_key = key;
  world_tm = key ? tm : &TMatrix::IDENT;
  invalidate_products();
  return true;
}

const TMatrix *get_shader_world_tm() { return world_tm; }

const TMatrix *get_shader_inv_world_view_tm()
{
  if (!inv_world_view_valid)
  {
    inv_world_view = inverse(view_tm * *world_tm);
    inv_world_view_valid = true;
  }
  return &inv_world_view;
}

const Matrix44 *get_shader_world_view_proj_tm()
{
  if (!world_view_proj_valid)
  {
    world_view_proj = to44(*world_tm) * view44 * proj44;
    world_view_proj_valid = true;
  }
  return &world_view_proj;
}

uint32_t get_shader_color_write_mask() { return 0xF; }

bool apply_shader_state_block(int handle)
{
  if (handle == current_block)
    return false;
  current_block = handle;
  // A negative handle is recorded as the current block but sends nothing to the driver.
  if (handle >= 0)
    shader_driver().applyStateBlock(handle);
  return true;
}

void unbind_current_shaders()
{
  if (!shaders_bound && current_block == -1)
    return;
  shader_driver().setPixelShader(-1);
  shader_driver().setVertexShader(-1);
  current_block = -1;
  shaders_bound = false;
}

void set_shaders_bound_by_stcode(bool on) { shaders_bound = on; }
void set_shader_z_enable(bool on) { shader_driver().setZEnable(on); }
