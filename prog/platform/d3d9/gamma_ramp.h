// The display's gamma ramp. Direct3D applies it as the frame leaves for the screen; here Present runs
// the presented image through it once, so what the window shows and what is read back carry it.
#pragma once

#include "include/d3d9types.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace d3d9gl {

class GammaRamp {
public:
  // The ramp's 16-bit entries, taken to the 8-bit colours of the back buffer.
  void set(const D3DGAMMARAMP &ramp);
  // A ramp that changes nothing costs nothing.
  bool changesColours() const { return !identity_; }
  // Runs the colour image bound both for reading and for drawing (width x height) through the ramp; the
  // caller restores whatever OpenGL state it keeps (blending, masks, program, texture units 0 and 1,
  // viewport, vertex array).
  void apply(GLsizei width, GLsizei height);
  void destroy();

private:
  bool build();

  uint8_t table_[3][256] = {};
  bool identity_ = true, tableChanged_ = false;
  GLuint program_ = 0, lookup_ = 0, copy_ = 0, vertexArray_ = 0;
  GLsizei copyWidth_ = 0, copyHeight_ = 0;
};

}
