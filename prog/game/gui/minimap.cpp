// The minimap visual: its target, its per-frame redraw and its drawing in the GUI.
#include "minimap.h"
#include <gameMode.h>
#include <gameScripts.h>
#include <carPlayer.h>
#include <roadMap.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <3d/mvu_baseTexture.h>
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <shaders/mvu_dynShaderBuf.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shStcode.h>
#include <shaders/mvu_shaderMesh.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// Keeps a road map texture for each live minimap and shows it in the GUI. Drawing and refreshing
// take turns: render shows the texture and asks for a redraw, and the next beforeRenderAll runs
// update, which remakes the target if the size changed and then redraws. A redraw draws the roads,
// then lets the game mode call back into transform, setTextureColor and renderRect for its
// markers. The bounds those calls gather steer a preview's zoom and pan for the following redraw.
// All minimaps share one vertex buffer.
constexpr int max_verts = 8192, max_faces = 4096;
constexpr uint32_t target_flags = 0x30F6;

std::vector<GuiMinimapVisual *> &minimaps()
{
  static std::vector<GuiMinimapVisual *> list;
  return list;
}
// Made by the first minimap and freed with the last; a function-local static does not depend on
// the order in which other files' globals are built.
std::unique_ptr<DynamicShadersBuffer> &shared_buffer()
{
  static std::unique_ptr<DynamicShadersBuffer> buffer;
  return buffer;
}

// Gives up one reference and clears the pointer, so a second call on the same field does nothing.
template <class T>
void release_ref(T *&p)
{
  if (p)
    p->delRef();
  p = nullptr;
}
} // namespace

int live_minimap_count() { return int(minimaps().size()); }
bool minimap_buffer_exists() { return shared_buffer() != nullptr; }

GuiMinimapVisual::GuiMinimapVisual() : GuiClassVisual(CLSID_GuiVisual, "MinimapVisual")
{
  for (int f = 0; f < DISC_FACES; f++)
  {
    discIndices[3 * f] = 0;
    discIndices[3 * f + 1] = f + 1;
    // The last face closes the fan on the first rim vertex: face 0 is (0, 1, 2), face 30 is (0,
    // 31, 1).
    discIndices[3 * f + 2] = f + 1 < DISC_FACES ? f + 2 : 1;
  }
  minimaps().push_back(this);
  initShader("gui_blend");
  if (!shared_buffer())
  {
    // Needs the element from initShader. The capacity is the same pair of limits drawRoads cuts
    // its batches to, so change them together.
    shared_buffer() = std::make_unique<DynamicShadersBuffer>(channels, 3, max_verts, max_faces);
    shared_buffer()->setCurrentShader(element);
  }
}

GuiMinimapVisual::~GuiMinimapVisual()
{
  delete previewMode;
  dropTarget();
  std::vector<GuiMinimapVisual *> &list = minimaps();
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end())
    list.erase(it);
  // The buffer goes before this minimap's element is released, because setCurrentShader may have
  // left it pointing there.
  if (list.empty())
    shared_buffer().reset();
  release_ref(element);
  release_ref(material);
  gui_picture_ref_release(picture);
}

void GuiMinimapVisual::initShader(const char *className)
{
  MaterialData data;
  data.setClassName(className);
  ShaderMaterial *m = new_shader_material(data);
  if (!m)
    MVU_FATAL("MinimapVisual - shader '%s' not found!", className);
  // The new reference is taken before the old one is released, so an object returned twice would
  // survive the swap.
  m->addRef();
  release_ref(material);
  material = m;
  if (!material->checkChannels(channels, 3))
    MVU_FATAL("MinimapVisual - invalid channels for shader '%s'!", material->getShaderClassName());
  ShaderElement *e = material->makeElem();
  e->addRef();
  release_ref(element);
  element = e;
}

void GuiMinimapVisual::dropTarget()
{
  // The id is evicted before the texture behind it is destroyed. Both fields are then reset, so a
  // repeated call is harmless.
  if (targetId != BAD_TEXTUREID)
    texmgr_evict(targetId);
  targetId = BAD_TEXTUREID;
  if (target)
    target->destroy();
  target = nullptr;
}

void GuiMinimapVisual::recreateTarget()
{
  dropTarget();
  const int w = int(2 * rect.width), h = int(2 * rect.height);
  // A visual of no area has no target rather than a driver error.
  if (w <= 0 || h <= 0)
    return;
  target = Driver3d::create_tex(nullptr, w, h, target_flags, 1, "minimap");
  if (!target)
    MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
  char name[48];
  // The object's address keeps the names of several live minimaps apart in the texture manager.
  snprintf(name, sizeof(name), "minimap%p", static_cast<void *>(this));
  targetId = texmgr_add_texture(name, target);
  redrawPending = true;
}

void GuiMinimapVisual::update()
{
  const Point2 s(2 * rect.width, 2 * rect.height);
  // A visual of 150 by 100 gets a target of 300 by 200. recreateTarget sets redrawPending, so a
  // resized map is filled in this same call.
  if (s.x != targetSize.x || s.y != targetSize.y)
    recreateTarget();
  targetSize = s;
  if (!redrawPending)
    return;
  redrawPending = false;
  // With no target the request is dropped; the next render makes a new one.
  if (targetId == BAD_TEXTUREID)
    return;
  redraw();
}

bool GuiMinimapVisual::chooseCamera(MinimapCamera &cam)
{
  cam.lookAngle = lookAngle;
  cam.cameraDistance = cameraDistance;
  cam.zoom = fit.zoom;
  cam.pan = fit.pan;
  if (previewMode)
  {
    // A preview looks at the world origin with +x upwards; only the fit's pan and zoom bring the
    // track into view.
    cam.at = Point3(0, 0, 0);
    cam.heading = Point2(1, 0);
    return true;
  }
  BaseCarPlayer *player = current_game_mode ? current_game_mode->getCamViewPlayer() : nullptr;
  IPhysCar *car = player ? player->getCar() : nullptr;
  if (!car)
    return false;
  cam.at = car->getPos();
  cam.heading = minimap_heading(car->getDirection());
  return true;
}

void GuiMinimapVisual::drawRoads()
{
  const RoadMap *roads = road_map();
  if (!roads || roads->meshVertices.empty() || !shared_buffer())
    return;
  // Each minimap has its own element, so the shared buffer must be switched to this one before
  // faces are added.
  shared_buffer()->setCurrentShader(element);
  const auto batches = minimap_mesh_batches(int(roads->meshVertices.size()), roads->meshIndices.data(),
    int(roads->meshIndices.size() / 3), max_verts, max_faces);
  std::vector<RoadMeshVertex> verts;
  for (const MinimapMeshBatch &b : batches)
  {
    verts.clear();
    for (int v : b.vertexOrigin)
      verts.push_back(roads->meshVertices[size_t(v)]);
    shared_buffer()->addFaces(verts.data(), int(verts.size()), b.indices.data(), int(b.indices.size() / 3));
  }
  // Whatever is still buffered must be drawn now, while this redraw's target and camera are set.
  shared_buffer()->flush();
}

void GuiMinimapVisual::redraw()
{
  RenderTarget saved;
  // The target, viewport, perspective, view matrix and fog changed below belong to the caller's
  // frame; each is saved here and put back at the end, so a new early return would leak them.
  Driver3d::get_render_target(saved);
  Driver3d::beginscene();
  Driver3d::set_render_target(0, target, 0, true);
  // Cleared even when chooseCamera finds nothing to follow, so the map goes blank instead of
  // keeping an old picture.
  Driver3d::clearview(3, E3DCOLOR(0u), 1.f, 0);
  const int savedFog = shader_default_fog_mode;
  shader_default_fog_mode = 0;
  Driver3d::set_fog_mode(0);
  int vx, vy, vw, vh;
  float vminz, vmaxz, wk, hk, zn, zf;
  Driver3d::getview(vx, vy, vw, vh, vminz, vmaxz);
  Driver3d::getpersp(wk, hk, zn, zf);
  Matrix44 savedView;
  Driver3d::gettm(Driver3d::TM_VIEW, &savedView);

  MinimapCamera cam;
  if (chooseCamera(cam))
  {
    const Matrix44 view = minimap_view_matrix(cam);
    Driver3d::settm(Driver3d::TM_VIEW, &view);
    // Half the field of view in radians: fov 90 gives tan 45 degrees, so k is 1.
    const float k = 1.f / std::tan(fov * 3.1415927f / 360.f);
    Driver3d::setpersp(k, k, zNear, zFar);
    shadermesh_reset_state();
    Driver3d::set_fog_mode(0);
    drawRoads();
    shadermesh_end_render();
    Matrix44 proj;
    Driver3d::gettm(Driver3d::TM_PROJ, &proj);
    projection.map = view * proj;
    // The visual's size is half the target's, which makes it the distance from the target's centre
    // to its edges.
    projection.width = rect.width, projection.height = rect.height;
    projection.resetBounds();
    // setPreviewRace can bring us here while a GUI frame is open. Markers are then skipped rather
    // than nesting a second frame, the bounds stay empty and the fit is left unchanged.
    const bool framed = StdGuiRender::is_render_started();
    if (!framed)
    {
      StdGuiRender::start_render(int(2 * rect.width), int(2 * rect.height));
      if (GameMode *mode = previewMode ? previewMode : current_game_mode)
        mode->renderMinimap(this);
      StdGuiRender::end_render();
    }
    // The corrected fit takes effect at the next redraw, so a preview settles over several frames.
    // Following a car clears it.
    if (previewMode)
      minimap_fit_preview(fit, projection, centringRate, zoomRate);
    else
      fit = {};
  }
  Driver3d::endscene();
  Driver3d::restore_render_target(saved);
  Driver3d::setview(vx, vy, vw, vh, vminz, vmaxz);
  Driver3d::setpersp(wk, hk, zn, zf);
  Driver3d::settm(Driver3d::TM_VIEW, &savedView);
  shader_default_fog_mode = savedFog;
}

void GuiMinimapVisual::setTextureColor(const char *texture, const Color4 &color)
{
  if (texture && *texture)
  {
    // The picture is kept for renderRect, which takes its corner coordinates, and for the size
    // getters.
    gui_picture_ref_set(texture, picture);
    StdGuiRender::set_texture(picture.texture);
  }
  else
    StdGuiRender::set_texture(BAD_TEXTUREID);
  StdGuiRender::set_color(script_color_to_e3d(color));
}

void GuiMinimapVisual::renderRect(const Point3 &p0, const Point3 &p1, const Point3 &p2, const Point3 &p3)
{
  const Point3 *c[4] = {&p0, &p1, &p2, &p3};
  // One corner outside the depth range drops the whole quad. Written as a negation, the test also
  // rejects NaN.
  for (const Point3 *p : c)
    if (!(p->z > zNear && p->z < zFar))
      return;
  if (!StdGuiRender::is_render_started())
    return;
  // transform measures from the centre, drawing from the top left: at width 100, x from -100 to
  // 100 becomes 0 to 200.
  auto at = [&](const Point3 &p) { return Point2(p.x + rect.width, p.y + rect.height); };
  const Point2 *tc = picture.corners;
  StdGuiRender::render_quad(at(p0), at(p1), at(p2), at(p3), tc[0], tc[1], tc[2], tc[3]);
}

float GuiMinimapVisual::getPictureWidth() { return gui_picture_ref_size(picture)->x; }
float GuiMinimapVisual::getPictureHeight() { return gui_picture_ref_size(picture)->y; }

void GuiMinimapVisual::setPreviewRace(const char *name)
{
  // The minimap owns its preview mode, so the old one is deleted even when the new name is empty
  // or cannot be created.
  delete previewMode;
  previewMode = nullptr;
  if (!name || !*name)
    return;
  if ((previewMode = create_game_mode_object(name)))
  {
    previewMode->makeMinimapRoute();
    redrawPending = true;
    update();
  }
}

void GuiMinimapVisual::beforeRenderAll()
{
  std::vector<GuiMinimapVisual *> &list = minimaps();
  // Indexing rereads the size on each pass, so a minimap added during an update does not
  // invalidate the loop.
  for (size_t i = 0; i < list.size(); i++)
    list[i]->update();
}

// Clears the pointer without deleting, so a minimap will not delete this mode a second time.
void GuiMinimapVisual::forgetGameMode(GameMode *mode)
{
  for (GuiMinimapVisual *m : minimaps())
    if (m->previewMode == mode)
      m->previewMode = nullptr;
}

void GuiMinimapVisual::buildDisc()
{
  const float hw = rect.width / 2, hh = rect.height / 2, cx = rect.left + hw, cy = rect.top + hh;
  const E3DCOLOR white(0xFFFFFFFFu);
  disc[0] = {cx, cy, white, 0.5f, 0.5f};
  for (int i = 1; i < DISC_VERTICES; i++)
  {
    // Starts at the top, as y runs down, and takes 31 equal steps. Vertex 1 is (cx, cy - hh) with
    // texture coordinates (0.5, 0). The 31 must match DISC_FACES.
    const float a = -1.5707964f + float(i - 1) * 6.2831855f / 31.f, c = std::cos(a), s = std::sin(a);
    disc[i] = {cx + hw * c, cy + hh * s, white, 0.5f + 0.5f * c, 0.5f + 0.5f * s};
  }
}

void GuiMinimapVisual::render(Event &event)
{
  // Only a minimap that is being drawn asks for a redraw, so a hidden one stops costing a scene
  // pass.
  redrawPending = true;
  if (targetId != BAD_TEXTUREID)
  {
    StdGuiRender::set_texture(targetId);
    StdGuiRender::set_color(0xFFFFFFFFu);
    if (!circuitShape)
      StdGuiRender::render_rect_tc(rect.left, rect.top, rect.left + rect.width, rect.top + rect.height, Point2(0, 0),
        Point2(1, 1));
    else
    {
      buildDisc();
      StdGuiRender::render_faces(disc, DISC_VERTICES, discIndices, DISC_FACES);
    }
  }
  GuiVisual::render(event);
}

namespace
{
// Every setter reads the call's last argument; a call without one changes nothing.
template <float GuiMinimapVisual::*Field>
int set_number(GuiMinimapVisual &m, lua_State *L)
{
  if (lua_gettop(L) >= 1)
    m.*Field = lua_gui_to_float(L, lua_gettop(L));
  return 0;
}
int set_circuit(GuiMinimapVisual &m, lua_State *L)
{
  if (lua_gettop(L) >= 1)
    m.circuitShape = lua_toboolean(L, lua_gettop(L));
  return 0;
}
int set_preview(GuiMinimapVisual &m, lua_State *L)
{
  // A missing or non-string argument passes null, which ends the preview. lua_isstring also
  // accepts numbers.
  m.setPreviewRace(lua_gettop(L) >= 1 && lua_isstring(L, lua_gettop(L)) ? lua_tostring(L, lua_gettop(L)) : nullptr);
  return 0;
}

const LuaGuiMethod minimap_methods[] = {
  {"setLookAngle", lua_gui_method<GuiMinimapVisual, set_number<&GuiMinimapVisual::lookAngle>>},
  {"setFov", lua_gui_method<GuiMinimapVisual, set_number<&GuiMinimapVisual::fov>>},
  {"setZNear", lua_gui_method<GuiMinimapVisual, set_number<&GuiMinimapVisual::zNear>>},
  {"setZFar", lua_gui_method<GuiMinimapVisual, set_number<&GuiMinimapVisual::zFar>>},
  {"setCircuitShape", lua_gui_method<GuiMinimapVisual, set_circuit>},
  {"setCameraDistance", lua_gui_method<GuiMinimapVisual, set_number<&GuiMinimapVisual::cameraDistance>>},
  {"setPreviewRace", lua_gui_method<GuiMinimapVisual, set_preview>}, {nullptr, nullptr}};

// The class has two bases, so the cast fixes which address the void pointer holds: the one the
// shared lua_gui_visual functions work on.
void *new_minimap(lua_State *) { return static_cast<GuiVisual *>(new GuiMinimapVisual); }

const LuaGuiClass minimap_class = {"MinimapVisual", "GuiVisual", new_minimap, lua_gui_visual_destroy, minimap_methods,
  lua_gui_visual_index, lua_gui_visual_newindex, lua_gui_visual_name, nullptr, nullptr};
} // namespace

void lua_register_minimap_visual(lua_State *L) { lua_register_gui_class(L, minimap_class); }
