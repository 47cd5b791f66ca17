// The garage: the orbit camera's limits, wrap, snap and jump, its drag, capture and wheel; GuiCamera's
// answers; the Lua table `shop` and its paint-state drops, totems only of models; the editor's
// callbacks in order, the painting schedule of every sixth step, the totem frame.
#include "scriptTestVm.h"
#include <carCamera.h>
#include <carPaint.h>
#include <carPlayer.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiBase/mvu_shortcuts.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gameScene.h>
#include <shop.h>
#include <shopCamera.h>
#include <shopMode.h>
#include <workCycle/mvu_workCycle.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <fstream>
#include <limits>

namespace
{
constexpr float RAD80 = 1.3962634f, RAD30 = 0.5235988f;

class Garage : public GameScriptTest
{
protected:
  static void SetUpTestSuite()
  {
    // Each on its own: another part of the program may have added the first already.
    static const bool paths = add_base_path(""), demo = add_base_path(DEMO_DATA_FOLDER);
    (void)paths, (void)demo;
  }
  void SetUp() override
  {
    GameScriptTest::SetUp();
    register_car_player_classes();
    register_garage_script_api();
    register_shop_gui_module();
    game_lua_class_hooks.shopCamera = lua_register_shop_camera;
    game_lua_class_hooks.shopTable = register_lua_shop_table;
    run("function guicb_totem_center(name) { log(\"center:\" + name); return name == \"round\" }\n"
        "function guicb_start_vinyl_paint(name, size, angle, color, tm) { log(\"start\"); return true }\n"
        "function guicb_vinyl_paint_flags(spray, mirror, flip) { log(\"flags\") }\n"
        "function guicb_vinyl_paint(point, normal) { log(\"paint\") }\n"
        "function guicb_end_vinyl_paint() { log(\"end\") }\n"
        "function guicb_totem_add(name, tm) { log(\"add\") }\n"
        "function guicb_totem_erase(tm) { log(\"erase\") }\n");
    ShopMode &m = get_shop_mode();
    m.endCarPaint();
    m.stroke = m.autorepeat = m.cursorOverCar = false;
    m.vinylColor = 0xFFFFFFFFu;
  }
  void TearDown() override
  {
    get_shop_mode().endCarPaint();
    shop_gui_scene().closeLuaState();
    game_lua_class_hooks = GameLuaClassHooks{};
    GameScriptTest::TearDown();
  }
  // Runs the Lua code in the game GUI scene's state.
  static void lua(const std::string &code)
  {
    std::ofstream("garage_case.lua") << code;
    run("game.startGuiScript(\"garage_case.lua\")");
    perform_delayed_actions();
  }
};

class Mouse final : public InputDeviceState
{
public:
  unsigned getButtonWord() const override { return buttons; }
  bool isButtonDown(int) const override { return false; }
  bool getPosition(Point2 &p) const override { return p = pos, true; }
  unsigned buttons = 0;
  Point2 pos{0, 0};
};

class Keys final : public InputDeviceState
{
public:
  unsigned getButtonWord() const override { return 0; }
  bool isButtonDown(int code) const override { return code == down; }
  int down = -1;
};

// A camera node over the square 0..100 with the standard hit tester, its handlers on.
struct CameraNode
{
  CameraNode()
  {
    cam.rect.left = cam.rect.top = 0;
    cam.rect.width = cam.rect.height = 100;
    cam.setHittester(new GuiHittester);
    cam.initControlHandlers();
  }
  int send(int input, float x, float y, unsigned buttons)
  {
    mouse.pos = Point2(x, y), mouse.buttons = buttons;
    StdPcInputEvent e(GUI_MOUSE_EVENT, input, 0, 0, &mouse, &keys, false);
    return cam.onMouseEvent(e);
  }
  ShopCamera cam;
  Mouse mouse;
  Keys keys;
};
} // namespace

TEST_F(Garage, MoveToLimitsTheTargets)
{
  ShopCamera c;
  const struct
  {
    float psi, teta, fov, psiMin, psiMax, wantPsi, wantTeta, wantFov;
  } cases[] = {
    {0, 90, 45, 0, 0, 0, RAD80, 45},            // teta above 80 degrees
    {0, -10, 100, 0, 0, 0, 0, 80},              // teta below 0, fov above 80
    {0, 0, 0, 0, 0, 0, 0, 10},                  // no arguments: fov at its least
    {720, 0, 45, 0, 0, 12.566371f, 0, 45},      // (0, 0): no azimuth limit
    {90, 0, 45, -RAD30, RAD30, RAD30, 0, 45},   // limited to 30 degrees
    {-90, 0, 45, -RAD30, RAD30, -RAD30, 0, 45},
  };
  for (const auto &k : cases)
  {
    c.psiMin = k.psiMin, c.psiMax = k.psiMax;
    c.moveTo(k.psi * 3.1415927f / 180, k.teta * 3.1415927f / 180, k.fov);
    EXPECT_FLOAT_EQ(c.targetPsi, k.wantPsi) << k.psi;
    EXPECT_FLOAT_EQ(c.targetTeta, k.wantTeta) << k.teta;
    EXPECT_FLOAT_EQ(c.targetFov, k.wantFov) << k.fov;
  }
}

TEST_F(Garage, TheCameraTurnsTheShortWayAndSnapsShortOfItsTarget)
{
  ShopCamera c;
  c.psi = 3.0f, c.targetPsi = -3.0f;
  c.act(0.01f);
  EXPECT_NEAR(c.psi, 3.0f + 0.2831853f * 0.06f, 1e-5f); // through pi, not back through 0
  c.teta = 0.5f, c.targetTeta = 0.505f;
  c.fov = 40, c.targetFov = 40.005f;
  c.act(0);
  EXPECT_FLOAT_EQ(c.targetTeta, 0.5f);
  EXPECT_FLOAT_EQ(c.teta, 0.5f);
  EXPECT_FLOAT_EQ(c.targetFov, 40);
  // A non-finite or huge target ends the wrap at once.
  EXPECT_EQ(wrap_angle_difference(std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(wrap_angle_difference(std::nanf("")), 0);
  EXPECT_LE(std::fabs(wrap_angle_difference(1e30f)), 3.1415927f);
  c.targetRadius = 7;
  c.act(0);
  EXPECT_EQ(c.radius, 0); // only jump applies the radius
  c.targetPsi = 1, c.targetLookTo = Point3(1, 2, 3);
  c.jump();
  EXPECT_EQ(c.radius, 7);
  EXPECT_EQ(c.psi, 1);
  EXPECT_EQ(c.lookTo, Point3(1, 2, 3));
  c.targetPsi = 2;
  c.stop();
  EXPECT_EQ(c.targetPsi, 1);
}

TEST_F(Garage, GuiCameraAnswersFromTheActiveCamera)
{
  ICarCamera *gui = new_gui_camera();
  TMatrix out = TMatrix::ZERO, view = TMatrix::ZERO;
  float fov = -1;
  EXPECT_EQ(get_active_shop_camera(), nullptr);
  EXPECT_FALSE(gui->getITm(out));
  EXPECT_FALSE(gui->getViewTm(out));
  EXPECT_FALSE(gui->getFov(fov));
  EXPECT_EQ(fov, -1);
  EXPECT_EQ(out.col[3], Point3(0, 0, 0));
  {
    ShopCamera first, second;
    EXPECT_EQ(get_active_shop_camera(), &first); // the first one made
    // A new camera sits on its centre: no direction to look along, no view.
    EXPECT_FALSE(gui->getViewTm(view));
    second.targetRadius = 5, second.targetPsi = 0.3f, second.targetTeta = 0.4f, second.targetFov = 55;
    second.targetLookTo = Point3(1, 0, 2);
    second.jump();
    second.activate(); // a step that has nowhere to go
    ASSERT_TRUE(gui->getITm(out));
    ASSERT_TRUE(gui->getViewTm(view));
    const TMatrix id = view * out;
    for (int i = 0; i < 4; i++)
      for (int k = 0; k < 3; k++)
        EXPECT_NEAR(id.col[i][k], TMatrix::IDENT.col[i][k], 1e-5f);
    EXPECT_NEAR((out.col[3] - Point3(1, 0, 2)).length(), 5, 1e-4f);
    EXPECT_NEAR(out.col[2] * (Point3(1, 0, 2) - out.col[3]), 5, 1e-4f); // looking at the centre
    EXPECT_NEAR(out.col[0].y, 0, 1e-6f);                                // level
    ASSERT_TRUE(gui->getFov(fov));
    EXPECT_EQ(fov, 55);
  }
  EXPECT_EQ(get_active_shop_camera(), nullptr);
  EXPECT_FALSE(gui->getITm(out));
  destroy_gui_camera(gui);
}

TEST_F(Garage, DragsTurnTheCameraOnlyAfterAPressInside)
{
  CameraNode n;
  n.send(MOUSE_MOVE_EVENT, 150, 50, 0);
  n.send(MOUSE_RBDOWN_EVENT, 150, 50, 2); // outside: no capture
  EXPECT_EQ(n.send(MOUSE_MOVE_EVENT, 140, 50, 2), CONT_HANDLING);
  EXPECT_EQ(n.cam.targetPsi, 0);
  n.send(MOUSE_RBUP_EVENT, 140, 50, 0);
  n.send(MOUSE_MOVE_EVENT, 50, 50, 0);
  EXPECT_EQ(n.send(MOUSE_RBDOWN_EVENT, 50, 50, 2), STOP_HANDLING);
  EXPECT_EQ(get_mouse_capture(), &n.cam);
  EXPECT_EQ(get_shop_mode().state, 2); // painting waits while the camera turns
  n.send(MOUSE_MOVE_EVENT, 60, 60, 2);
  EXPECT_FLOAT_EQ(n.cam.targetPsi, -0.1f); // right lowers psi
  EXPECT_FLOAT_EQ(n.cam.targetTeta, 0.1f); // down raises teta
  EXPECT_EQ(n.send(MOUSE_MOVE_EVENT, 160, 60, 2), STOP_HANDLING); // captured: outside still drags
  EXPECT_FLOAT_EQ(n.cam.targetPsi, -1.1f);
  n.send(MOUSE_RBUP_EVENT, 160, 60, 0);
  EXPECT_EQ(get_mouse_capture(), nullptr);
  // The wheel goes to the editor and then on to other handlers.
  n.keys.down = 29;
  EXPECT_EQ(n.send(MOUSE_WHEEL_UP_EVENT, 30, 30, 0), CONT_HANDLING);
  EXPECT_EQ(get_shop_mode().cursor.x, 30);
  EXPECT_TRUE(n.cam.ctrlDown);
  EXPECT_FALSE(n.cam.shiftDown);
}

TEST_F(Garage, TheShopTableSetsTheModeAndDropsThePaintState)
{
  ShopMode &m = get_shop_mode();
  m.paint = new CarPaint;
  lua("shop.setEraserMode(true) shop.setTotemFi(90)");
  EXPECT_NE(m.paint, nullptr); // these keep it
  EXPECT_TRUE(m.eraserMode);
  EXPECT_FLOAT_EQ(m.totemFi, 1.5707964f);
  lua("shop.setVinylColor(256, -1, 0, 0) shop.setVinylAngle(180) shop.setActiveVinyl('stripes')");
  EXPECT_EQ(m.paint, nullptr);
  EXPECT_EQ(m.vinylColor, 0x0000FF00u);
  EXPECT_FLOAT_EQ(m.vinylAngle, 3.1415927f);
  EXPECT_EQ(m.vinylName, "stripes");
  lua("shop.setVinylColor(255, 128, 0, 255) shop.setActiveVinyl(nil) shop.allowScriptReload(true)");
  EXPECT_EQ(m.vinylColor, 0xFFFF8000u);
  EXPECT_EQ(m.vinylName, "");
  EXPECT_TRUE(shop_gui_scene().watching);
  shop_gui_scene().watching = false;
  for (const char *code : {"shop.setVinylSize(2)", "shop.setColorVinylsMode(1)", "shop.setSprayVinylsMode(1)",
         "shop.setMirrorVinylsMode(1)", "shop.setFlipVinylsMode(1)", "shop.setAutorepeat(1)"})
  {
    m.paint = new CarPaint;
    lua(code);
    EXPECT_EQ(m.paint, nullptr) << code;
  }
  // An unknown totem: no preview, the name kept, the script still asked.
  log.clear();
  lua("shop.setActiveTotem('no_such_totem') shop.setActiveTotem(nil)");
  EXPECT_EQ(log, "center:no_such_totem center: ");
  EXPECT_EQ(m.totemPreview, nullptr);
  EXPECT_EQ(m.totemName, "");
  EXPECT_FALSE(m.totemCentered);
  // A resource of another class under the name is not taken as a model (nor fetched: no factory
  // serves its class here, which would be fatal); the name is kept and the script asked.
  GrpWriter pack;
  pack.addData(0x7E570001u, "sign_data", {1, 2, 3, 4});
  pack.addResource("totem_not_a_model", 0x7E570001u, "sign_data");
  mkdir("res", 0755);
  ASSERT_TRUE(pack.save("res/garage_totems.grp"));
  scan_game_resource_packs("res/", false);
  ASSERT_EQ(get_game_resource_class_id_by_name("totem_not_a_model"), 0x7E570001u);
  log.clear();
  lua("shop.setActiveTotem('totem_not_a_model')");
  EXPECT_EQ(log, "center:totem_not_a_model ");
  EXPECT_EQ(m.totemPreview, nullptr);
  EXPECT_EQ(m.totemName, "totem_not_a_model");
  std::remove("res/garage_totems.grp");
}

TEST_F(Garage, StrokesEndWithTheirCallbacksInOrder)
{
  ShopMode &m = get_shop_mode();
  // A press off the car starts nothing.
  m.onEditorMouse(Point2(5, 5), 1, 0);
  EXPECT_EQ(log, "");
  // The left release ends a stroke and keeps the paint state.
  m.stroke = true;
  m.paint = new CarPaint;
  m.onEditorMouse(Point2(5, 5), 0, 1);
  EXPECT_EQ(log, "end ");
  EXPECT_FALSE(m.stroke);
  EXPECT_NE(m.paint, nullptr);
  // The right button ends it too, and drops the paint state.
  log.clear();
  m.stroke = true;
  m.previewVisible = true;
  m.onEditorMouse(Point2(7, 8), 2, 0);
  EXPECT_EQ(log, "end ");
  EXPECT_EQ(m.paint, nullptr);
  EXPECT_EQ(m.state, 2);
  EXPECT_FALSE(m.previewVisible);
  EXPECT_EQ(m.cursor.x, 7);
  // endCarPaint calls nothing, even during a stroke.
  log.clear();
  m.stroke = true;
  m.paint = new CarPaint;
  m.vinylName = "v";
  m.endCarPaint();
  EXPECT_EQ(log, "");
  EXPECT_EQ(m.paint, nullptr);
  EXPECT_EQ(m.vinylName, "");
  EXPECT_FALSE(m.stroke);
}

// With autorepeat a stroke reports a dab at every pass, every sixth act step, while the mouse moves,
// and for a colour that is not fully opaque also while it stands still.
TEST_F(Garage, PaintPassesRunEverySixthStep)
{
  ShopMode &m = get_shop_mode();
  m.vinylName = "v";
  m.stroke = m.autorepeat = true;
  auto dabs = [&](int steps, bool moving) {
    log.clear();
    for (int i = 0; i < steps; i++)
    {
      if (moving)
        m.cursor.x += 1;
      m.update(0, 0);
    }
    return int(std::count(log.begin(), log.end(), ' '));
  };
  dabs(6, true); // whatever the timer held
  EXPECT_EQ(dabs(18, true), 3);
  m.paint = new CarPaint;
  EXPECT_EQ(dabs(18, false), 0); // opaque: nothing more while still
  m.vinylColor = 0xFEFFFFFFu;
  EXPECT_EQ(dabs(18, false), 3);
  m.state = 2;
  EXPECT_EQ(dabs(18, true), 0);
  m.state = 0;
  m.autorepeat = false;
  EXPECT_EQ(dabs(18, true), 0);
  // Every step hands the active camera's field of view to the game, once it has one.
  ShopCamera cam;
  camera_fov = 70;
  m.update(0, 0);
  EXPECT_EQ(camera_fov, 70);
  cam.fov = 35;
  m.update(0, 0);
  EXPECT_EQ(camera_fov, 35);
}

TEST_F(Garage, TotemFrameOnTheSurface)
{
  const TMatrix t = totem_matrix(Point3(0.2f, 1, 0), Point3(0, 0, 1), 0, 0, 0);
  EXPECT_EQ(t.col[0], Point3(1, 0, 0));
  EXPECT_EQ(t.col[1], Point3(0, -1, 0));
  EXPECT_EQ(t.col[2], Point3(0, 0, 1));
  EXPECT_EQ(t.col[3], Point3(0.2f, 1, 0));
  // |n.x| above 0.7: the auxiliary axis becomes z, so y runs along n x z.
  const Point3 n = Point3(0.71f, 0.7040596f, 0);
  const TMatrix s = totem_matrix(Point3(0, 0, 0), n, 0, 0, 0);
  const Point3 c = (n % Point3(0, 0, 1)).normalized();
  EXPECT_NEAR((s.col[1] - c).length(), 0, 1e-6f);
  // fi turns about the normal.
  const TMatrix r = totem_matrix(Point3(0, 0, 0), Point3(0, 0, 1), 1.5707964f, 0, 0);
  EXPECT_NEAR(r.col[2].z, 1, 1e-6f);
  EXPECT_NEAR(std::fabs(r.col[0].y), 1, 1e-6f);
}
