/*
 * Feeds uniform-block data to GL from one buffer whose segments are used in turn. bind places each
 * image at the write position and moves to the next segment when the current one has no room;
 * enterSegment then fences the segment being left and waits on the fence of the one being entered.
 * create must run before bind, and destroy after the last use.
 */
#include "uniform_stream.h"

#include <cstring>

namespace d3d9gl {

void UniformStream::create()
{
  GLint align = 0;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
  alignment_ = align > 16 ? align : 16;
  glGenBuffers(1, &buffer_);
  glBindBuffer(GL_UNIFORM_BUFFER, buffer_);
  const GLsizeiptr size = kSegmentSize * kSegments;
  if (epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage")) {
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glBufferStorage(GL_UNIFORM_BUFFER, size, nullptr, flags);
    mapped_ = static_cast<uint8_t *>(glMapBufferRange(GL_UNIFORM_BUFFER, 0, size, flags));
  } else {
    glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_STREAM_DRAW);
  }
  head_ = 0;
  segment_ = 0;
}

void UniformStream::destroy()
{
  for (GLsync &fence : fences_)
    if (fence) {
      glDeleteSync(fence);
      fence = nullptr;
    }
  if (mapped_) {
    glBindBuffer(GL_UNIFORM_BUFFER, buffer_);
    glUnmapBuffer(GL_UNIFORM_BUFFER);
    mapped_ = nullptr;
  }
  glDeleteBuffers(1, &buffer_);
  buffer_ = 0;
}

void UniformStream::enterSegment(int segment)
{
  // The segment being left is done with once the draws issued so far are.
  fences_[segment_] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  segment_ = segment;
  head_ = GLsizeiptr(segment) * kSegmentSize;
  // A null fence means the segment has not been used before. Clearing it after the wait leaves the
  // current segment without a fence, so the store made on leaving it overwrites no live one.
  if (GLsync &fence = fences_[segment]) {
    while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(fence);
    fence = nullptr;
  }
}

void UniformStream::bind(GLuint binding, const void *data, GLsizeiptr size)
{
  if (head_ + size > GLsizeiptr(segment_ + 1) * kSegmentSize)
    enterSegment((segment_ + 1) % kSegments);
  const GLintptr offset = head_;
  // Rounds the next start up to the alignment glBindBufferRange demands: with 256, an image of 100
  // bytes at 0 puts the next one at 256.
  head_ = (head_ + size + alignment_ - 1) / alignment_ * alignment_;
  if (mapped_) {
    std::memcpy(mapped_ + offset, data, size_t(size));
  } else {
    glBindBuffer(GL_UNIFORM_BUFFER, buffer_);
    void *slot = glMapBufferRange(GL_UNIFORM_BUFFER, offset, size,
                                  GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (slot) {
      std::memcpy(slot, data, size_t(size));
      glUnmapBuffer(GL_UNIFORM_BUFFER);
    }
  }
  glBindBufferRange(GL_UNIFORM_BUFFER, binding, buffer_, offset, size);
}

}
