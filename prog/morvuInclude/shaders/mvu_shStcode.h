// Running shader state code: the interpreter that sends a program's constants, textures and render
// states to the driver for one element, the built-in functions it calls, and the shaders' own
// transform state (view, projection, the world matrix of the draw being replayed, current block).
//
// Registers are 32-bit slots; a texture "held in slot r" lives in a pointer side file of the same
// numbering (pointers are wider than a slot): GET_TEX and GET_GTEX write it, CLR_REG clears it,
// TEXTURE, HALF_INV_SIZE and SAMPLE_CONSTS read it.
#pragma once
#include <math/mvu_math3d.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_shStcodeOps.h>
#include <stdint.h>

// The element's vertex-constant array.
struct VprArray
{
  const Point4 *data;
  int count;
};

// A texture variable of the block: its id and the number of the element's texture record that holds
// it (1-based; 0: none). The records keep the native pointers, wider than the stored word.
struct StcodeTexVar
{
  TextureId id;
  uint32_t record;
};
static_assert(sizeof(StcodeTexVar) == STCODE_TEXVAR_SIZE);
struct StcodeTexRecord
{
  int ofs; // of the variable in the block
  ShaderTexVar var;
};

// What state code reads of the element it runs for.
struct StcodeElement
{
  uint8_t *vars; // the variable block (variant->varBlockSize bytes)
  const ShaderVariantCode *variant;
  const ShaderClass *cls;
  const ShaderDynVariant *curVariant; // binding list of snapshot reads; null: none
  const VprArray *vprArray;           // null: none
  uint32_t flags;
  const StcodeTexRecord *textures; // the block's texture records
  int textureCount;
};
// The texture of the block's texture variable at ofs; null when the variable names no record of its own.
BaseTexture *stcode_block_texture(const StcodeElement &elem, int ofs);
enum : uint32_t
{
  SHELEM_VPR_ARRAY_SENT = 0x10000,
};

// Vertex constants first <= c < end (unsigned) of an instanced draw go to data[c + base]; writes that
// fall outside the block's room are dropped, and arrays and matrices that start inside the range stop
// at its end (the next instance's copy lies behind it).
inline constexpr int INSTANCE_CONST_ROOM = 288;
struct InstanceConstBlock
{
  uint32_t first, end;
  int base;
  Point4 data[INSTANCE_CONST_ROOM];
};

// Runs the program for the element; snapshot and inst may be null. Illegal instructions, divisions
// by zero and unusable arrays or textures are fatal. Programs from a loaded dump were checked against
// the register file at load; other callers keep their register numbers below stcode_register_count.
void exec_stcode(StcodeElement &elem, uint32_t *code, int count, const uint8_t *snapshot, InstanceConstBlock *inst);
// Walks the program without running it and binds only its textures again: TEXTURE stages whose slot
// holds one, lightmaps through GET_TEX of the lightmap variable; other local textures give null when
// localTexturesNull is set, global ones always. Used when a draw reuses the previous draw's states.
void replay_stcode_textures(StcodeElement &elem, uint32_t *code, int count, bool localTexturesNull);
// Sizes the register file (the dump's register count at module init); contents are kept up to the size.
void stcode_reserve_registers(int count);
int stcode_register_count();
// Register slot r (tests and diagnostics), and the texture held there.
uint32_t stcode_register(int r);
float stcode_register_real(int r);
BaseTexture *stcode_register_tex(int r);

// Fog defaults of FOGCOLOR, FOGMODE and FOGDENS; set by the game's renderer.
extern E3DCOLOR shader_default_fog_color;
extern int shader_default_fog_mode;
extern float shader_default_fog_density;

// Built-in functions.
struct BfArg
{
  float value[4];
  int type; // 0 real
};
struct BfArgs
{
  BfArg arg[4];
  int count;
};
void bf_prepare_args(int id, BfArgs &args);
bool evaluate(int id, Point4 &result, const BfArgs &args);

// Transform state. Matrices come from the driver unless the render-element cache replays draws.
void reset_shader_transforms();
bool set_shader_tm_override(int key, const TMatrix *tm);
const TMatrix *get_shader_world_tm();
const TMatrix *get_shader_inv_world_view_tm();
const Matrix44 *get_shader_world_view_proj_tm();
uint32_t get_shader_color_write_mask();
bool apply_shader_state_block(int handle);
void unbind_current_shaders();
void set_shaders_bound_by_stcode(bool on);
void set_shader_z_enable(bool on);
// Validity of the LVIEW_* and WTM_* matrices cached by the interpreter; callers clear them when the
// world matrix may have changed.
extern bool shader_lview_cache_valid, shader_wtm_cache_valid;
// True while the render-element cache replays draws: the interpreter then reads the matrices above.
extern bool shader_relem_cache_enabled;
