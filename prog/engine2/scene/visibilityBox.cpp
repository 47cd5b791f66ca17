// The occlusion-box resources of scene visibility: the "occlusion_box" material and a unit cube.
#include <scene/mvu_visibility.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <debug/mvu_fatal.h>
#include <scene/mvu_occlusionMap.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_vertexChannels.h>

#include <string.h>

namespace
{
const ShaderChannel box_channel = {0x20000, 0, 0};

const Point3 box_corners[8] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
const uint16_t box_indices[36] = {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 0, 4, 0, 7, 4, 0, 3, 7, 3, 6, 7, 3, 2, 6, 2, 5, 6, 2, 1,
  5, 4, 6, 5, 4, 7, 6};

[[noreturn]] void driver_fatal() { MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error()); }
} // namespace

void SceneVisibility::buildBox()
{
  // Looked up first so that a dump without them leaves nothing half made.
  static const char *const names[4] = {"box_matrix_line0", "box_matrix_line1", "box_matrix_line2", "box_matrix_line3"};
  for (int k = 0; k < 4; k++)
    if ((boxVarLine[k] = get_shader_variable_id(names[k])) < 0)
      MVU_FATAL("Shader variable '%s' not found.", names[k]);
  MaterialData data;
  data.setClassName("occlusion_box");
  boxMaterial = new_shader_material(data);
  // A dump without the class is refused like one whose class takes other channels.
  if (!boxMaterial || !boxMaterial->checkChannels(&box_channel, 1))
    MVU_FATAL("invalid channels for occlusion_box");
  boxMaterial->addRef();
  boxElement = boxMaterial->makeElem();
  if (boxElement)
    boxElement->addRef();
  boxStride = get_channels_stride(&box_channel, 1);
  boxVdecl = get_vdecl_for_channels(&box_channel, 1, boxStride);

  boxVb = Driver3d::create_vb(0, sizeof(box_corners), 0);
  boxIb = Driver3d::create_ib(sizeof(box_indices), 0);
  if (!boxVb || !boxIb)
    driver_fatal();
  void *v = nullptr;
  if (!boxVb->lock(0, 0, &v, 0))
    driver_fatal();
  memcpy(v, box_corners, sizeof(box_corners));
  if (!boxVb->unlock())
    driver_fatal();
  uint16_t *i = nullptr;
  if (!boxIb->lock(0, 0, &i, 0))
    driver_fatal();
  memcpy(i, box_indices, sizeof(box_indices));
  if (!boxIb->unlock())
    driver_fatal();

}

SceneVisibility::~SceneVisibility()
{
  destroy_occlusion_map();
  if (boxMaterial)
    boxMaterial->delRef();
  if (boxVb)
    boxVb->destroy();
  if (boxIb)
    boxIb->destroy();
  if (boxElement)
    boxElement->delRef();
  if (get_scene_visibility() == this)
    set_scene_visibility(nullptr);
}

void SceneVisibility::renderBoxQueries()
{
  if (!boxElement || boxQueryList.size() == 0)
    return;
  // The boxes are drawn with the driver's own sources: queued elements go first.
  shadermesh_flush_cache();
  const bool cached = RElemCache::setEnabled(false);
  // The boxes only count pixels: whatever the box class does, none of them reaches the frame.
  Driver3d::set_write_mask(0);
  for (int i = 0; i < boxQueryList.size(); i++)
  {
    OcclusionQuery *q = boxQueryList[i];
    BBox3 box;
    q->object->getBoundingBox(box);
    const Point3 size = box.lim[1] - box.lim[0];
    const Matrix44 unitToBox = {{{size.x, 0, 0, 0}, {0, size.y, 0, 0}, {0, 0, size.z, 0},
      {box.lim[0].x, box.lim[0].y, box.lim[0].z, 1}}};
    const Matrix44 m = unitToBox * viewProj;
    for (int k = 0; k < 4; k++)
      set_shader_global_color4(boxVarLine[k], Color4{m.m[0][k], m.m[1][k], m.m[2][k], m.m[3][k]});
    Driver3d::setind(boxIb, 0);
    Driver3d::setvdecl(boxVdecl);
    Driver3d::setvsrc(0, boxVb, boxStride);
    q->issueBoxQuery();
    boxElement->render(0, 8, 0, 12, Driver3d::PRIM_TRILIST);
    q->endQuery();
  }
  Driver3d::set_write_mask(0xF);
  RElemCache::setEnabled(cached);
  boxQueryList.clear();
}
