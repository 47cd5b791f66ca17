// The driver side of the grass renderer: the dynamic shader buffer of grass vertices drawn with the
// material's element, bracketed as every shader-mesh renderer is.
#include <3d/mvu_drv3d.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_grass.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_vertexChannels.h>

namespace
{
// Must match GrassVertex as addInstance fills it: position with the fade as fourth float, colour,
// then two 16-bit texture coordinates.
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

void GrassRenderer::init(TextureId tex, int maxInstances, const char *shaderName)
{
  // Drops the earlier buffer and shader, so init may be called again. prepareMeshes has to run
  // before the buffer is made, since it works out the batch sizes used there.
  freeDrawing();
  prepareMeshes(maxInstances);
  buffer = new DynamicShadersBuffer(grass_channels, 3, std::max(instancesPerBatch * maxVertices, 1),
    std::max(instancesPerBatch * maxTriangles, 1));
  shader.init(shaderName && *shaderName ? shaderName : "dynamic_grass", grass_channels, 3, "GrassRenderer");
  buffer->setCurrentShader(shader.element);
  shader.material->setTextureVariable(shader_var("tex"), tex);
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
  delete_dynamic_shaders_buffer(buffer);
  buffer = nullptr;
  shader.close();
}

void GrassRenderer::beginRender(float farRange)
{
  // endRender restores this state, so the two calls must come in pairs.
  savedCacheState = RElemCache::setEnabled(false);
  shadermesh_reset_state();
  Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
  Matrix44 view = Matrix44::IDENT, proj = Matrix44::IDENT;
  Driver3d::gettm(Driver3d::TM_VIEW, &view);
  Driver3d::gettm(Driver3d::TM_PROJ, &proj);
  // The world matrix is identity, so this takes world positions straight to clip space, where
  // addInstance culls.
  cullTm = view * proj;
  // Scales the farthest blade point into 16 bits: an extent of 1 and a range of 98 give 32767 /
  // 100. The shader gets the inverse.
  posScaleFactor = 32767 / (2 * maxBladeExtent + farRange);
  if (shader.material)
  {
    shader.material->setRealVariable(posScaleVid, 1 / posScaleFactor);
    shader.material->setRealVariable(tcScaleVid, 1 / tcScaleFactor);
  }
}

void GrassRenderer::endRender()
{
  // Pending blades must go out before the shader-mesh state is closed.
  flush();
  shadermesh_end_render();
  RElemCache::setEnabled(savedCacheState);
}

void GrassRenderer::flush()
{
  // Without a buffer nothing is drawn; flushCount then counts the batches that held vertices.
  if (buffer)
    buffer->flush();
  else if (pendingVertices)
    flushCount++;
  pendingVertices = pendingFaces = 0;
}
