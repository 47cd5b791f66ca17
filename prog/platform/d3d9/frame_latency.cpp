// A ring of fences, one per present.
#include "frame_latency.h"

namespace d3d9gl {

void FrameLatency::presented()
{
  GLsync &oldest = fences_[next_];
  if (oldest) {
    // Finished work is what makes queued results (occlusion counts) available to polling.
    glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1) << 40);
    glDeleteSync(oldest);
    finished_ = fenceFrames_[next_];
  }
  oldest = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  fenceFrames_[next_] = ++presents_;
  next_ = (next_ + 1) % fences_.size();
}

void FrameLatency::clear()
{
  glFinish();
  finished_ = presents_;
  for (GLsync &f : fences_) {
    if (f)
      glDeleteSync(f);
    f = nullptr;
  }
  next_ = 0;
}

}
