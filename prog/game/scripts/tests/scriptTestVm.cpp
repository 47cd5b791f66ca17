/*
 * Starts a fresh script machine before each test and takes it down afterwards, with the global
 * log() tied to a string that SetUp() empties.
 */
#include "scriptTestVm.h"
#include <cameraFilters.h>
#include <gameMode.h>
#include <math/mvu_math3d.h>
#include <osApiWrappers/mvu_basePath.h>
#include <workCycle/mvu_workCycle.h>

std::string GameScriptTest::log;

namespace
{
void append_log(const char *text)
{
  GameScriptTest::log += text;
  GameScriptTest::log += ' ';
}
} // namespace

void GameScriptTest::SetUp()
{
  add_base_path("");
  init_math3d();
  log.clear();
  init_squirrel_vm();
  register_math_api();
  register_morvu_debug_api();
  register_datablock_class();
  register_game_script_api();
  SqPlus::RegisterGlobal(&append_log, "log");
}

void GameScriptTest::TearDown()
{
  perform_delayed_actions();
  if (GameMode *mode = current_game_mode)
  {
    // The global is cleared before the delete, so code run by the destructor finds no current
    // mode.
    current_game_mode = nullptr;
    delete mode;
  }
  clearCameraFilters();
  shutdown_squirrel_vm();
  game_script_hooks = GameScriptHooks{};
}

SquirrelObject GameScriptTest::run(const std::string &text)
{
  return SquirrelVM::RunScript(SquirrelVM::CompileBuffer(text.c_str(), "test"));
}

std::string GameScriptTest::error_of(const std::string &statement)
{
  // A statement that throws "no" gives "no"; one that runs through leaves r at "ok".
  SquirrelObject r = run("local r = \"ok\"; try { " + statement + " } catch (e) { r = e } return r;");
  return r.GetType() == OT_STRING ? r.ToString() : "(not a string)";
}
