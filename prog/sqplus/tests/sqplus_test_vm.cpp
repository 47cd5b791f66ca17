/*
 * Runs a script statement inside a try block and returns its error.
 */
#include "sqplus_test_vm.h"

std::string SqPlusTest::error_of(const std::string &statement)
{
  std::string text = "local r = \"ok\"; try { " + statement + " } catch (e) { r = e } return r;";
  return run(text.c_str()).ToString();
}
