// The Direct3D 9 format numbers the pixel converters know (the public values).
#pragma once
#include <stdint.h>

namespace d3dfmt
{
enum : uint32_t
{
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  A4R4G4B4 = 26,
  R3G3B2 = 27,
  A8R3G3B2 = 29,
  X4R4G4B4 = 30,
  L8 = 50,
  A8L8 = 51,
  A4L4 = 52,
  V8U8 = 60,
  L6V5U5 = 61,
  X8L8V8U8 = 62,
  Q8W8V8U8 = 63,
  V16U16 = 64,
  DXT1 = 0x31545844, // "DXT1"
  DXT5 = 0x35545844, // "DXT5"
};
} // namespace d3dfmt
