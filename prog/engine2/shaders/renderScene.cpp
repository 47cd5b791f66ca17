// The render scene's records and its place as the level-dump loader's scene reader.
#include <shaders/mvu_renderScene.h>

#include <3d/mvu_baseTexture.h>
#include <ioSys/mvu_genIo.h>
#include <scene/mvu_binDump.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>

#include <memory>
#include <stdlib.h>
#include <string.h>

RenderSceneNode::~RenderSceneNode() noexcept(false)
{
  for (Lod &l : lods)
    delete_shader_mesh(l.mesh, 1);
  free(name);
}

void RenderSceneNode::setName(const char *n)
{
  free(name);
  name = n ? strdup(n) : nullptr;
}

RenderScene::~RenderScene() noexcept(false)
{
  for (BaseTexture *&t : lightmaps)
    if (t)
      t->destroy(), t = nullptr;
  for (RenderSceneNode *n : nodes)
    delete n;
  release_shader_material_pool(SHADER_POOL_RSCN, false);
}

BaseTexture *RenderScene::getLightmapTex(int index) const
{
  return index >= 0 && index < lightmaps.size() ? lightmaps[index] : nullptr;
}

namespace
{
class RenderSceneDumpReader final : public IDumpSceneReader
{
public:
  RenderScene *createScene(IGenLoad &stream, Tab<TextureId> &ids, bool sceneFlag, int option, LoadStallCallback *cb,
    bool enviFlag) override
  {
    std::unique_ptr<RenderScene> scene(new RenderScene);
    return scene->loadBinary(stream, ids, sceneFlag, option, enviFlag, cb) ? scene.release() : nullptr;
  }
  // Shadow data is not kept by any scene yet.
  void releaseShadows(RenderScene *) override {}
  void loadPortalPlacement(RenderScene *scene, IGenLoad &stream) override { scene->loadPortalPlacement(stream); }
  void deleteScene(RenderScene *scene) override { delete scene; }
};
RenderSceneDumpReader dump_reader;
} // namespace

void install_render_scene_dump_reader(bool on) { set_dump_scene_reader(on ? &dump_reader : nullptr); }
