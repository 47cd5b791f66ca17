// The Windows stand-in: the floating-point control word as the C run-time's _controlfp and
// _clearfp see it, over the SSE and x87 units. A set mask bit masks that exception.
#pragma once

#define _EM_INEXACT 0x00000001u
#define _EM_UNDERFLOW 0x00000002u
#define _EM_OVERFLOW 0x00000004u
#define _EM_ZERODIVIDE 0x00000008u
#define _EM_INVALID 0x00000010u
#define _EM_DENORMAL 0x00080000u
#define _MCW_EM 0x0008001Fu

// Sets the bits of mask to those of value and returns the new control word.
unsigned int _controlfp(unsigned int value, unsigned int mask);
// Clears the exception flags and returns the ones that were raised.
unsigned int _clearfp();
