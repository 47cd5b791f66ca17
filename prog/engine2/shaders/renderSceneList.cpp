// The level's scene list: free slots are reused before the arrays grow, and trimmed off the end.
#include <shaders/mvu_renderSceneList.h>
#include <shaders/mvu_renderScene.h>

// Keeps scenes and their dump ids in two parallel arrays that share an index, and draws the scenes
// in array order. A null scene marks a free slot, which drawing and lookup skip. Removal cuts off
// only trailing free slots, so the index of each remaining scene stays the same.
RenderSceneList::~RenderSceneList() { clear(); }

int RenderSceneList::add(RenderScene *scene, int dumpId)
{
  for (int i = 0; i < scenes.size(); i++)
    if (!scenes[i])
    {
      scenes[i] = scene;
      dumpIds[i] = dumpId;
      return i;
    }
  dumpIds.append(dumpId);
  return scenes.append(scene);
}

void RenderSceneList::removeById(int dumpId)
{
  for (int i = 0; i < scenes.size(); i++)
    if (scenes[i] && dumpIds[i] == dumpId)
    {
      RenderScene *scene = scenes[i];
      // The slot is emptied before the deletion, so the list never points at a dying scene.
      scenes[i] = nullptr;
      dumpIds[i] = -1;
      delete_static_scene(scene);
      break;
    }
  int used = scenes.size();
  while (used > 0 && !scenes[used - 1])
    used--;
  scenes.erase(used, scenes.size() - used);
  dumpIds.erase(used, dumpIds.size() - used);
}

void RenderSceneList::clear()
{
  for (int i = scenes.size() - 1; i >= 0; i--)
  {
    RenderScene *scene = scenes[i];
    scenes[i] = nullptr;
    delete_static_scene(scene);
  }
  scenes.clear();
  dumpIds.clear();
}

void RenderSceneList::renderOpaquePass(bool late)
{
  // hasWater matches just one of the two passes, so a scene's fade advances once per renderOpaque.
  for (RenderScene *scene : scenes)
    if (scene && scene->hasWater == late)
    {
      if (revealEnabled)
        scene->updateReveal(revealSphere);
      scene->renderOpaque();
    }
}

void RenderSceneList::renderOpaque()
{
  renderOpaquePass(false);
  renderOpaquePass(true);
}

void RenderSceneList::renderTrans()
{
  for (RenderScene *scene : scenes)
    if (scene)
      scene->renderTrans();
}
