// The script machine of the car tests: the engine's math classes and the car and camera classes,
// started and stopped around every test.
#pragma once
#include "fakeCar.h"
#include <bindSquirrel/mvu_sqBind.h>
#include <carPlayer.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqplus/mvu_sqplus.h>
#include <testing/mvu_testing.h>
#include <string>

class CarScriptTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_math3d();
    init_squirrel_vm();
    register_math_api();
    register_car_player_classes();
  }
  void TearDown() override { shutdown_squirrel_vm(); }

  static SquirrelObject run(const std::string &text)
  {
    return SquirrelVM::RunScript(SquirrelVM::CompileBuffer(text.c_str(), "test"));
  }
  // The error a statement raises, or "ok".
  static std::string error_of(const std::string &statement)
  {
    SquirrelObject r = run("local r = \"ok\"; try { " + statement + " } catch (e) { r = e } return r;");
    return r.GetType() == OT_STRING ? r.ToString() : "(not a string)";
  }
  template <class T>
  static void set_global(const char *name, const T &value)
  {
    SquirrelVM::GetRootTable().SetValue(name, value);
  }
  template <class T>
  static T *native_of(const char *global)
  {
    return static_cast<T *>(SquirrelVM::GetRootTable().GetValue(global).GetInstanceUP(SqPlus::ClassType<T>::tag()));
  }
};
