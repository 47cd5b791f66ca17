// How far drawing may run ahead of the frames the driver has finished: as Direct3D's own queue, a present
// waits while the frames before it are still being drawn.
#pragma once

#include <epoxy/gl.h>

#include <array>

namespace d3d9gl {

class FrameLatency {
public:
  static constexpr size_t kFramesAhead = 2;

  // After the present's commands: waits for the frame kFramesAhead presents back.
  void presented();
  // With the device's context current, as its swap chain goes (reset, loss, release).
  void clear();

private:
  std::array<GLsync, kFramesAhead> fences_ = {};
  size_t next_ = 0;
};

}
