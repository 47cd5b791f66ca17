// The render scene's records, their set-up and destruction, and the scene's place as the
// level-dump loader's scene reader.
#include <shaders/mvu_renderScene.h>

#include "renderScene_local.h"

#include <3d/mvu_baseTexture.h>
#include <3d/mvu_portalVis.h>
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>
#include <ioSys/mvu_loadStall.h>
#include <osApiWrappers/mvu_loadProgress.h>
#include <scene/mvu_binDump.h>
#include <scene/mvu_sceneShadows.h>
#include <scene/mvu_visibility.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_vertexChannels.h>
#include <workCycle/mvu_initVideo.h>

#include <memory>
#include <stdlib.h>
#include <string.h>

// Owns the life of a render scene and its nodes. Construction looks up the shader variables and
// optionally prepares the decal material; the loader's reader then fills the scene from a stream,
// precaches it and hands it over. Drawing code uses the variable ids kept here, both the globals
// and the scene's own. Destruction releases textures, shadows, nodes and the decal, and makes the
// water height cache forget its mesh.
int global_transp_r_vid = -1, lightmap_scale_vid = -1;
// Bit 0 makes a new scene prepare its decal material and light variables.
int render_scene_options = 1;
// These stay at -1 if the decal set-up never gets that far; the light passes test light_sky_vid
// before setting either.
int light_sky_vid = -1, lights_luminosity_vid = -1;

int required_shader_variable(const char *name)
{
  const int id = get_shader_variable_id(name);
  if (id < 0)
    MVU_FATAL("Shader variable '%s' not found.", name);
  return id;
}

// A node gets a visibility query only if scene queries are on when it is created; turning them on
// later does not add one.
RenderSceneNode::RenderSceneNode()
{
  SceneVisibility *vis = get_scene_visibility();
  if (vis && vis->sceneQueriesOn())
    query = vis->createQuery(this);
}

RenderSceneNode::~RenderSceneNode() noexcept(false)
{
  if (query)
    query->release();
  for (Lod &l : lods)
    delete_shader_mesh(l.mesh, 1);
  free(name);
  delete portalObject; // leaves every sector and the outside list
  if (hook)
    hook->release();
}

// The node owns a strdup copy, hence free() and not delete; null removes the name.
void RenderSceneNode::setName(const char *n)
{
  free(name);
  name = n ? strdup(n) : nullptr;
}

namespace
{
// Drops the element before its material and nulls both, so it can be run again by a second set-up,
// a failed constructor or the destructor.
void release_decal(RenderScene &scene)
{
  if (scene.decalElement)
    scene.decalElement->delRef();
  if (scene.decalMaterial)
    scene.decalMaterial->delRef();
  scene.decalElement = nullptr;
  scene.decalMaterial = nullptr;
}
} // namespace

RenderScene::RenderScene()
{
  // These three lookups stand outside the try block because the scene holds no decal references
  // yet.
  global_transp_r_vid = required_shader_variable("global_transp_r");
  lightmap_scale_vid = required_shader_variable("lightmap_scale");
  lightmapTypeVid = required_shader_variable("lightmap_type");
  // A fatal error thrown out of the set-up (where a caller catches fatal errors) runs no destructor.
  try
  {
    if (render_scene_options & 1)
      initDecalAndLightVars();
    // This order fixes the component index: bumpVarIds, bumpIds and bumpTextures are all indexed
    // by the same c.
    const char *const bumpNames[BUMP_COMPONENTS] = {"ambient_color_tex", "directional_color_tex", "direction_and_size_tex",
      "direction_z_tex"};
    for (int c = 0; c < BUMP_COMPONENTS; c++)
      bumpVarIds[c] = required_shader_variable(bumpNames[c]);
    dirLightmapScaleVid = required_shader_variable("directional_lightmap_scale");
    worldViewPosVid = required_shader_variable("world_view_pos");
  }
  catch (...)
  {
    release_decal(*this);
    throw;
  }
}

void RenderScene::initDecalAndLightVars()
{
  // A missing decal class is not an error: the scene simply has no decals, and the light variables
  // below are not looked up.
  if (!find_shader_class("decal"))
    return;
  MaterialData d;
  d.setClassName("decal");
  release_decal(*this);
  decalMaterial = new_shader_material(d);
  if (!decalMaterial)
    return;
  decalMaterial->addRef();
  const ShaderChannel channels[3] = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_FLOAT3, CHANNEL_USAGE_NORMAL, 0},
    {CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 0}};
  if (!decalMaterial->checkChannels(channels, 3))
    MVU_FATAL("%s", "invalid channels for decal!");
  decalElement = decalMaterial->makeElem();
  if (decalElement)
    decalElement->addRef();
  decalVDecl = get_vdecl_for_channels(channels, 3, -1);
  decalStride = get_channels_stride(channels, 3);
  const char *const names[] = {"tex", "light_sphharm_world_00", "light_sphharm_world_1m1", "light_sphharm_world_10",
    "light_sphharm_world_1p1", "light_sphharm_world_2m2", "light_sphharm_world_2m1", "light_sphharm_world_20",
    "light_sphharm_world_2p1", "light_sphharm_world_2p2"};
  // The ids are dropped; the lookup only makes sure that the shaders declare these variables, and
  // is fatal if one is missing.
  for (const char *n : names)
    required_shader_variable(n);
  light_sky_vid = required_shader_variable("light_sky");
  lights_luminosity_vid = required_shader_variable("lights_luminosity");
  for (const char *n : {"light_pos_0", "light_pos_1", "light_pos_2"})
    required_shader_variable(n);
}

RenderScene::~RenderScene() noexcept(false)
{
  for (BaseTexture *&t : lightmaps)
    if (t)
      t->destroy(), t = nullptr;
  // The component names go with their textures, so no id is left naming a destroyed texture.
  for (int c = 0; c < BUMP_COMPONENTS; c++)
    for (int i = 0; i < bumpIds[c].size(); i++)
    {
      texmgr_evict(bumpIds[c][i]);
      if (bumpTextures[c][i])
        bumpTextures[c][i]->destroy(), bumpTextures[c][i] = nullptr;
    }
  // The cache is keyed by mesh address, which a later mesh could be given again, and would then
  // return this scene's water height.
  forget_scene_water_mesh();
  releaseShadows();
  for (RenderSceneNode *n : nodes)
    delete n;
  release_shader_material_pool(SHADER_POOL_RSCN, false);
  release_decal(*this);
}

// Leaves a null pointer, so the loader can drop the shadows early and the destructor can still
// call this.
void RenderScene::releaseShadows()
{
  delete shadowReceiver;
  shadowReceiver = nullptr;
}

BaseTexture *RenderScene::getLightmapTex(int index)
{
  return index >= 0 && index < lightmaps.size() ? lightmaps[index] : nullptr;
}

// Binds the four component textures of one lightmap. False means that nothing was set: static bump
// is off, the scene has no components, or the index is out of range. The range is checked on
// component 0 only, so all four lists need the same length.
bool RenderScene::setLightmapVars(int index)
{
  if (!use_static_bump || !hasBumpComponents() || index < 0 || index >= bumpIds[0].size())
    return false;
  for (int c = 0; c < BUMP_COMPONENTS; c++)
    set_shader_global_texture(bumpVarIds[c], bumpIds[c][index]);
  return true;
}

void delete_static_scene(RenderScene *scene) { delete scene; }

// Reads a count, then for each name a length byte and that many characters without a terminator. A
// length is at most 255, so the closing zero still fits in the buffer. Each named texture is
// acquired once per entry.
void RenderScene::loadTextureNames(IGenLoad &stream, Tab<TextureId> &out)
{
  LoadStallCallback *stall = get_load_stall_cb();
  const int n = stream.readInt();
  out.clear();
  char name[256];
  for (int i = 0; i < n; i++)
  {
    uint8_t len = 0;
    stream.read(&len, 1);
    TextureId id = BAD_TEXTUREID;
    if (len)
    {
      stream.read(name, len);
      name[len] = 0;
      id = texmgr_add(name);
      stall->markPoint(MVU_SOURCE_UNIT, __LINE__);
      texmgr_acquire(id);
      stall->markPoint(MVU_SOURCE_UNIT, __LINE__);
    }
    // An empty name still adds an entry, so that indices into the list match the file's.
    out.append(id);
    if ((i + 1) % 64 == 0)
      notify_load_progress();
  }
}

void RenderScene::clearLightmapVars()
{
  for (int id : bumpVarIds)
    set_shader_global_texture(id, BAD_TEXTUREID);
  set_shader_global_int(lightmapTypeVid, 0);
}

namespace
{
class RenderSceneDumpReader final : public IDumpSceneReader
{
public:
  RenderScene *createScene(IGenLoad &stream, Tab<TextureId> &ids, bool sceneFlag, int option, LoadStallCallback *cb,
    bool enviFlag) override
  {
    // The unique_ptr deletes the scene if loading fails or throws; on success the caller owns it
    // and gives it back through deleteScene().
    std::unique_ptr<RenderScene> scene(new RenderScene);
    if (!scene->loadBinary(stream, ids, sceneFlag, option, enviFlag, cb))
      return nullptr;
    scene->precache(cb ? cb : get_load_stall_cb());
    return scene.release();
  }
  void releaseShadows(RenderScene *scene) override { scene->releaseShadows(); }
  void loadPortalPlacement(RenderScene *scene, IGenLoad &stream) override { scene->loadPortalPlacement(stream); }
  void deleteScene(RenderScene *scene) override { delete scene; }
};
RenderSceneDumpReader dump_reader;
} // namespace

// The reader is a static object without state, so the loader may hold its pointer for as long as
// it likes.
void install_render_scene_dump_reader(bool on) { set_dump_scene_reader(on ? &dump_reader : nullptr); }
