// Drawing one instance of a dynamic model: opaque and transparent passes per material pass and
// light pass, spherical-harmonics lighting per node, skin and morph constants; and the ray test
// against the posed rigid meshes.
#include <fx/mvu_islLightRender.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_frameCamera.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_vertexChannels.h>

#include <3d/mvu_drv3dBuffers.h>
#include <debug/mvu_fatal.h>

#include <math.h>
#include <string>

namespace
{
// The order is that of the coefficients in SH3Lighting::sh: entry 1 is "1m1", entry 2 is "10" and
// entry 3 is "1p1". set_sh_vars() pairs them by index alone.
const char *const SH_SUFFIXES[9] = {"00", "1m1", "10", "1p1", "2m2", "2m1", "20", "2p1", "2p2"};
int sh_vid[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1}, sh_world_vid[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
int global_transp_r_vid = -1, light_dir_vid = -1, light_specular_color_vid = -1, world_view_pos_vid = -1;

// Stops with a fatal error when the shaders have no such variable, so the draw code uses the ids
// without checking them.
int required_variable(const std::string &name)
{
  const int id = get_shader_variable_id(name.c_str());
  if (id < 0)
  {
    set_fatal_location("morvuInclude/shaders/mvu_shaders", 41);
    fatal_error("Shader variable '%s' not found.", name.c_str());
  }
  return id;
}

void set_sh_vars(const int ids[9], const SH3Lighting &sh)
{
  for (int k = 0; k < 9; k++)
    set_shader_global_color4(ids[k], Color4{sh.sh[k].r, sh.sh[k].g, sh.sh[k].b, 1.0f});
}

// Writes the same light direction variable as set_dynscene_world_lighting(), so whichever ran last
// decides what the next mesh sees.
void set_node_lighting(const SH3Lighting &sh)
{
  set_sh_vars(sh_vid, sh);
  set_shader_global_color4(light_dir_vid, sh3_dominant_light_dir(sh));
}

bool box_is_set(const BBox3 &b)
{
  return b.lim[0].x <= b.lim[1].x && b.lim[0].y <= b.lim[1].y && b.lim[0].z <= b.lim[1].z;
}

void mesh_fatal(int line, const char *kind)
{
  set_fatal_location("engine2/shaders/DynSceneRes", line);
  fatal_error("DynamicRenderableSceneResource:render - %s in NULL! (object build not called?)", kind);
}

// Turns a resource whose mesh was never built into a fatal error with a clear text, where drawing
// would follow a null pointer.
ShaderMesh &built(ShaderMeshResource &r)
{
  if (!r.getMesh())
    mesh_fatal(632, "mesh");
  return *r.getMesh();
}

ShaderMorphMesh &built(ShaderMorphMeshResource &r)
{
  if (!r.getMesh())
    mesh_fatal(644, "morph");
  return *r.getMesh();
}

// The light passes of one draw of an instance: asked of the light renderer when there is one and
// the instance has a box.
struct LightPasses
{
  BBox3 box;
  int count = 1;
  bool used = false;

  // Without a light renderer or a valid box, count stays 1 and the light loop runs once with plain
  // material passes.
  explicit LightPasses(DynamicRenderableSceneInstance &inst)
  {
    inst.getBoundingBox(box);
    if (isl_light_render && box_is_set(box))
    {
      count = int(isl_light_render->preparePasses(box, false, false));
      used = true;
    }
  }
  // With light passes, each material pass has two shader passes: material pass 1 uses 2 for its
  // first light pass and 3 for all later ones. Without them the shader pass equals the material
  // pass.
  void select(int p, int l) const
  {
    if (used)
    {
      isl_light_render->setPass(box, unsigned(l), false);
      shadermesh_set_pass(p, 2 * p + (l > 0 ? 1 : 0));
    }
    else
      shadermesh_set_pass(p, p);
  }
  // Puts the pass state back to 0 for whatever is drawn next. With one material pass and one light
  // pass it never left 0, so nothing is reset.
  void end(int passCount) const
  {
    if (used)
      isl_light_render->endPasses();
    if (passCount > 1 || count > 1)
    {
      shadermesh_set_pass(0, 0);
      set_shader_global_int(material_pass_no_vid, 0);
    }
  }
};

// The instance's hook hears of the first node whose sphere it rejects in a draw.
struct SphereTest
{
  DynamicRenderableSceneInstance &inst;
  bool rejected = false;

  // Stops testing after the first rejection, so the hook is told at most once a draw. A rejection
  // doesn't stop the node from being drawn.
  void test(DynSceneNode &node, const TMatrix &tm)
  {
    if (rejected)
      return;
    BSphere3 s;
    s.c = tm * node.sphereCenter;
    // The centre moves with the node, but the radius is taken as it is, with no account of scale
    // in the matrix.
    s.r = node.sphereRadius;
    s.r2 = node.sphereRadius * node.sphereRadius;
    if (inst.testSphere(s, 0))
      return;
    node.flags |= 1;
    rejected = true;
    inst.markRejected(true);
  }
  // Pairs with markRejected(): called only if that was, and after all drawing is done.
  void end()
  {
    if (rejected)
      inst.endRejected(true);
  }
};

// Sets what is the same for the whole draw. It must come before the node loops, which then
// overwrite the light direction node by node.
void begin_draw(DynamicRenderableSceneInstance &inst, float opacity)
{
  set_shader_global_real(global_transp_r_vid, opacity);
  set_dynscene_world_lighting(inst.getLighting());
  set_shader_global_color4(world_view_pos_vid, Color4{camera_world_pos.x, camera_world_pos.y, camera_world_pos.z, 1.0f});
}
} // namespace

// Must run before the first draw, since the ids start at -1. A missing variable is fatal here, at
// start-up, and not in the middle of a frame.
void init_dynscene_shader_vars()
{
  for (int k = 0; k < 9; k++)
  {
    sh_vid[k] = required_variable(std::string("light_sphharm_") + SH_SUFFIXES[k]);
    sh_world_vid[k] = required_variable(std::string("light_sphharm_world_") + SH_SUFFIXES[k]);
  }
  global_transp_r_vid = required_variable("global_transp_r");
  light_dir_vid = required_variable("light_dir");
  light_specular_color_vid = required_variable("light_specular_color");
  world_view_pos_vid = required_variable("world_view_pos");
}

// Weighs the three linear coefficients by luminance; 3, 1 and 2 stand for x, y and z. If only
// coefficient 2 is set, to grey 0.5, d is (0, 0, -0.5) and the result (0, 0, -1, 0).
Color4 sh3_dominant_light_dir(const SH3Lighting &sh)
{
  auto lum = [](const Color3 &c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; };
  const Point3 d(-lum(sh.sh[3]), -lum(sh.sh[1]), -lum(sh.sh[2]));
  const float len = sqrtf(d * d);
  // Lighting with no direction gives a zero vector, which avoids a division by zero.
  if (len == 0)
    return Color4{0, 0, 0, 0};
  return Color4{d.x / len, d.y / len, d.z / len, 0};
}

// The specular colour adds up the sizes of the linear coefficients for each channel, so opposite
// signs don't cancel: red values of -0.2, 0.3 and 0.1 give 0.6.
void set_dynscene_world_lighting(const SH3Lighting &sh)
{
  set_sh_vars(sh_world_vid, sh);
  set_shader_global_color4(light_dir_vid, sh3_dominant_light_dir(sh));
  Color4 spec;
  for (int k = 1; k <= 3; k++)
  {
    spec.r += fabsf(sh.sh[k].r);
    spec.g += fabsf(sh.sh[k].g);
    spec.b += fabsf(sh.sh[k].b);
  }
  set_shader_global_color4(light_specular_color_vid, spec);
}

void DynamicRenderableSceneResource::render(DynamicRenderableSceneInstance &inst, float opacity)
{
  // A see-through object is drawn entirely with the transparent geometry.
  if (opacity < 1.0f)
    return;
  // Made after the opacity test, so a skipped draw prepares no light passes that would need
  // ending.
  LightPasses lights(inst);
  begin_draw(inst, opacity);
  SphereTest spheres{inst};
  IShaderMeshInstance &meshInst = inst.meshInstance();
  for (int p = 0; p < passCount; p++)
  {
    set_shader_global_int(material_pass_no_vid, p);
    for (int l = 0; l < lights.count; l++)
    {
      lights.select(p, l);
      for (DynSceneNode &node : nodes)
      {
        const TMatrix &tm = inst.getNodeTm(node.nodeId);
        // The sphere test belongs to the first light pass; repeating it for each light would tell
        // nothing new.
        if (l == 0)
        {
          spheres.test(node, tm);
          set_node_lighting(inst.getNodeLighting(node.nodeId));
        }
        RElemCache::setWorldTm(tm);
        for (DynSceneMeshRef<ShaderMeshResource> &m : node.meshes)
          if (!m.hidden && m.resource)
          {
            ShaderMesh &mesh = built(*m.resource);
            // passCount is the highest of all meshes in the scene, so a mesh with fewer passes
            // sits out the later ones.
            if (p < mesh.maxPasses)
              mesh.render();
          }
        for (DynSceneMeshRef<ShaderMorphMeshResource> &m : node.morphs)
          if (!m.hidden && m.resource)
          {
            ShaderMorphMesh &morph = built(*m.resource);
            // Morphing depends on the instance and not on the pass, so one update before the first
            // pass serves the whole draw. A hidden morph mesh is not updated.
            if (p == 0 && l == 0)
              morph.update(meshInst);
            if (p < morph.mesh.maxPasses)
              morph.render();
          }
      }
      set_shader_global_real(global_transp_r_vid, opacity);
      // The last node's matrix must not reach the skins, whose vertices the bones have already
      // placed in the world.
      RElemCache::setWorldTm(TMatrix::IDENT);
      for (DObjectRef<ShaderSkinnedMeshResource> &s : skins)
        if (s && s->getMesh())
        {
          ShaderSkinnedMesh &skin = *s->getMesh();
          // As with morphs, the bones are set up once, before the skin's first pass.
          if (p == 0 && l == 0)
            skin.updateBones(meshInst);
          // Skinned vertices are in world space.
          set_node_lighting(inst.getLighting());
          if (p < skin.mesh.maxPasses)
            skin.render();
        }
    }
  }
  lights.end(passCount);
  spheres.end();
}

// Completes render(). At full opacity it draws just the transparent parts; below 1 it draws the
// opaque parts too, as render() has then drawn nothing.
void DynamicRenderableSceneResource::renderTrans(DynamicRenderableSceneInstance &inst, float opacity)
{
  LightPasses lights(inst);
  begin_draw(inst, opacity);
  SphereTest spheres{inst};
  IShaderMeshInstance &meshInst = inst.meshInstance();
  const bool seeThrough = opacity < 1.0f;
  for (int p = 0; p < passCount; p++)
  {
    set_shader_global_int(material_pass_no_vid, p);
    for (int l = 0; l < lights.count; l++)
    {
      lights.select(p, l);
      for (DynSceneNode &node : nodes)
      {
        const TMatrix &tm = inst.getNodeTm(node.nodeId);
        set_node_lighting(inst.getNodeLighting(node.nodeId));
        RElemCache::setWorldTm(tm);
        // At full opacity render() makes this test, so the hook hears of a rejected sphere from
        // one of the two calls and not from both.
        if (seeThrough)
          spheres.test(node, tm);
        for (DynSceneMeshRef<ShaderMeshResource> &m : node.meshes)
          if (!m.hidden && m.resource)
          {
            ShaderMesh &mesh = built(*m.resource);
            if (seeThrough)
              mesh.render();
            if (p < mesh.maxPasses)
              mesh.renderTrans();
          }
        for (DynSceneMeshRef<ShaderMorphMeshResource> &m : node.morphs)
          if (!m.hidden && m.resource)
          {
            ShaderMorphMesh &morph = built(*m.resource);
            if (p == 0 && l == 0)
              morph.update(meshInst);
            if (p < morph.mesh.maxPasses)
            {
              // The opaque part goes first, so that the transparent part of the same mesh blends
              // over it.
              if (seeThrough)
                morph.render();
              morph.renderTrans();
            }
          }
      }
      RElemCache::setWorldTm(TMatrix::IDENT);
      for (DObjectRef<ShaderSkinnedMeshResource> &s : skins)
        if (s && s->getMesh())
        {
          ShaderSkinnedMesh &skin = *s->getMesh();
          if (p == 0 && l == 0)
            skin.updateBones(meshInst);
          set_node_lighting(inst.getLighting());
          if (p < skin.mesh.maxPasses)
          {
            if (seeThrough)
              skin.render();
            skin.renderTrans();
          }
        }
    }
  }
  // Runs after the last mesh, as it closes the light passes and resets the pass number that the
  // loops changed.
  lights.end(passCount);
  spheres.end();
}
