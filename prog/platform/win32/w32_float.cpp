/*
 * Maps the Windows floating-point control and status bits onto the fenv calls. Denormals have no
 * fenv flag here, so their mask and flag are handled directly in MXCSR.
 */
#include <win32/w32_float.h>
#include <fenv.h>
#include <xmmintrin.h>

namespace
{
struct Exception
{
  unsigned windowsMask;
  int fenvFlag;
};
constexpr Exception EXCEPTIONS[] = {{_EM_INEXACT, FE_INEXACT}, {_EM_UNDERFLOW, FE_UNDERFLOW}, {_EM_OVERFLOW, FE_OVERFLOW},
  {_EM_ZERODIVIDE, FE_DIVBYZERO}, {_EM_INVALID, FE_INVALID}};
constexpr unsigned MXCSR_DENORMAL_MASK = 0x100;
constexpr unsigned MXCSR_DENORMAL_FLAG = 0x2;

unsigned control_word()
{
  int enabled = fegetexcept();
  unsigned word = 0;
  // The senses are opposite: a set Windows bit masks an exception, while fegetexcept lists those
  // that trap.
  for (const Exception &e : EXCEPTIONS)
    if (!(enabled & e.fenvFlag))
      word |= e.windowsMask;
  if (_mm_getcsr() & MXCSR_DENORMAL_MASK)
    word |= _EM_DENORMAL;
  return word;
}
} // namespace

unsigned int _controlfp(unsigned int value, unsigned int mask)
{
  // Only bits in mask change: a mask of _EM_INVALID with value 0 makes invalid operations trap and
  // keeps the rest.
  unsigned word = (control_word() & ~mask) | (value & mask);
  int enable = 0, disable = 0;
  for (const Exception &e : EXCEPTIONS)
    (word & e.windowsMask ? disable : enable) |= e.fenvFlag;
  fedisableexcept(disable);
  feenableexcept(enable);
  unsigned csr = _mm_getcsr();
  _mm_setcsr(word & _EM_DENORMAL ? csr | MXCSR_DENORMAL_MASK : csr & ~MXCSR_DENORMAL_MASK);
  return control_word();
}

unsigned int _clearfp()
{
  // The flags are collected before they are cleared, so the caller learns what was raised.
  unsigned raised = 0;
  for (const Exception &e : EXCEPTIONS)
    if (fetestexcept(e.fenvFlag))
      raised |= e.windowsMask;
  if (_mm_getcsr() & MXCSR_DENORMAL_FLAG)
    raised |= _EM_DENORMAL;
  feclearexcept(FE_ALL_EXCEPT);
  _mm_setcsr(_mm_getcsr() & ~MXCSR_DENORMAL_FLAG);
  return raised;
}
