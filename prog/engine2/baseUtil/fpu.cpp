#include <debug/mvu_exception.h>
#include <win32/w32_float.h>

namespace
{
bool exceptions_on = false;
// Invalid operation, divide by zero and overflow unmasked; denormal, underflow and inexact masked.
constexpr unsigned TRAPPING = 0x80003;
}

void set_fpu_exceptions(bool on)
{
  exceptions_on = on;
  reset_fpu();
}

void reset_fpu()
{
  _clearfp();
  _controlfp(exceptions_on ? TRAPPING : _MCW_EM, _MCW_EM);
}
