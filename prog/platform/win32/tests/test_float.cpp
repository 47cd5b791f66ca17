/*
 * Checks that _controlfp and fegetexcept describe the same state from opposite sides: a set mask
 * bit means the exception does not trap. It also checks that _clearfp reports raised flags once.
 */
#include <win32/w32_float.h>
#include <fenv.h>
#include <gtest/gtest.h>

TEST(ControlFp, MaskBitsFollowTheEnabledExceptions)
{
  EXPECT_EQ(_controlfp(_MCW_EM, _MCW_EM), _MCW_EM);
  EXPECT_EQ(fegetexcept(), 0);
  EXPECT_EQ(_controlfp(0x80003, _MCW_EM), 0x80003u);
  EXPECT_EQ(fegetexcept(), FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  // Bits outside the mask stay as they are.
  EXPECT_EQ(_controlfp(_EM_ZERODIVIDE, _EM_ZERODIVIDE), 0x8000Bu);
  EXPECT_EQ(fegetexcept(), FE_INVALID | FE_OVERFLOW);
  EXPECT_EQ(_controlfp(_MCW_EM, _MCW_EM), _MCW_EM);
}

TEST(ClearFp, ReportsAndClearsRaisedFlags)
{
  _controlfp(_MCW_EM, _MCW_EM);
  _clearfp();
  // Volatile keeps the division at run time, where it raises the flag.
  volatile double zero = 0.0;
  volatile double r = 1.0 / zero;
  (void)r;
  EXPECT_TRUE(_clearfp() & _EM_ZERODIVIDE);
  EXPECT_EQ(_clearfp(), 0u);
}
