// The garage's input mode: one static control mode ("kestrovan2_shop_mode") that owns the car's paint
// state and the totem preview, takes its camera from the game mode's camera, paints vinyls and places
// or erases totems under the mouse and tells the Squirrel scripts through their guicb_ callbacks.
// The Lua table `shop` (shop.h) sets it up; game.setShopControlMode makes it current.
#pragma once
#include <guiBase/mvu_controlMode.h>
#include <math/mvu_math3d.h>
#include <string>

class CarPaint;
class DynamicRenderableSceneInstance;
struct lua_State;

class ShopMode final : public IControlMode
{
public:
  ~ShopMode() override;
  const char *getName() override { return "kestrovan2_shop_mode"; }
  void activate() override {}
  void deactivate() override {}
  bool onMouse(int, int, int, int, Event &) override { return false; }
  bool onKey(int, bool, Event &) override { return false; }
  bool onShortcut(int) override { return false; }
  // The painting schedule: a pass every sixth act step.
  void update(float mouse_dx, float mouse_dy) override;
  void act() override { preparePreview(); }
  void beforeGuiRender() override {}
  void getCameraTm(TMatrix &tm) override;
  void setCameraTm(const TMatrix &) override {}
  void hook(void *) override {}
  bool showsCursor() override { return true; }
  bool query() override { return false; }

  void onEditorMouse(const Point2 &cursor, int buttons, int previousButtons);
  void paintAtCursor(const Point2 &cursor);
  DynamicRenderableSceneInstance *pickCar(const Point2 &cursor, Point3 &point, Point3 &normal, bool pickLast);
  void screenRay(const Point2 &cursor, Point3 &origin, Point3 &direction);
  void endCarPaint();
  void setActiveTotem(const char *name);
  void dropPaint();
  void preparePreview();
  void renderPreview();
  void renderPreviewTrans();

  Point2 cursor{0, 0};
  int state = 0;
  CarPaint *paint = nullptr;
  float vinylSize = 0.5f, vinylAngle = 0;
  uint32_t vinylColor = 0xFFFFFFFFu;
  std::string vinylName;
  bool cursorOverCar = false, stroke = false;
  Point3 paintPoint{0, 0, 0}, paintNormal{0, 0, 0};
  bool sprayMode = false, mirrorMode = false, flipMode = false, colorVinylsMode = false, autorepeat = false;
  DynamicRenderableSceneInstance *totemPreview = nullptr;
  float totemFi = 0, totemTeta = 0, totemGamma = 0;
  Point3 totemAnchor{0, 0, 0}, totemNormal{0, 1, 0};
  bool previewVisible = false, totemCentered = false, eraserMode = false;
  std::string totemName;

private:
  bool previewShown();
  void eraseStep(int buttons);
  void placeStep(int buttons, int previousButtons);
};

ShopMode &get_shop_mode();

// The totem's matrix on the surface at anchor with normal n (both in the car's frame), turned by
// fi about the normal, then teta and gamma.
TMatrix totem_matrix(const Point3 &anchor, const Point3 &n, float fi, float teta, float gamma);
// The 0xAARRGGBB colour of four numbers, each truncated toward zero and taken modulo 256.
uint32_t vinyl_color_of(float r, float g, float b, float a);

// game.setShopControlMode and game.createGuiCamera.
void register_garage_script_api();
