/*
 * Turns fatal errors into mvu::FatalError exceptions while a FatalThrowScope lives, then puts the
 * previous handler back.
 */
#include <testing/mvu_testing.h>
#include <debug/mvu_fatal.h>

namespace
{
[[noreturn]] void throw_fatal(const char *message, int exit_code) { throw mvu::FatalError(message, exit_code); }
} // namespace

mvu::FatalThrowScope::FatalThrowScope() : previous(set_fatal_handler(throw_fatal)) {}
mvu::FatalThrowScope::~FatalThrowScope() { set_fatal_handler(previous); }
