/*
 * Starts the script machine for each test and implements the helpers that run text and write
 * files. SetUp creates the machine before the registrars add their names to it, and error_of goes
 * through run with a try block around the statement.
 */
#include "sqbind_test_vm.h"
#include <osApiWrappers/mvu_basePath.h>
#include <filesystem>
#include <fstream>

void SqBindTest::SetUp()
{
  add_base_path(""); // names as given, under the test's folder
  init_math3d();
  init_squirrel_vm();
  register_math_api();
  register_morvu_debug_api();
  register_datablock_class();
}

SquirrelObject SqBindTest::run(const std::string &text)
{
  return SquirrelVM::RunScript(SquirrelVM::CompileBuffer(text.c_str(), "test"));
}

std::string SqBindTest::error_of(const std::string &statement)
{
  SquirrelObject r = run("local r = \"ok\"; try { " + statement + " } catch (e) { r = e } return r;");
  return r.GetType() == OT_STRING ? r.ToString() : "(not a string)";
}

void SqBindTest::write_file(const std::string &name, const std::string &text)
{
  std::filesystem::path path(name);
  if (path.has_parent_path())
    std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps "\r\n" exactly as the test wrote it.
  std::ofstream(name, std::ios::binary) << text;
}
