// The driver side of the grass renderer: one vertex and one index buffer refilled per batch and
// drawn through the material's element.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_grass.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_vertexChannels.h>

#include <cstring>

namespace
{
const ShaderChannel grass_channels[] = {{CHANNEL_FLOAT4, CHANNEL_USAGE_POSITION, 0},
  {CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}, {CHANNEL_SHORT2, CHANNEL_USAGE_TEXCOORD, 0}};

int shader_var(const char *name)
{
  const int id = get_shader_variable_id(name);
  if (id < 0)
    fatal_error("Shader variable '%s' not found.", name);
  return id;
}
} // namespace

GrassRenderer::~GrassRenderer() { release(); }

void GrassRenderer::init(TextureId tex, int maxInstances, const char *shader)
{
  freeDrawing();
  prepareMeshes(maxInstances);
  const int vbBytes = std::max(instancesPerBatch * maxVertices, 1) * int(sizeof(GrassVertex));
  const int ibBytes = std::max(instancesPerBatch * maxTriangles * 3, 1) * 2;
  vb = Driver3d::create_vb(0, vbBytes, 0);
  ib = Driver3d::create_ib(ibBytes, 0);
  if (!vb || !ib)
    fatal_error("Driver3d error:\n%s", Driver3d::get_last_error());
  vdecl = get_vdecl_for_channels(grass_channels, 3, -1);

  MaterialData data;
  data.setClassName(shader && *shader ? shader : "dynamic_grass");
  material = new_shader_material(data);
  if (!material)
    fatal_error("Shader '%s' not found.", data.className);
  material->addRef();
  element = material->makeElem();
  element->addRef();
  material->setTextureVariable(shader_var("tex"), tex);
  posScaleVid = shader_var("posScale");
  tcScaleVid = shader_var("tcScale");
}

void GrassRenderer::release()
{
  freeDrawing();
  groups.clear();
  meshes.clear();
}

void GrassRenderer::freeDrawing()
{
  if (vb)
    vb->destroy();
  if (ib)
    ib->destroy();
  vb = nullptr;
  ib = nullptr;
  if (element)
    element->delRef();
  if (material)
    material->delRef();
  element = nullptr;
  material = nullptr;
}

void GrassRenderer::beginRender(float farRange)
{
  Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
  Matrix44 view = Matrix44::IDENT, proj = Matrix44::IDENT;
  Driver3d::gettm(Driver3d::TM_VIEW, &view);
  Driver3d::gettm(Driver3d::TM_PROJ, &proj);
  cullTm = view * proj;
  posScaleFactor = 32767 / (2 * maxBladeExtent + farRange);
  if (material)
  {
    material->setRealVariable(posScaleVid, 1 / posScaleFactor);
    material->setRealVariable(tcScaleVid, 1 / tcScaleFactor);
  }
}

void GrassRenderer::endRender() { flush(); }

void GrassRenderer::flush()
{
  if (!batchIndices.empty())
  {
    flushCount++;
    if (element)
      drawBatch();
    else
      undrawn.insert(undrawn.end(), batchVertices.begin(), batchVertices.end());
  }
  batchVertices.clear();
  batchIndices.clear();
}

void GrassRenderer::drawBatch()
{
  void *v = nullptr;
  uint16_t *i = nullptr;
  const int vBytes = int(batchVertices.size() * sizeof(GrassVertex)), iBytes = int(batchIndices.size() * 2);
  if (!vb->lock(0, uint32_t(vBytes), &v, VBLOCK_DISCARD) || !v)
    fatal_error("Driver3d error:\n%s", Driver3d::get_last_error());
  memcpy(v, batchVertices.data(), size_t(vBytes));
  vb->unlock();
  if (!ib->lock(0, uint32_t(iBytes), &i, VBLOCK_DISCARD) || !i)
    fatal_error("Driver3d error:\n%s", Driver3d::get_last_error());
  memcpy(i, batchIndices.data(), size_t(iBytes));
  ib->unlock();
  Driver3d::setvdecl(vdecl);
  Driver3d::setvsrc(0, vb, int(sizeof(GrassVertex)));
  Driver3d::setind(ib, 0);
  element->render(0, int(batchVertices.size()), 0, int(batchIndices.size() / 3), 4);
}
