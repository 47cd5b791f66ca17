// The instanced draw of far cars: instance records, the instancing material and declarations, the
// shared instance buffer and the batches' draw.
#include "gamePhysInstancing.h"

#include "gamePhysWorld.h"
#include "sceneFog.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <debug/mvu_fatal.h>
#include <phys/mvu_physResource.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_sh3Lighting.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_shadersRes.h>
#include <shaders/mvu_vertexChannels.h>

#include <algorithm>
#include <math.h>
#include <string.h>
#include <utility>

namespace
{
// Direct3D 9 stream frequency flags: bit 30 marks the indexed geometry with its repeat count, bit
// 31 the stream that advances per instance.
constexpr int STREAM_INDEXED_DATA = 0x40000000, STREAM_INSTANCE_DATA = int(0x80000000u);
constexpr int INSTANCE_LOCK = VBLOCK_DISCARD | VBLOCK_NOSYSLOCK | 4; // 0x1C: the whole buffer written anew
// The constant spherical harmonic basis function, 1 / (2 sqrt(pi)); times coefficient 0 it gives
// the part of the radiance that has no direction.
constexpr float SH_CONSTANT_BAND = 0.282095f;
constexpr int MATERIAL_COLOR_CONST = 6; // the element's diffuse colour, times the instance's tint

// Stream 1 as channels: the matrix rows in registers 8-10, the four colours in 11-14 (texture
// coordinates 1-7 in the declaration's register numbering).
const ShaderChannel INSTANCE_CHANNELS[] = {{CHANNEL_FLOAT4, CHANNEL_USAGE_TEXCOORD, 1},
  {CHANNEL_FLOAT4, CHANNEL_USAGE_TEXCOORD, 2}, {CHANNEL_FLOAT4, CHANNEL_USAGE_TEXCOORD, 3},
  {CHANNEL_D3DCOLOR, CHANNEL_USAGE_TEXCOORD, 4}, {CHANNEL_D3DCOLOR, CHANNEL_USAGE_TEXCOORD, 5},
  {CHANNEL_D3DCOLOR, CHANNEL_USAGE_TEXCOORD, 6}, {CHANNEL_D3DCOLOR, CHANNEL_USAGE_TEXCOORD, 7}};

// Shared by all draws until release_car_instancing. A non-null element means the setup is
// complete, and missing means it failed and is not tried again.
struct Instancing
{
  ShaderMaterial *material = nullptr;
  ShaderElement *element = nullptr;
  Vbuffer *buffer = nullptr;
  // One declaration per vertex layout of the meshes drawn: their own stream 0, then the records.
  std::vector<std::pair<const ShaderVariantCode *, int>> declarations;
  int diffuseVar = -1;
  bool missing = false; // the dump has no "traffic_simple"
} inst;

[[noreturn]] void driver_fatal(int line)
{
  set_fatal_location("scene/gamePhysWorld", line);
  fatal_error("Driver3d error:\n%s", Driver3d::get_last_error());
}

// The weights sum to 1, so a grey colour keeps its value.
float luminance(const Color3 &c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

E3DCOLOR opaque_color(const Color3 &c)
{
  return E3DCOLOR(fog_channel_byte(c.r), fog_channel_byte(c.g), fog_channel_byte(c.b), 255);
}

// Stream 0 follows the layout the element's shader reads; a mesh packed as the instancing shader's own
// class (short position, colour normal, short texture coordinates) gets exactly that class's layout.
int declaration_for(const ShaderElement &e)
{
  // The variant's address is the key, so elements sharing a variant share one declaration and the
  // driver object is made once per layout.
  const ShaderVariantCode *v = e.stc.variant;
  for (const auto &[variant, handle] : inst.declarations)
    if (variant == v)
      return handle;
  std::vector<ShaderChannel> channels;
  for (int i = 0; i < v->channelCount; i++)
    channels.push_back({v->channels[i].t, v->channels[i].u, v->channels[i].ui});
  Tab<uint32_t> tokens, records;
  make_vdecl_tokens(channels.data(), int(channels.size()), false, tokens);
  make_vdecl_tokens(INSTANCE_CHANNELS, int(std::size(INSTANCE_CHANNELS)), false, records);
  // Two token lists become one: the first loses its end token so that the instance channels can
  // follow, and the second brings its own end token along in the loop.
  tokens.erase(tokens.size() - 1); // the end token
  // The second list was built for stream 0, and the stream number sits in the token's low bits, so
  // adding 1 turns it into stream 1.
  tokens.append(records[0] + 1); // the stream token, for stream 1
  for (int i = 1; i < records.size(); i++)
    tokens.append(records[i]);
  const int handle = Driver3d::create_vdecl(tokens.begin());
  if (handle == -1)
    driver_fatal(__LINE__);
  inst.declarations.push_back({v, handle});
  return handle;
}

// The count must not exceed MAX_CAR_INSTANCES_PER_DRAW, as nothing here checks it against the
// buffer's size. Discarding on lock lets draws already issued keep the records they were given.
void upload(const CarInstance *records, int count)
{
  void *p = nullptr;
  if (!inst.buffer->lock(0, 0, &p, INSTANCE_LOCK) || !p)
    driver_fatal(__LINE__);
  memcpy(p, records, sizeof(CarInstance) * size_t(count));
  if (!inst.buffer->unlock())
    driver_fatal(__LINE__);
}

// The colour the element's own shader takes from its material ("diffuse_color"); white without one.
Color4 material_color(ShaderMaterial *mat)
{
  Color4 c{1, 1, 1, 1};
  if (mat && inst.diffuseVar >= 0)
    mat->getColor4Variable(inst.diffuseVar, c);
  return c;
}

void draw_elements(ShaderMesh &mesh, int count)
{
  const GlobalVertexData *bound = nullptr;
  for (const ShaderMesh::RElem &r : mesh.elems)
  {
    if (!r.e)
      continue;
    // Neighbouring elements often share vertex data, so it is bound again only when it changes.
    if (r.vertexData != bound)
    {
      r.vertexData->bind(false);
      bound = r.vertexData;
    }
    // The element's own states go first and the instancing element's second, so where both set the
    // same state the instancing one stands.
    r.e->setStatesForPass(0, false);
    inst.element->setStatesForPass(0, true);
    const Color4 color = material_color(r.mat);
    // The repeat count of the geometry is the number of records just uploaded: 300 records draw
    // each element 300 times in one call.
    Driver3d::setStreamFreq(0, STREAM_INDEXED_DATA, count);
    // The colour constant and the declaration come after both state calls, so that neither can
    // replace them before the draw.
    if (!Driver3d::set_vs_const(MATERIAL_COLOR_CONST, &color.r, 1) || !Driver3d::setvdecl(declaration_for(*r.e)) ||
        !Driver3d::drawind(Driver3d::PRIM_TRILIST, r.startVertex, r.numVertex, r.startIndex, r.numFace))
      driver_fatal(__LINE__);
  }
}
} // namespace

// Transposes the column matrix: a position of (5, 0, 2) lands in the fourth column, as rows[0][3]
// = 5, rows[1][3] = 0 and rows[2][3] = 2.
void place_car_instance(CarInstance &c, const TMatrix &node_tm)
{
  for (int row = 0; row < 3; row++)
    for (int col = 0; col < 4; col++)
      c.rows[row][col] = node_tm.col[col][row];
}

CarInstance car_instance_colors(const SH3Lighting &sh, const Color4 &tint)
{
  CarInstance c = {};
  // The linear coefficients are stored in the order y, z, x, hence the indices 3, 1, 2. Their
  // luminances point towards the strongest light.
  Point3 dir(luminance(sh.sh[3]), luminance(sh.sh[1]), luminance(sh.sh[2]));
  const float len = sqrtf(dir * dir);
  // Light without a main direction leaves a zero vector, which avoids a division by zero and is
  // stored below as 0.5 on each axis.
  dir = len > 0 ? dir * (1.f / len) : Point3(0, 0, 0);
  const Color3 radiance = sh3_get_radiance(sh, dir), c0 = sh.sh[0];
  c.tint = E3DCOLOR(fog_channel_byte(tint.r), fog_channel_byte(tint.g), fog_channel_byte(tint.b), fog_channel_byte(tint.a));
  // Only the light above the constant part is directional. With radiance 0.9 and coefficient 0 of
  // 1.0, it is 0.9 - 0.282 = 0.618.
  c.directional = opaque_color(Color3{radiance.r - SH_CONSTANT_BAND * c0.r, radiance.g - SH_CONSTANT_BAND * c0.g,
    radiance.b - SH_CONSTANT_BAND * c0.b});
  c.ambient = opaque_color(c0);
  // Colour bytes hold no negative values, so -1..1 is moved to 0..1: -1 becomes 0, 0 becomes 0.5
  // and 1 stays 1.
  c.direction = opaque_color(Color3{0.5f * dir.x + 0.5f, 0.5f * dir.y + 0.5f, 0.5f * dir.z + 0.5f});
  return c;
}

bool car_instancing_ready()
{
  if (inst.element)
    return true;
  if (inst.missing)
    return false;
  MaterialData data;
  data.setClassName("traffic_simple");
  DObjectRef<ShaderMaterial> material(new_shader_material(data));
  ShaderElement *element = material ? material->makeElem() : nullptr;
  if (!element)
  {
    // Remembered so that later frames return at once instead of building the material again.
    inst.missing = true;
    return false;
  }
  inst.buffer = Driver3d::create_vb(0, CAR_INSTANCE_BUFFER_BYTES, VBCF_DYNAMIC);
  if (!inst.buffer)
    driver_fatal(__LINE__);
  // The local reference drops its count when the function ends; the extra one keeps the material,
  // and the element made from it, until release_car_instancing.
  inst.material = material.get();
  inst.material->addRef();
  inst.element = element;
  inst.diffuseVar = get_shader_variable_id("diffuse_color");
  return true;
}

// Needs car_instancing_ready to have returned true, since the element and the buffer are used
// unchecked.
void draw_car_instance_batches(std::vector<CarInstanceBatch> &batches)
{
  shadermesh_end_render();
  const bool cacheWasOn = RElemCache::setEnabled(false);
  // The records already carry world matrices, so the global one must add nothing.
  RElemCache::setWorldTm(TMatrix::IDENT);
  shadermesh_reset_state();
  inst.element->setStatesForPass(0, true);
  // A divider of 1 steps to the next record after each instance.
  Driver3d::setStreamFreq(1, STREAM_INSTANCE_DATA, 1);
  Driver3d::setvsrc(1, inst.buffer, int(sizeof(CarInstance)));
  // The buffer holds 1000 records: a larger batch draws in several uploads.
  for (CarInstanceBatch &b : batches)
    for (size_t first = 0; first < b.instances.size(); first += MAX_CAR_INSTANCES_PER_DRAW)
    {
      // A batch of 2300 instances goes out as 1000, 1000 and 300.
      const int count = int(std::min(b.instances.size() - first, size_t(MAX_CAR_INSTANCES_PER_DRAW)));
      upload(b.instances.data() + first, count);
      draw_elements(*b.mesh, count);
    }
  // Both frequencies go back to 1, or later ordinary draws would still be treated as instanced.
  Driver3d::setStreamFreq(0, 0, 1);
  Driver3d::setStreamFreq(1, 0, 1);
  shadermesh_end_render();
  RElemCache::setEnabled(cacheWasOn);
  shadermesh_reset_state();
  batches.clear();
}

void release_car_instancing()
{
  for (const auto &d : inst.declarations)
    Driver3d::delete_vdecl(d.second);
  if (inst.buffer)
    inst.buffer->destroy();
  if (inst.material)
    inst.material->delRef();
  // Back to the initial state, missing included, so the next car_instancing_ready starts afresh
  // and no freed handle remains.
  inst = Instancing{};
}

bool GamePhysWorld::addInstances(PhysRenderInstance *model, std::vector<CarInstanceBatch> &batches, float r, float g,
  float b, float a)
{
  // The cast also yields null for a null model, which add_far_car relies on to find the end of the
  // wheels.
  DynamicRenderableSceneInstance *instance = dynamic_cast<DynamicRenderableSceneInstance *>(model);
  DynamicRenderableSceneResource *scene = instance ? instance->getCurrentScene() : nullptr;
  if (!scene)
    return false;
  // Kept between calls to save allocations, so the function must not be entered twice at once.
  static Tab<ShaderMeshResource *> meshes;
  static Tab<int> nodeIds;
  meshes.clear();
  nodeIds.clear();
  scene->collectMeshes(meshes, nodeIds, true);
  // Lighting and tint are the same for the whole model; only the rows differ from mesh to mesh.
  const CarInstance lit = car_instance_colors(instance->getLighting(), Color4{r, g, b, a});
  for (int i = 0; i < meshes.size(); i++)
  {
    ShaderMesh *mesh = meshes[i]->getMesh();
    if (!mesh)
      continue;
    CarInstance c = lit;
    place_car_instance(c, instance->getNodeTm(nodeIds[i]));
    // Equal mesh pointers share a batch, so the same body on ten cars becomes one batch of ten
    // records.
    auto batch = std::find_if(batches.begin(), batches.end(), [&](const CarInstanceBatch &x) { return x.mesh == mesh; });
    if (batch == batches.end())
      batch = batches.insert(batches.end(), CarInstanceBatch{mesh, {}});
    batch->instances.push_back(c);
  }
  // True even when no mesh gave a record: the result tells that the model had a scene, not that
  // something was added.
  return true;
}
