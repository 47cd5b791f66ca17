// The tables "scene", "game" and "console" and the classes BBox3, DebugRender and TableScanner as the
// scripts see them: what is registered, typed argument checks, traces through the world's seam, the fog
// colour, path confinement, and the calls that take a null car.
#include "scriptTestVm.h"
#include <debugRender.h>
#include <gamePause.h>
#include <gameScene.h>
#include <gameSettings.h>
#include <fstream>
#include <filesystem>

using testing::HasSubstr;

namespace
{
using Bindings = GameScriptTest;

// Distance along the ray at which ground_ray reports a hit.
float ground_depth = 3.5f;
// Stands in for the world: a downward ray hits at ground_depth wherever it starts, provided that
// its limit, passed in through dist, reaches that far. A limit of 100 becomes 3.5, while a limit
// of 2 is a miss and stays as it is. The normal is tilted, so its y and z can be told apart from
// each other and from a plain up vector.
bool ground_ray(const Point3 &, const Point3 &dir, float &dist, Point3 &normal)
{
  if (dir.y >= 0 || dist < ground_depth)
    return false;
  dist = ground_depth;
  normal = Point3(0, 0.6f, 0.8f);
  return true;
}
} // namespace

TEST_F(Bindings, EveryFunctionOfTheTablesIsThere)
{
  const char *const scene[] = {"load", "startFx", "stopFx", "spawnFx", "initRainSplashes", "initRain", "initFarRain",
    "setSunFlare", "setRainRate", "setFogDensity", "setFogColors", "getCurrentFogColor", "setRoadReflection",
    "setGlobCarWheelFrictMul", "setCloudyLighting", "setFakeLightPos", "createCar", "destroyCar", "traceToGround",
    "traceToTriangle", "trace", "createTraffic", "setTrafficDensity", "setTrafficLights", "lockTrafficCar",
    "removeTrafficAround", "physPushObjects", "filterCameraSmooth", "filterCameraShakePos", "filterCameraShakeDir",
    "filterCameraShakeFov", "clearCameraFilters", "getName"};
  const char *const game[] = {"setShopControlMode", "updateCubeTex", "createReducedTexture",
    "freeTexture", "removeDiffuses", "copyDiffuses", "playSound", "damageCar", "mayResetCar",
    "hashName", "profilesDir", "setPause", "setSlomo", "optimizeResources", "enableShortcuts", "timeToContact", "playersChanged", "localPlayerChanged", "localCarChanged", "getMode", "setMode"};
  // Guards the list above, not the script table: the number has to change together with the names.
  EXPECT_EQ(std::size(scene), 33u);
  for (const char *name : scene)
    EXPECT_EQ(run(std::string("return typeof scene.") + name).ToString(), std::string("function")) << name;
  for (const char *name : game)
    EXPECT_EQ(run(std::string("return typeof game.") + name).ToString(), std::string("function")) << name;
  // These two are looked up by name in the root table; their type is not compared.
  for (const char *name : {"console", "call_gui_lua"})
    EXPECT_TRUE(run(std::string("return \"") + name + "\" in getroottable()").ToBool()) << name;
  for (const char *name : {"BBox3", "DebugRender", "GameMode", "TableScanner", "SoundEvent", "Effect"})
    EXPECT_EQ(run(std::string("return typeof ") + name).ToString(), std::string("class")) << name;
}

TEST_F(Bindings, ArgumentsAreTypeChecked)
{
  EXPECT_EQ(error_of("scene.setFogDensity(\"a\", 1)"), "Incorrect function argument");
  // Two points where five are needed: too few arguments give the same error as a wrong type.
  EXPECT_EQ(error_of("scene.traceToTriangle(Point3(), Point3())"), "Incorrect function argument");
  EXPECT_EQ(error_of("game.hashName(1)"), "Incorrect function argument");
  EXPECT_EQ(error_of("scene.filterCameraShakeFov(1, 2, 3)"), "Incorrect function argument");
  EXPECT_EQ(error_of("scene.setFogDensity(1, 2.5)"), "ok"); // integers pass for floats
  // The method is found on BBox3 but called with a Point3 as its object, which is refused with an
  // error of its own.
  EXPECT_EQ(error_of("BBox3.center.call(Point3())"), "Invalid Instance Type");
  // A wrong type for the point ends in a fatal error, not in a script error that error_of could
  // return, so the fatal text is captured.
  EXPECT_THAT(mvu::fatal_text_of([] { run("scene.trace(1, Point3(), 2)"); }),
    HasSubstr("exception: SquirrelError(_T(\"GetInstance: Invalid argument type\"))"));
}

TEST_F(Bindings, TracesThroughTheWorld)
{
  // No world: nothing is hit.
  EXPECT_EQ(run("local p = Point3(1, 10, 2); local n = scene.traceToGround(p); return n.y * 100 + p.y").ToFloat(), 110.f);
  EXPECT_TRUE(run("return scene.trace(Point3(), Point3(0, -1, 0), 100)").IsNull());
  // From here on the rays meet ground_ray; the expectations above need the hook unset.
  game_script_hooks.traceRay = ground_ray;
  // The script's own point is moved down to the hit: 10 - 3.5 = 6.5.
  EXPECT_FLOAT_EQ(run("local p = Point3(1, 10, 2); scene.traceToGround(p); return p.y").ToFloat(), 6.5f);
  EXPECT_FLOAT_EQ(run("return scene.traceToGround(Point3(1, 10, 2)).z").ToFloat(), 0.8f);
  EXPECT_FLOAT_EQ(run("return scene.trace(Point3(), Point3(0, -1, 0), 100)").ToFloat(), 3.5f);
  EXPECT_TRUE(run("return scene.trace(Point3(), Point3(0, -1, 0), 2)").IsNull()); // shorter than the ground
  // Unlike a wrong point, a wrong type for the length just gives null.
  EXPECT_TRUE(run("return scene.trace(Point3(), Point3(0, -1, 0), \"far\")").IsNull());
  // The direction is zero, so segment_hits_triangle returns false on the length check before any
  // division.
  EXPECT_FALSE(run("return scene.traceToTriangle(Point3(), Point3(), Point3(), Point3(1,0,0), Point3(0,1,0))").ToBool());
  // The segment runs from z = -1 to z = 1 through the triangle in the plane z = 0. That gives det
  // = -1, u = v = 0.2 and t = 1, which lies between 0 and the length 2; the negative determinant
  // shows that a hit from this side counts too.
  EXPECT_TRUE(run("return scene.traceToTriangle(Point3(0.2,0.2,-1), Point3(0,0,2), Point3(), Point3(1,0,0), Point3(0,1,0))").ToBool());
}

TEST_F(Bindings, FogLevelAndPause)
{
  game_scene().fogColor[0] = E3DCOLOR(0xFF8040C0u);
  // Green is the byte 0x40, and 64 / 255 = 0.25098.
  EXPECT_NEAR(run("return scene.getCurrentFogColor().g").ToFloat(), 0.25098f, 1e-5f);
  run("scene.setFogDensity(0.5, 0.25)");
  // The two arguments land in the array in the order in which the script passes them.
  EXPECT_FLOAT_EQ(game_scene().scriptFogDensity[0], 0.5f);
  EXPECT_FLOAT_EQ(game_scene().scriptFogDensity[1], 0.25f);
  // Without a levelName hook the name is an empty string, not null and not an error.
  EXPECT_EQ(run("return scene.getName()").ToString(), std::string(""));
  game_script_hooks.levelName = [] { return "city"; };
  EXPECT_EQ(run("return scene.getName()").ToString(), std::string("city"));
  run("game.setSlomo(2.5)");
  EXPECT_FLOAT_EQ(game_scene().slowMotionTimer, 2.5f);
  game_scene().slowMotionTimer = 0;
  run("game.setPause(true)");
  EXPECT_TRUE(is_game_paused());
  run("game.setPause(false)");
  EXPECT_FALSE(is_game_paused());
}

TEST_F(Bindings, NullCarsAndAbsentManagersAreIgnored)
{
  // Each call has a null, an empty object or a name that nothing here provides; all of them must
  // return without a script error.
  for (const char *call : {"scene.destroyCar(null)", "scene.lockTrafficCar(null, true)", "scene.removeTrafficAround(null, 5)",
         "game.damageCar(null, Point3(), Point3())", "scene.createTraffic(3)", "scene.setTrafficDensity(1, 1)",
         "scene.stopFx(null)", "scene.stopFx(Effect())", "scene.initRain(\"rain\", 1, 2, 3)", "scene.physPushObjects(Point3(), 1, 2)",
         "call_gui_lua(\"f\", 1, \"x\", null)", "game.playSound(\"a/b\", \"c\")", "game.freeTexture(\"nothing\")"})
    EXPECT_EQ(error_of(call), "ok") << call;
  // An effect that cannot be started gives the script null, which stopFx accepts in the list
  // above.
  EXPECT_TRUE(run("return scene.startFx(\"fire\", TMatrix())").IsNull());
  EXPECT_TRUE(run("return game.mayResetCar(null, TMatrix())").ToBool()); // no level: no visibility
  // Creating a car from an unknown resource is fatal, in contrast to the calls above that ignore
  // what is absent.
  EXPECT_THAT(mvu::fatal_text_of([] { run("scene.createCar(\"nothing\", TMatrix())"); }), HasSubstr("Resource class of 'nothing' is not PhysCar"));
  EXPECT_THAT(mvu::fatal_text_of([] { run("scene.setRoadReflection(0.5)"); }),
    HasSubstr("Shader variable 'reflection_scale' not found.")); // no shader dump holds it here
}

TEST_F(Bindings, ConsoleAndBBox3)
{
  EXPECT_FALSE(run("return console.command(\"no_such_command_here\")").ToBool());
  EXPECT_FLOAT_EQ(run("return BBox3(1, 2).center().x").ToFloat(), 0.f);
  // The width of a default box is infinite and negative; isinf accepts either sign, so the sign is
  // checked separately on z.
  EXPECT_TRUE(std::isinf(run("return BBox3().width().y").ToFloat()));
  EXPECT_LT(run("return BBox3().width().z").ToFloat(), 0.f);
}

TEST_F(Bindings, HashNameAndProfiles)
{
  // The hash reaches the script as text: eight hexadecimal digits in capitals.
  EXPECT_EQ(run("return game.hashName(\"PhysCar\")").ToString(), std::string("82BD2851"));
  // Checks the length alone: an empty name still yields eight digits.
  EXPECT_EQ(run("return game.hashName(\"\").len()").ToInteger(), 8);
  EXPECT_EQ(run("return game.profilesDir()").ToString(), std::string("profiles/"));
  // Has to follow the call above, after which the folder must exist on disk.
  EXPECT_TRUE(std::filesystem::is_directory("profiles"));
  EXPECT_EQ(run("return game.profilesDir()").ToString(), std::string("profiles/")); // an existing folder is fine
  // Here a = 3 - 1 = 2, b = 3 - 2 = 1 and c = -1, so the discriminant is 9 and the roots are 0.5
  // and -1; the larger one is the result.
  EXPECT_FLOAT_EQ(run("return game.timeToContact(Point3(1,0,0), Point3(3,0,0), Point3(1,0,0))").ToFloat(), 0.5f);
}

TEST_F(Bindings, DiffuseFilesStayInsideTheGameFolder)
{
  std::filesystem::create_directories("outside");
  // Files 0 and 9 exist and the numbers between are left out, so the test also shows what happens
  // to a gap. The text differs by number, which lets the copy be matched to its source.
  for (int i : {0, 9})
    std::ofstream("outside/car." + std::to_string(i) + ".tga") << "diffuse " << i;
  std::filesystem::create_directories("game");
  // Moves into a subfolder so that "../outside" really exists but can be reached only through
  // "..".
  std::filesystem::current_path("game");
  run("game.removeDiffuses(\"../outside/car\"); game.copyDiffuses(\"../outside/car\", \"copy/car\")");
  // An absolute target; the check after the return to the parent folder shows that nothing was
  // created there.
  run("game.copyDiffuses(\"x\", \"/tmp/kestrovan_escape/car\")");
  EXPECT_EQ(run("return game.createReducedTexture(\"../r.tga\", \"x.tga\", 2, false, true)").ToInteger(), 0);
  // Has to come before the checks below, whose relative paths start from the parent folder.
  std::filesystem::current_path("..");
  // The source survives the refused removal, and no copy folder was made for the refused copy.
  EXPECT_TRUE(std::filesystem::exists("outside/car.0.tga"));
  EXPECT_FALSE(std::filesystem::exists("game/copy"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/kestrovan_escape"));

  // From the parent folder the same files have a path without "..", so now the calls take effect;
  // this shows that the path was the reason for the earlier refusals.
  run("game.copyDiffuses(\"outside/car\", \"profiles/p1/cars/car\")");
  std::ifstream copied("profiles/p1/cars/car.9.tga");
  std::string text((std::istreambuf_iterator<char>(copied)), {});
  EXPECT_EQ(text, "diffuse 9");
  // Source 1 does not exist, and no empty file is made in its place.
  EXPECT_FALSE(std::filesystem::exists("profiles/p1/cars/car.1.tga"));
  run("game.removeDiffuses(\"outside/car\")");
  EXPECT_FALSE(std::filesystem::exists("outside/car.0.tga"));
  EXPECT_FALSE(std::filesystem::exists("outside/car.9.tga"));
}

TEST_F(Bindings, TableScannerFromScripts)
{
  // Both orders leave along f with k = 1. Going 0 then 1 costs (1 + 1) + (1 + 1) = 4, since r is
  // at a right angle to f at both turns. Going 1 then 0 costs (1 + 0) + (1 + 1) = 3, so getBest
  // gives 1 and then 0, packed into one number as 10.
  EXPECT_EQ(run(R"(
    local s = TableScanner(); s.setSize(2);
    local f = Point3(0, 0, 1), r = Point3(1, 0, 0);
    s.set(0, 0, 1, r, r); s.set(0, 1, 1, f, f); s.set(1, 1, 1, f, f); s.set(2, 0, 1, r, r);
    s.scanVariants(f, 1.0);
    return s.getBest(0) * 10 + s.getBest(1);)").ToInteger(), 10);
  // A size of 2 has rows 0 to 2, the start and two targets, so row 3 is the first one outside.
  EXPECT_EQ(error_of("local s = TableScanner(); s.setSize(2); s.set(3, 0, 1, Point3(), Point3())"), "TableScanner cell out of range");
  // Without setSize the scanner has no columns, so even cell 0, 0 is refused.
  EXPECT_EQ(error_of("local s = TableScanner(); s.set(0, 0, 1, Point3(), Point3())"), "TableScanner cell out of range");
  // Scanning and reading an unsized scanner is no error: the scan returns at once and getBest
  // gives 0.
  EXPECT_EQ(error_of("local s = TableScanner(); s.scanVariants(Point3(), 1); s.getBest(0)"), "ok");
  EXPECT_EQ(error_of("TableScanner().setSize(-2)"), "TableScanner size out of range");
  EXPECT_EQ(error_of("TableScanner().setSize(2.5)"), "Incorrect function argument");
}

TEST_F(Bindings, DebugRenderSubclassesDrawWithTheScriptGroup)
{
  // Writes settings that switch on debug rendering and its group "script"; they are loaded before
  // the registry is created.
  std::ofstream("settings.blk") << "debugRender{\n  enabled:b=yes\n  script:b=yes\n}\n";
  load_game_settings();
  create_debug_render_registry();
  run(R"(
    class Marker extends DebugRender {
      function postConstruct() { ::log("post"); }
      function debugRender() { setColor(Color4(1, 0, 0, 1)); drawLine(Point3(), Point3(0, 1, 0)); ::log("drawn"); }
    }
    class Silent extends DebugRender {}
    ::marker <- Marker(); ::silent <- Silent();)");
  // Constructing a Marker runs its postConstruct, while Silent, which defines none, adds nothing
  // to the log.
  EXPECT_EQ(log, "post ");
  DebugRenderRegistry *registry = get_debug_render_registry();
  ASSERT_NE(registry, nullptr);
  DebugRenderRegistry::Group *script = nullptr;
  for (int i = 0; i < registry->groups.size(); i++)
    if (!strcmp(registry->groups[i]->name.str(), "script"))
      script = registry->groups[i];
  ASSERT_NE(script, nullptr);
  // Both objects join the group, including the one without a debugRender method.
  ASSERT_EQ(script->objects.size(), 2);
  // Renders Silent as well: it must do nothing, which the single "drawn" in the log confirms.
  for (int i = 0; i < script->objects.size(); i++)
    script->objects[i]->render();
  EXPECT_EQ(log, "post drawn ");
  run("::marker = null; ::silent = null");
  EXPECT_EQ(script->objects.size(), 2); // the native side keeps its instance until the machine closes
  // Closing the machine removes the native objects from the group, while the registry and the
  // group stay usable for the check that follows.
  shutdown_squirrel_vm();
  EXPECT_EQ(script->objects.size(), 0);
}

TEST_F(Bindings, NativeSidesNeedTheirInstance)
{
  // The constructors are called with a number and with a table as their object, so stack index 1
  // holds no instance and the SqAutoWrapper constructor stops with its fatal error.
  for (const char *call : {"DebugRender.constructor.call(5)", "GameMode.constructor.call({})"})
    EXPECT_THAT(mvu::fatal_text_of([&] { run(call); }), HasSubstr("construct empty object")) << call;
  // A method called on an instance of another bound class.
  EXPECT_EQ(error_of("BBox3.center.call(GameMode())"), "Invalid Instance Type");
}

TEST(ScriptColor, ChannelsFromTheBitsOfVPlusOne)
{
  // Channels are scaled by 256 and truncated, so 0.5 gives 128 = 0x80; -1 is clamped to 0, and 1
  // and 2 to 255. The result is ordered alpha, red, green, blue from the top byte down.
  EXPECT_EQ(script_color_to_e3d(Color4{0.5f, -1.f, 2.f, 1.f}).u, 0xFF8000FFu);
  EXPECT_EQ(script_color_to_e3d(Color4{0.f, 0.999f, 0.25f, 0.f}).u, 0x0000FF40u); // 255.7 truncated, 64
}
