// Test helpers: fatal errors turned into C++ exceptions carrying the full fatal text, so tests can
// check fatal paths in-process. Death tests remain the way to check the real exit paths.
#pragma once
#include <stdexcept>
#include <string>

namespace mvu
{
class FatalError : public std::runtime_error
{
public:
  FatalError(const std::string &text, int exit_code) : std::runtime_error(text), exitCode(exit_code) {}
  int exitCode; // 1 for fatal_error, -1 for fatal_error_no_callbacks
};

// While it lives, every fatal error throws FatalError instead of ending the process.
class FatalThrowScope
{
public:
  FatalThrowScope();
  ~FatalThrowScope();
  FatalThrowScope(const FatalThrowScope &) = delete;
  FatalThrowScope &operator=(const FatalThrowScope &) = delete;

private:
  void (*previous)(const char *, int);
};

// The text a call's fatal error carries; fails the current test when the call returns normally.
template <class F>
std::string fatal_text_of(F &&call, int *exit_code = nullptr)
{
  FatalThrowScope scope;
  try
  {
    call();
  }
  catch (const FatalError &e)
  {
    if (exit_code)
      *exit_code = e.exitCode;
    return e.what();
  }
  throw std::logic_error("no fatal error was raised");
}
} // namespace mvu
