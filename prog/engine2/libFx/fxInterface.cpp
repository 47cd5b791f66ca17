// The shared effect buffer, the effect materials and the quad batches drawn through them.
#include <fx/mvu_fxInterface.h>

#include <3d/mvu_drv3d.h>
#include <debug/mvu_fatal.h>
#include <generic/mvu_dynArray.h>
#include <memory/mvu_mem.h>
#include <shaders/mvu_dynShaderBuf.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_shaders.h>

#include <memory>
#include <stdio.h>
#include <string.h>
#include <utility>

// Quads become vertices in one shared dynamic buffer, drawn with the material and textures
// currently selected. The buffer exists only between init and term, and outside that span the
// drawing functions return at once. A caller either uses render_quads, which opens and closes a
// batch of its own, or puts add_quads calls between start_render and end_render. Material and
// texture cache are shared by all callers, so a material is selected before its textures.
TMatrix frame_camera_itm = TMatrix::IDENT;

namespace
{
struct MaterialEntry
{
  DynamicShaderHelper *shader; // new'ed once, closed by term
  char *name;                  // owned copy
};

const ShaderChannel FX_CHANNELS[3] = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0},
  {CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}, {CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 0}};

// Fields follow FX_CHANNELS in order and size: 12 bytes of position, 4 of colour and 8 of texture
// coordinates.
struct FxVertex
{
  Point3 pos;
  E3DCOLOR color;
  Point2 tc;
};
static_assert(sizeof(FxVertex) == 24);

// On an empty table the position here becomes the material id, and the blend mode setters rely on
// it: 2-D mode 1 is id 4, "additive_2d".
const char *const BUILTIN_MATERIALS[6] = {"ablend_particles", "additive_trails", "addsmooth_particles", "ablend_2d",
  "additive_2d", "addsmooth_2d"};

// Entries are never removed, so an id stays valid through term and a later init.
Tab<MaterialEntry, 50> materials;
int current_material = 0;
int tex_var_ids[4] = {-1, -1, -1, -1};
TextureId cached_textures[4] = {BAD_TEXTUREID, BAD_TEXTUREID, BAD_TEXTUREID, BAD_TEXTUREID};
DynamicShadersBuffer *buffer = nullptr;
// Holds one value, so start_render pairs do not nest; render_quads keeps its own in a local and
// may run inside a pair.
bool saved_cache_state = false;
float fx_scale = 1.f;

void reset_texture_cache()
{
  for (TextureId &t : cached_textures)
    t = BAD_TEXTUREID;
}

void init_material(DynamicShaderHelper &shader, const char *name) { shader.init(name ? name : "", FX_CHANNELS, 3, "FxInterface"); }
void make_material(MaterialEntry &e) { init_material(*e.shader, e.name); }

// The cache state before the batch.
bool open_batch()
{
  shadermesh_end_render();
  const bool wasEnabled = RElemCache::setEnabled(false);
  shadermesh_reset_state();
  RElemCache::setWorldTm(TMatrix::IDENT);
  return wasEnabled;
}

void close_batch(bool cacheWasEnabled)
{
  // Pending quads must be drawn before the states they were added under are put back.
  buffer->flush();
  shadermesh_end_render();
  RElemCache::setEnabled(cacheWasEnabled);
  shadermesh_reset_state();
}

// In place, descending by key: the middle element is the pivot, strictly greater keys go left.
void sort_by_key(const FxQuad *quads, int *order, int count)
{
  // Keys 1, 2, 0, -1: the middle key 0 is the pivot, 1 and 2 stay left of it, and the left part is
  // then swapped to 2, 1. Each pass leaves its pivot out of both sides, so the loop ends even when
  // all keys are equal. Equal keys may change places.
  while (count > 1)
  {
    std::swap(order[0], order[count / 2]);
    const float pivot = quads[order[0]].sortKey;
    int last = 0;
    for (int i = 1; i < count; i++)
      if (quads[order[i]].sortKey > pivot)
        std::swap(order[++last], order[i]);
    // Entries 1 to last hold the greater keys, so this puts the pivot in its final place.
    std::swap(order[0], order[last]);
    // The smaller side by recursion keeps the stack shallow.
    if (last < count - last - 1)
    {
      sort_by_key(quads, order, last);
      order += last + 1;
      count -= last + 1;
    }
    else
    {
      sort_by_key(quads, order + last + 1, count - last - 1);
      count = last;
    }
  }
}

void add_quad(const FxQuad &q)
{
  const Point3 a = q.axisA, b = q.axisB;
  const FxVertex v[4] = {{q.pos - a - b, q.color, q.tcOrigin},
    {q.pos + a - b, q.color, {q.tcOrigin.x + q.tcStepA.x, q.tcOrigin.y + q.tcStepA.y}},
    {q.pos - a + b, q.color, {q.tcOrigin.x + q.tcStepB.x, q.tcOrigin.y + q.tcStepB.y}},
    {q.pos + a + b, q.color,
      {q.tcOrigin.x + q.tcStepA.x + q.tcStepB.x, q.tcOrigin.y + q.tcStepA.y + q.tcStepB.y}}};
  // Both triangles share the edge 1-2 and wind the same way.
  static const int faces[6] = {0, 1, 2, 1, 3, 2};
  buffer->addFaces(v, 4, faces, 2);
}

// The quads stay where they are; a given order must hold count valid indices and comes back sorted
// for the caller to see.
void add_sorted_quads(FxQuad *quads, int count, int *order)
{
  if (order)
    sort_by_key(quads, order, count);
  for (int i = 0; i < count; i++)
  {
    const FxQuad &q = quads[order ? order[i] : i];
    // Tested for each quad instead of ending the loop, since without an order a key of 0 or less
    // can stand anywhere.
    if (q.sortKey > 0)
      add_quad(q);
  }
}
} // namespace

void FxInterface::init()
{
  current_material = 0;
  // Names kept from before a term have lost their materials, which are made again here under the
  // same ids.
  for (MaterialEntry &e : materials)
    if (!e.shader->material)
      make_material(e);
  reset_texture_cache();
  buffer = new DynamicShadersBuffer;
  buffer->init(FX_CHANNELS, 3, MAX_VERTS, MAX_FACES);
  tex_var_ids[0] = get_shader_variable_id("tex");
  // Only "tex" is required; "tex1" to "tex3" may be absent without an error.
  if (tex_var_ids[0] < 0)
    MVU_FATAL("Shader variable '%s' not found.", "tex");
  for (int k = 1; k < 4; k++)
  {
    char name[8];
    snprintf(name, sizeof(name), "tex%d", k);
    tex_var_ids[k] = get_shader_variable_id(name);
  }
  for (const char *name : BUILTIN_MATERIALS)
    get_material_id(name);
  // Set directly, because set_material would return early: the current index is already 0.
  buffer->setCurrentShader(materials[current_material].shader->element);
}

void FxInterface::term()
{
  // The buffer was given an element of a shader, so it goes before the shaders are closed.
  if (buffer)
    delete_dynamic_shaders_buffer(buffer);
  buffer = nullptr;
  for (MaterialEntry &e : materials)
    e.shader->close();
  current_material = 0;
}

DynamicShadersBuffer *FxInterface::get_buffer() { return buffer; }

// Names are compared exactly, case included, and null counts as the empty name. An unknown name is
// appended, so asking twice gives the same id.
int FxInterface::get_material_id(const char *shaderName)
{
  const char *name = shaderName ? shaderName : "";
  for (int i = 0; i < materials.size(); i++)
    if (strcmp(materials[i].name, name) == 0)
    {
      if (!materials[i].shader->material)
        make_material(materials[i]);
      return i;
    }
  // The entry is made once its material is: a fatal error thrown from a class without the
  // effect channels leaves nothing behind.
  auto shader = std::make_unique<DynamicShaderHelper>();
  init_material(*shader, name);
  MaterialEntry e = {shader.release(), clone_string(name, main_allocator)};
  return materials.append(e);
}

// The id indexes the table, so it must be one that get_material_id returned. Without a buffer only
// the index changes, and init sets it back to 0.
void FxInterface::set_material(int id)
{
  if (id == current_material)
    return;
  current_material = id;
  if (!buffer)
    return;
  buffer->setCurrentShader(materials[id].shader->element);
  // The cached textures were set on the previous material; forgetting them keeps the next
  // set_texture from being skipped as a repeat.
  reset_texture_cache();
}

void FxInterface::set_blend_mode(int mode)
{
  // Other modes are ignored and leave the current material in place.
  if (mode >= 0 && mode <= 2)
    set_material(MAT_ABLEND + mode);
}

void FxInterface::set_blend_mode_2d(int mode)
{
  if (mode >= 0 && mode <= 2)
    set_material(MAT_ABLEND_2D + mode);
}

void FxInterface::set_texture(TextureId tex, int slot)
{
  // A repeated texture returns here without a flush, so quads that share it stay in one batch.
  if (slot < 0 || slot > 3 || cached_textures[slot] == tex)
    return;
  cached_textures[slot] = tex;
  if (!buffer)
    return;
  // Quads still pending were added for the texture they were added with.
  if (buffer->getBatchFaces())
    buffer->flush();
  if (ShaderMaterial *m = materials[current_material].shader->material)
    m->setTextureVariable(tex_var_ids[slot], tex);
}

void FxInterface::render_quads(FxQuad *quads, int count, int *order)
{
  if (count < 1 || !buffer)
    return;
  // A batch of its own, also inside one that start_render opened.
  const bool cacheWasEnabled = open_batch();
  add_sorted_quads(quads, count, order);
  close_batch(cacheWasEnabled);
}

void FxInterface::add_quads(FxQuad *quads, int count, int *order)
{
  if (count < 1 || !buffer)
    return;
  // Quad positions are in world space, and the caller may have set another world matrix since
  // start_render.
  RElemCache::setWorldTm(TMatrix::IDENT);
  add_sorted_quads(quads, count, order);
}

void FxInterface::start_render()
{
  if (buffer)
    saved_cache_state = open_batch();
}

void FxInterface::end_render()
{
  if (buffer)
    close_batch(saved_cache_state);
}

void FxInterface::get_view_itm(TMatrix &tm) { tm = frame_camera_itm; }

void FxInterface::get_view_proj_tm(Matrix44 &tm) { Driver3d::get_world_view_proj_tm(tm, nullptr); }

float FxInterface::get_fx_scale() { return fx_scale; }

int FxInterface::get_current_material() { return current_material; }

// A slot out of range looks the same as an empty one.
TextureId FxInterface::get_cached_texture(int slot) { return slot >= 0 && slot < 4 ? cached_textures[slot] : BAD_TEXTUREID; }
