/*
 * Loads the clip-mesh settings into one file-level state, creates its vertex buffer and lends the
 * state out by const reference. With use switched off, init returns before creating a buffer and
 * release does nothing. A buffer that cannot be created is fatal.
 */
#include <scene/mvu_visClipMesh.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <cfgReader/mvu_cfgReader.h>
#include <debug/mvu_fatal.h>

#include <string.h>

namespace
{
VisClipMesh::State vis;

constexpr uint32_t FVF_XYZ_DIFFUSE = 0x42;
constexpr int BUFFER_BYTES = 0xC0000;
constexpr int BUFFER_FLAGS = 0x60;
} // namespace

bool VisClipMesh::init(CfgReader &cfg)
{
  cfg.selectSection("visclipmesh");
  vis.use = cfg.getBool("visclipmesh_use", true);
  if (!vis.use)
    return false;
  vis.enable = cfg.getBool("visclipmesh_enable", false);
  vis.zTest = cfg.getBool("visclipmesh_ztest", true);
  vis.groundOffset = cfg.getReal("visclipmesh_ground", 0.01f);
  vis.radius = cfg.getReal("visclipmesh_radius", 50.0f);
  const char *mode = cfg.getStr("visclipmesh_mode", "trans");
  if (strcmp(mode, "trans") == 0)
    vis.mode = MODE_TRANS;
  else if (strcmp(mode, "wire") == 0)
    vis.mode = MODE_WIRE;
  else
    vis.enable = false;
  // Created even when an unknown mode has just cleared enable, so a false result can still leave a
  // buffer for release to destroy.
  vis.buffer = Driver3d::create_vb(FVF_XYZ_DIFFUSE, BUFFER_BYTES, BUFFER_FLAGS);
  if (!vis.buffer)
    MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
  return vis.enable;
}

void VisClipMesh::release()
{
  if (!vis.use || !vis.buffer)
    return;
  vis.buffer->destroy();
  vis.buffer = nullptr;
}

const VisClipMesh::State &VisClipMesh::state() { return vis; }
