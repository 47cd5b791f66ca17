// How far drawing may run ahead of the frames the driver has finished: as Direct3D's own queue, a present
// waits while the frames before it are still being drawn. It also counts the frames, so storage written in
// one frame can be known free of the driver's reads once that frame is finished.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace d3d9gl {

class FrameLatency {
public:
  static constexpr size_t kFramesAhead = 2;

  // After the present's commands: waits for the frame kFramesAhead presents back.
  void presented();
  // With the device's context current, as its swap chain goes (reset, loss, release): all drawn work ends.
  void clear();
  // The frame being drawn: the count of presents so far.
  uint64_t frame() const { return presents_; }
  // Frames before this one are finished by the driver.
  uint64_t finished() const { return finished_; }

private:
  std::array<GLsync, kFramesAhead> fences_ = {};
  std::array<uint64_t, kFramesAhead> fenceFrames_ = {};
  size_t next_ = 0;
  uint64_t presents_ = 0, finished_ = 0;
};

}
