// Uniform-block images streamed through one ring buffer: every changed block takes the next slot and is
// bound there as a range, so an upload never waits for, nor reallocates under, draws that still read an
// earlier image. Fences keep a slot from being written again before those draws are done.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

namespace d3d9gl {

class UniformStream {
public:
  // Needs the device's context current.
  void create();
  void destroy();
  // Copies the image into the next slot and binds that range to the binding point.
  void bind(GLuint binding, const void *data, GLsizeiptr size);

private:
  static constexpr GLsizeiptr kSegmentSize = 1 << 20;
  static constexpr int kSegments = 4;

  void enterSegment(int segment);

  GLuint buffer_ = 0;
  uint8_t *mapped_ = nullptr; // persistent mapping where the driver offers one; else each write maps its slot
  GLsizeiptr alignment_ = 256;
  GLsizeiptr head_ = 0;
  int segment_ = 0;
  GLsync fences_[kSegments] = {};
};

}
