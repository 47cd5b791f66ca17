// Small vertex records and quads for the tests.
#pragma once

#include "d3d9.h"

#include <array>

struct ScreenVertex { // D3DFVF_XYZRHW | D3DFVF_DIFFUSE
  float x, y, z, rhw;
  D3DCOLOR color;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct ScreenTexVertex { // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kScreenTexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ColorVertex { // D3DFVF_XYZ | D3DFVF_DIFFUSE
  float x, y, z;
  D3DCOLOR color;
};
constexpr DWORD kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct TexVertex { // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kTexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Two clockwise triangles (Direct3D's front faces) covering a screen rectangle, as a triangle strip order
// for a list: top-left, top-right, bottom-left, bottom-left, top-right, bottom-right.
inline std::array<ScreenVertex, 6> screen_quad(float x0, float y0, float x1, float y1, D3DCOLOR c, float z = 0.5f)
{
  return {{{x0, y0, z, 1, c}, {x1, y0, z, 1, c}, {x0, y1, z, 1, c},
           {x0, y1, z, 1, c}, {x1, y0, z, 1, c}, {x1, y1, z, 1, c}}};
}

inline std::array<ScreenTexVertex, 6> screen_tex_quad(float x0, float y0, float x1, float y1, float u0 = 0,
                                                      float v0 = 0, float u1 = 1, float v1 = 1)
{
  D3DCOLOR c = 0xFFFFFFFF;
  return {{{x0, y0, 0.5f, 1, c, u0, v0}, {x1, y0, 0.5f, 1, c, u1, v0}, {x0, y1, 0.5f, 1, c, u0, v1},
           {x0, y1, 0.5f, 1, c, u0, v1}, {x1, y0, 0.5f, 1, c, u1, v0}, {x1, y1, 0.5f, 1, c, u1, v1}}};
}

// A clip-space rectangle (x right, y up), clockwise on screen.
inline std::array<ColorVertex, 6> clip_quad(float x0, float y0, float x1, float y1, D3DCOLOR c, float z = 0.5f)
{
  return {{{x0, y1, z, c}, {x1, y1, z, c}, {x0, y0, z, c}, {x0, y0, z, c}, {x1, y1, z, c}, {x1, y0, z, c}}};
}

inline D3DMATRIX identity_matrix()
{
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}
