// The garage's orbit camera: a GUI node whose rectangle steers a camera circling the car (dragged
// with the right or middle button, moved smoothly by the garage scripts) and hands the mouse to the
// garage editor; GuiCamera is the game camera that answers from the active one. No drawing here.
#pragma once
#include <guiLua/mvu_guiNode.h>
#include <math/mvu_math3d.h>

class ICarCamera;
struct lua_State;

extern int CLSID_ShopCamera;

class ShopCamera final : public GuiNode
{
public:
  // The first one made while none is active becomes active.
  ShopCamera();
  ~ShopCamera() override;
  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "ShopCamera"; }
  void pushToLua(lua_State *L) override;
  void initControlHandlers() override;

  // Angles in radians; the targets are limited as the Lua moveTo limits them.
  void moveTo(float psiRad, float tetaRad, float fovDeg);
  void jump();
  void changeFov(float delta);
  void activate();
  // The angles and field of view stop where they are.
  void stop();
  // One step toward the targets (dt is not used: a fixed share of the way per step).
  void act(float dt);
  void getWorldTm(TMatrix &out) const;
  int onMouseEvent(Event &event);
  // A step of the GUI's time: act with the event's dt; the event goes on to other handlers.
  int onTimeStep(Event &event);

  float psi = 0, teta = 0, fov = 0;
  TMatrix base = TMatrix::IDENT;
  float targetPsi = 0, targetTeta = 0, targetFov = 0;
  float tetaMin = 0, tetaMax = 1.3962634f, psiMin = 0, psiMax = 0, fovMin = 10, fovMax = 80;
  Point3 lookTo{0, 0, 0}, targetLookTo{0, 0, 0};
  float radius = 0, targetRadius = 0, speed = 0.06f;
  bool ctrlDown = false, altDown = false, shiftDown = false;
};

ShopCamera *get_active_shop_camera();

// The difference brought into [-pi, pi]; a non-finite one is no motion.
float wrap_angle_difference(float d);
// The inverse of an orthonormal-or-not camera matrix; false (out untouched) for a zero determinant.
bool invert_camera_tm(const TMatrix &tm, TMatrix &out);

// The game camera of the garage: every answer from the active ShopCamera.
ICarCamera *new_gui_camera();
void destroy_gui_camera(ICarCamera *camera);

// The Lua class under GuiNode.
void lua_register_shop_camera(lua_State *L);
// game.createGuiCamera for the Squirrel scripts.
void register_gui_camera_script();
