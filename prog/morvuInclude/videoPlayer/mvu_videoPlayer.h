// Video players: Ogg files with a Theora stream decoded in time slices into a ring of four textures
// that the caller draws. No sound here: a movie's sound track is the caller's. Main thread only; all
// decoding happens inside advance, bounded by the caller's budget in microseconds.
#pragma once
#include <3d/mvu_texMgr.h>
#include <stdint.h>

class BaseTexture;

class VideoPlayer
{
public:
  // Starts the clock; the first frame is due delayMs milliseconds from now.
  virtual void start(int delayMs) = 0;
  // resetFrames empties the ring.
  virtual void stop(bool resetFrames) = 0;
  virtual void destroy() = 0;
  // On: the end of the stream rewinds instead of finishing.
  virtual void setAutoRewind(bool on) = 0;
  virtual void rewind() = 0;
  virtual bool isFinished() = 0;
  virtual void advance(int budgetUs) = 0;
  // The frame on screen, or null while the ring is empty (out then untouched).
  virtual BaseTexture *getCurrentFrame(TextureId *out) = 0;
  // Of the picture, not of the texture.
  virtual void getFrameSize(int out[2]) = 0;

protected:
  ~VideoPlayer() = default;
};

// Always a player; one whose file is missing or holds no Theora stream is finished at once.
VideoPlayer *create_ogg_video_player(const char *fileName);
// Shares budgetUs among the started players by their picture areas.
void advance_video_players(int budgetUs);
// The shares advance_video_players hands out for these weights (0: nothing).
void split_video_budget(int budgetUs, const float *weights, int count, int *shares);

// The players' clock in microseconds: the time-stamp counter unless replaced (tests); null restores it.
void set_video_clock(int64_t (*nowUs)());
