// The ring of four frame slots a video player decodes into: the read index is the frame on screen,
// the write index the next slot to fill. Decoding stops with fewer than two slots free, so at most
// three frames wait.
#pragma once
#include <3d/mvu_texMgr.h>
#include <stdint.h>

class BaseTexture;

struct VideoFrameSlot
{
  int64_t stamp; // microseconds since the start
  BaseTexture *tex;
  TextureId id;
};

struct VideoFrameRing
{
  static constexpr int SLOTS = 4;
  VideoFrameSlot slot[SLOTS] = {};
  int readIndex = 0, writeIndex = 0, used = 0;

  int freeSlots() const { return SLOTS - used; }
  VideoFrameSlot &current() { return slot[readIndex]; }
  // The i-th frame after the one on screen.
  VideoFrameSlot &queued(int i) { return slot[(readIndex + i) % SLOTS]; }

  // Moves on to the next frame when there is one and its time has come: each frame is shown from
  // its own time stamp (the first one also during the start delay).
  void moveOn(int64_t elapsedUs)
  {
    if (used > 1 && elapsedUs >= queued(1).stamp)
    {
      readIndex = (readIndex + 1) % SLOTS;
      used--;
    }
  }
  // The write slot now holds a frame.
  void commit()
  {
    writeIndex = (writeIndex + 1) % SLOTS;
    if (writeIndex != readIndex)
      used++;
  }
  // The next frame decoded is the next one shown.
  void clear()
  {
    used = 0;
    readIndex = writeIndex;
  }
};
