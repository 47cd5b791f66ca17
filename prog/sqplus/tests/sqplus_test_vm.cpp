#include "sqplus_test_vm.h"
#include <debug/mvu_fatal.h>
#include <stdio.h>
#include <unistd.h>

std::string SqPlusTest::error_of(const std::string &statement)
{
  std::string text = "local r = \"ok\"; try { " + statement + " } catch (e) { r = e } return r;";
  return run(text.c_str()).ToString();
}

void print_fatal_and_exit(const char *message, int exit_code)
{
  fprintf(stderr, "%s\n", message);
  fflush(stderr);
  _exit(exit_code);
}
