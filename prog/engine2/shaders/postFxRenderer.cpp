// Full-screen passes: the clip-space rectangle as a shader mesh drawn inside the mesh bracket.
#include <shaders/mvu_postFxRenderer.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <mesh/mvu_mesh.h>
#include <shaders/mvu_shaderMesh.h>
#include <workCycle/mvu_workCycle.h>

// Builds a clip-space rectangle with one shader material and draws it as a full-screen pass. The
// build step creates the material, takes a reference to it and bakes a four-vertex mesh with it;
// drawing then wraps that mesh in the shared state reset and end calls. Tear-down frees the mesh
// before it drops the material reference, and the destructor runs it too. Two free helpers look up
// a shader variable and compute texel constants, raising a fatal error on failure.
PostFxRenderer::PostFxRenderer() = default;
PostFxRenderer::~PostFxRenderer() noexcept(false) { clear(); }

void PostFxRenderer::init(const char *className, const char *script) { build(className, script, "post fx mesh", false); }

// The rectangle (-1, -1, 0) .. (1, 1, 0) in clip space, two faces of smoothing group 1, material 0;
// its channels are what the class asks for.
void PostFxRenderer::build(const char *className, const char *script, const char *meshName, bool normals)
{
  MaterialData data;
  data.setClassName(className);
  if (script && *script)
    data.setScript(script);
  material = new_shader_material(data);
  if (!material)
    MVU_FATAL("can't create ShaderMaterial for '%s'", className);
  material->addRef();

  Mesh m;
  // Bit 0 of v picks x and bit 1 picks y: v = 2 gives (-1, 1, 0), and vertices 1 and 2 form the
  // diagonal both faces share.
  for (int v = 0; v < 4; v++)
    m.vert.append(Point3((v & 1) ? 1.f : -1.f, (v & 2) ? 1.f : -1.f, 0));
  m.face.append(MeshFace{{0, 1, 2}, 1, 0, 0});
  m.face.append(MeshFace{{1, 2, 3}, 1, 0, 0});
  if (normals)
  {
    m.buildNormalFaces();
    m.calcVertexNormals();
  }
  ShaderMeshData meshData;
  meshData.buildFromMesh(m, &material, 1, nullptr, false, true);
  mesh = std::make_unique<ShaderMesh>();
  mesh->build(meshData, meshName, nullptr);
}

void PostFxRenderer::render()
{
  if (!mesh)
    return;
  // Solid fill is forced so that wireframe debugging does not reduce the pass to lines; the global
  // setting is put back after the draw.
  Driver3d::set_fill_mode(false);
  drawBracketed(false);
  Driver3d::set_fill_mode(debug_wireframe);
}

void PostFxRenderer::drawBracketed(bool bothLists)
{
  shadermesh_reset_state();
  mesh->render();
  if (bothLists)
    mesh->renderTrans();
  shadermesh_end_render();
}

void PostFxRenderer::clear()
{
  mesh.reset();
  if (material)
    material->delRef();
  material = nullptr;
}

int get_required_shader_variable_id(const char *name)
{
  const int id = get_shader_variable_id(name);
  if (id < 0)
    MVU_FATAL("Shader variable '%s' not found.", name);
  return id;
}

Color4 postfx_texel_consts(BaseTexture *tex)
{
  TextureInfo info;
  if (!tex || !static_cast<Tex *>(tex)->getinfo(&info, 0))
    MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
  // For a 256 x 128 texture the last two values are 0.501953125 and 0.50390625, half a texel past
  // 0.5.
  return {0.5f, -0.5f, 0.5f / float(info.width) + 0.5f, 0.5f / float(info.height) + 0.5f};
}
