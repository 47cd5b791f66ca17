// ShopCamera: the orbit, its smooth approach, the drag and the editor's mouse; GuiCamera and
// game.createGuiCamera; the Lua class.
#include "shopCamera.h"
#include "shopMode.h"
#include <carCamera.h>
#include <gameMode.h>
#include <gameScene.h>
#include <gameScripts.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <nameMap/mvu_nameMap.h>
#include <scene/mvu_streamingScene.h>
#include <bindSquirrel/mvu_sqBind.h>
#include <sqplus/mvu_sqplus.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <cmath>

// Steers an orbiting camera from the mouse and from Lua, and serves it to the game. Drags, moveTo
// and changeFov write target values; each time step act moves the current values part of the way,
// and getWorldTm builds the matrix from the current ones. GuiCamera holds no state of its own and
// asks whatever active_camera points to at that moment. The mouse handler also passes the position
// and buttons to the garage mode; last_mouse and last_buttons are shared by all ShopCamera
// objects.
int CLSID_ShopCamera = event_handler_class_name_map().addNameId("CLSID_ShopCamera");

namespace
{
// SNAP is compared with radians for the angles and with degrees for the field of view. A drag of
// 100 pixels turns the camera by 1 radian.
constexpr float TWO_PI = 6.2831855f, SNAP = 0.01f, DRAG_PER_PIXEL = 0.01f;

// Not owned: the constructor fills it when empty, activate replaces it and the destructor clears
// it.
ShopCamera *active_camera = nullptr;
Point2 last_mouse{0, 0};
int last_buttons = 0;

float rad(float degrees) { return degrees * 3.1415927f / 180.0f; }

void limit(float &v, float lo, float hi)
{
  // Written as a negation so that NaN, which fails the comparison, ends at lo too.
  if (!(v >= lo))
    v = lo;
  else if (v > hi)
    v = hi;
}

void limit_psi(ShopCamera &c, float &v)
{
  // Two zero limits mean psi may turn all the way round.
  if (c.psiMin != 0 || c.psiMax != 0)
    limit(v, c.psiMin, c.psiMax);
}

// The motion toward target ends where it is once it is that close.
float approach(float &target, float current, bool wrap)
{
  float d = target - current;
  // With target 3.1 and current -3.1 the plain difference is 6.2; wrapped it is about -0.083, so
  // the camera goes the short way across pi.
  if (wrap)
    d = wrap_angle_difference(d);
  if (std::fabs(d) < SNAP && d != 0)
  {
    // The target gives way, not the current value, so the motion ends without a last small jump.
    target = current;
    d = 0;
  }
  return d;
}

Point3 unit(const Point3 &v)
{
  const float len = v.length();
  return len > 0 ? v * (1.0f / len) : Point3(0, 0, 0);
}

bool any_of(int input, std::initializer_list<int> ids)
{
  for (int id : ids)
    if (same_event_id(input, id))
      return true;
  return false;
}
} // namespace

float wrap_angle_difference(float d)
{
  // remainder of an infinity is NaN, which act would add to the angle and never get rid of.
  if (!std::isfinite(d))
    return 0;
  // Takes off the nearest whole number of turns: 4 becomes about -2.283.
  return std::remainder(d, TWO_PI);
}

bool invert_camera_tm(const TMatrix &tm, TMatrix &out)
{
  const Point3 &x = tm.col[0], &y = tm.col[1], &z = tm.col[2];
  const float det = x * (y % z);
  // A NaN determinant does not equal 0, so it needs the second test.
  if (det == 0 || !std::isfinite(det))
    return false;
  out = inverse(tm);
  return true;
}

ShopCamera::ShopCamera() : GuiNode(0, 0, 5)
{
  if (!active_camera)
    active_camera = this;
}

ShopCamera::~ShopCamera()
{
  // No other living camera takes over: none is active until activate is called or a new one is
  // constructed.
  if (active_camera == this)
    active_camera = nullptr;
}

ShopCamera *get_active_shop_camera() { return active_camera; }

bool ShopCamera::isSubOf(int class_id) { return same_class_id(class_id, CLSID_ShopCamera) || GuiNode::isSubOf(class_id); }

void ShopCamera::getClassId(int &class_id)
{
  event_handler_class_name_map().addRef(CLSID_ShopCamera);
  class_id = CLSID_ShopCamera;
}

void ShopCamera::pushToLua(lua_State *L) { lua_gui_push(L, this, "ShopCamera"); }

void ShopCamera::initControlHandlers()
{
  getEventDelegates(GUI_MOUSE_EVENT).append(this, [](void *o, Event &e, EventHandlerHub *) { return static_cast<ShopCamera *>(o)->onMouseEvent(e); }, 8);
  getEventDelegates(TIMESTEP_EVENT).append(this, [](void *o, Event &e, EventHandlerHub *) { return static_cast<ShopCamera *>(o)->onTimeStep(e); }, 8);
}

int ShopCamera::onTimeStep(Event &event)
{
  act(static_cast<TimeStepEvent &>(event).dt);
  return CONT_HANDLING;
}

// Writes the targets only, so the view changes with the following act steps, or at once if jump
// comes next. The limits in force at this call are the ones applied.
void ShopCamera::moveTo(float psiRad, float tetaRad, float fovDeg)
{
  targetFov = fovDeg, targetPsi = psiRad, targetTeta = tetaRad;
  limit_psi(*this, targetPsi);
  limit(targetTeta, tetaMin, tetaMax);
  limit(targetFov, fovMin, fovMax);
}

// The one place where targetRadius reaches radius; act leaves the radius alone.
void ShopCamera::jump()
{
  psi = targetPsi, teta = targetTeta, fov = targetFov;
  lookTo = targetLookTo;
  radius = targetRadius;
}

// Adds to the target, not to the current value, so quick calls add up: from a target of 40, two
// calls with 5 give 50 however far fov has come.
void ShopCamera::changeFov(float delta)
{
  targetFov += delta;
  limit(targetFov, fovMin, fovMax);
}

void ShopCamera::activate()
{
  active_camera = this;
  // The time is ignored by act, so this is an ordinary step toward the targets.
  act(0);
}

// The look point is not stopped and goes on toward targetLookTo.
void ShopCamera::stop() { targetPsi = psi, targetTeta = teta, targetFov = fov; }

void ShopCamera::act(float)
{
  // Each step covers the share speed of what is left. At 0.06, an angle going from 0 to 1 is at
  // 0.06 after one step and 0.1164 after two.
  const float dPsi = approach(targetPsi, psi, true), dTeta = approach(targetTeta, teta, true), dFov = approach(targetFov, fov, false);
  psi += dPsi * speed;
  teta += dTeta * speed;
  fov += dFov * speed;
  lookTo = lookTo + (targetLookTo - lookTo) * speed;
}

// psi turns round the base's second axis and teta lifts toward it; with both 0 the camera stands
// radius along the first axis. With radius 0 the z and y columns come out zero, so
// invert_camera_tm refuses the matrix.
void ShopCamera::getWorldTm(TMatrix &m) const
{
  const Point3 centre = base.col[3] + lookTo;
  const Point3 pos = centre + base.col[0] * (radius * std::cos(psi) * std::cos(teta)) + base.col[1] * (radius * std::sin(teta)) +
                     base.col[2] * (radius * std::sin(psi) * std::cos(teta));
  const Point3 z = unit(centre - pos);
  // The cross product of world up and z, which keeps the camera level. It is zero when looking
  // straight up or down, hence the fallback below.
  Point3 x = unit(Point3(z.z, 0, -z.x));
  if (x == Point3(0, 0, 0))
    x = Point3(1, 0, 0);
  m.col[0] = x;
  m.col[1] = unit(z % x);
  m.col[2] = z;
  m.col[3] = pos;
}

int ShopCamera::onMouseEvent(Event &event)
{
  auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
  if (!pc)
    return CONT_HANDLING;
  Point2 pos(0, 0);
  pc->getMousePosition(pos);
  const bool inside = hitTester && hitTester->hitTest(*this, pos, true);
  // Read before the capture changes below: a press does not drag yet, while the release that ends
  // the capture still reaches the editor.
  const bool captured = get_mouse_capture() == this;
  // The three key flags are refreshed by mouse events only, so Lua reads them as they were at the
  // last one.
  ctrlDown = pc->isKeyPressed(29) || pc->isKeyPressed(157);
  altDown = pc->isKeyPressed(56) || pc->isKeyPressed(184);
  shiftDown = pc->isKeyPressed(42) || pc->isKeyPressed(54);
  const int input = pc->inputEventId;
  if (inside && any_of(input, {MOUSE_LBDOWN_EVENT, MOUSE_RBDOWN_EVENT, MOUSE_MBDOWN_EVENT}))
    set_mouse_capture(this);
  if (captured && any_of(input, {MOUSE_LBUP_EVENT, MOUSE_RBUP_EVENT, MOUSE_MBUP_EVENT}))
    set_mouse_capture(nullptr);
  const int buttons = int(pc->mouseButtons());
  if (captured && (buttons & 6))
  {
    // Moving 50 pixels right lowers targetPsi by 0.5; moving 20 pixels down raises targetTeta by
    // 0.2.
    const Point2 d = (last_mouse - pos) * DRAG_PER_PIXEL;
    targetPsi += d.x;
    limit_psi(*this, targetPsi);
    targetTeta -= d.y;
    limit(targetTeta, tetaMin, tetaMax);
  }
  if (inside || captured)
  {
    // Must come before last_buttons is overwritten, as the editor finds presses and releases by
    // comparing the two.
    get_shop_mode().onEditorMouse(pos, buttons, last_buttons);
    last_buttons = buttons;
    // The wheel goes on to other handlers although the editor has seen the event.
    if (any_of(input, {MOUSE_WHEEL_DOWN_EVENT, MOUSE_WHEEL_UP_EVENT}))
      return CONT_HANDLING;
  }
  // Kept up to date outside the rectangle too, so a drag starts from a recent position.
  last_mouse = pos;
  return inside || captured ? STOP_HANDLING : CONT_HANDLING;
}

namespace
{
class GuiCamera final : public ICarCamera
{
public:
  void reset() override
  {
    if (active_camera)
      active_camera->stop();
  }
  // Nothing to advance here: the ShopCamera moves in its own onTimeStep.
  void update(IPhysCar *, float) override {}
  bool getViewTm(TMatrix &out) override
  {
    TMatrix world;
    if (!active_camera)
      return false;
    active_camera->getWorldTm(world);
    return invert_camera_tm(world, out);
  }
  bool getITm(TMatrix &out) override
  {
    if (!active_camera)
      return false;
    active_camera->getWorldTm(out);
    return true;
  }
  bool getFov(float &out) override
  {
    if (!active_camera)
      return false;
    out = active_camera->fov;
    return true;
  }
  void lookBack(bool) override {}
};

SQInteger release_gui_camera(SQUserPointer p, SQInteger)
{
  destroy_gui_camera(static_cast<ICarCamera *>(p));
  return 1;
}

SQInteger create_gui_camera(HSQUIRRELVM v)
{
  ICarCamera *cam = new_gui_camera();
  // Until the release hook is set the script does not own the camera, so a failed push must delete
  // it here.
  if (!SqPlus::push_new_instance(v, "ICarCamera"))
  {
    destroy_gui_camera(cam);
    SqPlus::sq_plus_fatal("Push(): could not create INSTANCE (check registration name)");
  }
  sq_setinstanceup(v, -1, cam);
  sq_setreleasehook(v, -1, &release_gui_camera);
  return 1;
}

// ---- Lua

float arg(lua_State *L, int i) { return lua_gui_has_arg(L, i) ? lua_gui_to_float(L, i) : 0.0f; }

// Angles come in degrees, the field of view stays in degrees. A missing third argument reads as 0
// and is raised to fovMin.
int lua_move_to(ShopCamera &c, lua_State *L) { return c.moveTo(rad(arg(L, 1)), rad(arg(L, 2)), arg(L, 3)), 0; }
int lua_jump(ShopCamera &c, lua_State *) { return c.jump(), 0; }
int lua_set_look_to(ShopCamera &c, lua_State *L)
{
  Point3 car(0, 0, 0);
  if (current_game_mode)
    if (IPhysCar *local = GameMode::getLocalCar())
    {
      car = local->getPos();
      // The garage may look where the streaming has not loaded yet.
      if (StreamingScene *streaming = game_scene().streamingScene)
        streaming->loadAround(car, -50);
    }
  // The car's position is taken once, at this call; the look point does not follow the car
  // afterwards.
  c.targetLookTo = car + Point3(arg(L, 1), arg(L, 2), arg(L, 3));
  return 0;
}
int lua_set_radius(ShopCamera &c, lua_State *L) { return c.targetRadius = arg(L, 1), 0; }
// Targets already set are not limited again; new limits count from the next moveTo or drag.
int lua_set_teta_lim(ShopCamera &c, lua_State *L) { return c.tetaMin = rad(arg(L, 1)), c.tetaMax = rad(arg(L, 2)), 0; }
int lua_set_psi_lim(ShopCamera &c, lua_State *L) { return c.psiMin = rad(arg(L, 1)), c.psiMax = rad(arg(L, 2)), 0; }
int lua_set_fov_lim(ShopCamera &c, lua_State *L) { return c.fovMin = arg(L, 1), c.fovMax = arg(L, 2), 0; }
int lua_change_fov(ShopCamera &c, lua_State *L) { return c.changeFov(arg(L, 1)), 0; }
// Not limited: 0 halts the motion and 1 arrives in a single step.
int lua_set_speed(ShopCamera &c, lua_State *L) { return c.speed = arg(L, 1), 0; }
int lua_activate(ShopCamera &c, lua_State *) { return c.activate(), 0; }
template <bool ShopCamera::*Flag>
int lua_state_of(ShopCamera &c, lua_State *L)
{
  lua_pushboolean(L, c.*Flag);
  return 1;
}

template <int (*F)(ShopCamera &, lua_State *)>
int method(void *object, lua_State *L)
{
  return lua_gui_method<ShopCamera, F>(object, L);
}

const LuaGuiMethod shop_camera_methods[] = {{"moveTo", method<lua_move_to>}, {"jump", method<lua_jump>},
  {"setLookTo", method<lua_set_look_to>}, {"setRadius", method<lua_set_radius>}, {"setTetaLim", method<lua_set_teta_lim>},
  {"setPsiLim", method<lua_set_psi_lim>}, {"setFovLim", method<lua_set_fov_lim>}, {"changeFov", method<lua_change_fov>},
  {"setSpeed", method<lua_set_speed>}, {"activate", method<lua_activate>},
  {"getCtrlState", method<lua_state_of<&ShopCamera::ctrlDown>>}, {"getAltState", method<lua_state_of<&ShopCamera::altDown>>},
  {"getShiftState", method<lua_state_of<&ShopCamera::shiftDown>>}, {nullptr, nullptr}};

// The cast fixes which base address the void pointer holds, so it must be read back as
// EventHandlerNode first.
void *new_shop_camera(lua_State *) { return static_cast<EventHandlerNode *>(new ShopCamera); }

const LuaGuiClass shop_camera_class = {"ShopCamera", "GuiNode", new_shop_camera, lua_gui_node_destroy, shop_camera_methods,
  lua_gui_node_index, lua_gui_node_newindex, lua_gui_node_name, nullptr, nullptr};
} // namespace

ICarCamera *new_gui_camera() { return new GuiCamera; }
// Takes only what new_gui_camera made, since the cast is not checked.
void destroy_gui_camera(ICarCamera *camera) { delete static_cast<GuiCamera *>(camera); }

void lua_register_shop_camera(lua_State *L) { lua_register_gui_class(L, shop_camera_class); }

void register_gui_camera_script()
{
  SqPlus::RegisterVarArgs(get_or_create_script_table("game"), &create_gui_camera, "createGuiCamera");
}
