// The player's timeline on a clock the test moves: frame durations and time stamps, the queue of at
// most three frames, dropping and skipping late frames, rewinding, a clip shorter than the queue,
// timelines past 2^31 microseconds, and the shared decoding budget.
#include "videoTestUtil.h"

#include <algorithm>
#include <numeric>

namespace
{
class VideoTiming : public VideoTest
{
protected:
  // Steps the clock, advancing the player each step; the frames shown, repeats folded.
  std::vector<int> play(VideoPlayer *p, int64_t forUs, int64_t stepUs)
  {
    std::vector<int> seen;
    for (int64_t t = 0; t < forUs && !p->isFinished(); t += stepUs)
    {
      fake_now_us += stepUs;
      p->advance(8000);
      const int f = shown_frame(p);
      if (seen.empty() || seen.back() != f)
        seen.push_back(f);
    }
    return seen;
  }
  // With every frame due, what getCurrentFrame shows call after call (no decoding in between).
  std::vector<int> walk(VideoPlayer *p, int calls)
  {
    fake_now_us += 10000000000LL;
    std::vector<int> seen;
    for (int i = 0; i < calls; i++)
      seen.push_back(shown_frame(p));
    return seen;
  }
};
} // namespace

TEST_F(VideoTiming, FramesAreStampedFromTheDelayOneDurationApartAndEachIsShownFromItsStamp)
{
  const struct
  {
    const char *name;
    int64_t durationUs;
  } cases[] = {{"clip32x16", 40000}, {"clip40x30", 33366}}; // 25/1 and 30000/1001 frames a second
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    VideoPlayer *p = open(c.name);
    const int64_t base = fake_now_us;
    p->start(100);
    const int64_t d = c.durationUs;
    const struct
    {
      int64_t at;
      int frame;
    } steps[] = {{0, 0}, {100000, 0}, {100000 + d - 1, 0}, {100000 + d, 1}, {100000 + 2 * d - 1, 1}, {100000 + 2 * d, 2}};
    for (const auto &s : steps)
    {
      fake_now_us = base + s.at;
      EXPECT_EQ(shown_frame(p), s.frame) << "at " << s.at;
    }
    close(p);
  }
}

TEST_F(VideoTiming, WithADelayUnderHalfAFrameTheFirstFrameIsShownUntilTheSecondIsDue)
{
  for (int delayMs : {0, 10, 19})
  {
    SCOPED_TRACE(delayMs);
    VideoPlayer *p = open("clip32x16"); // 40 ms a frame
    const int64_t base = fake_now_us;
    p->start(delayMs);
    p->advance(8000);
    const struct
    {
      int64_t at;
      int frame;
    } steps[] = {{0, 0}, {delayMs * 1000 + 39999, 0}, {delayMs * 1000 + 40000, 1}};
    for (const auto &s : steps)
    {
      fake_now_us = base + s.at;
      EXPECT_EQ(shown_frame(p), s.frame) << "at " << s.at;
    }
    close(p);
  }
}

TEST_F(VideoTiming, AtMostThreeFramesWaitAndAFreedSlotIsFilledByTheNextAdvance)
{
  VideoPlayer *full = open("clip32x16");
  VideoPlayer *freed = open("clip32x16");
  const int64_t base = fake_now_us;
  full->start(1000);
  freed->start(1000);
  for (int i = 0; i < 5; i++)
    full->advance(8000);
  fake_now_us = base + 1040000; // the second frame's time has come: the first one's slot is free
  freed->advance(8000);
  EXPECT_EQ(walk(full, 4), (std::vector<int>{1, 2, 2, 2}));
  EXPECT_EQ(walk(freed, 3), (std::vector<int>{2, 3, 3}));
}

TEST_F(VideoTiming, FramesFourMillisecondsLateAreDroppedAndFromFortyLateSkippedUndecoded)
{
  // After start (0) frames 0-2 wait, stamped 0, 40 and 80 ms; frame 3 comes stamped 160 ms.
  const struct
  {
    int64_t nowMs;
    int next;
  } cases[] = {{163, 3}, {164, 4}, {199, 4}, {200, 5}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.nowMs);
    VideoPlayer *p = open("clip32x16");
    const int64_t base = fake_now_us;
    p->start(0);
    fake_now_us = base + c.nowMs * 1000;
    p->advance(8000);
    EXPECT_EQ(walk(p, 3), (std::vector<int>{2, c.next, c.next}));
    close(p);
  }
}

TEST_F(VideoTiming, WithoutAutoRewindThePlayerFinishesAfterTheLastFrameAndWithItLoops)
{
  VideoPlayer *once = open("clip32x16");
  once->start(0);
  std::vector<int> seen = play(once, 3000000, 10000);
  EXPECT_TRUE(once->isFinished()) << "once the last frame is taken from the file";
  for (int f : walk(once, 3))
    if (f != seen.back())
      seen.push_back(f);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "the waiting frames still show";

  VideoPlayer *loop = open("clip32x16");
  loop->setAutoRewind(true);
  loop->start(0);
  seen = play(loop, 3000000, 10000);
  EXPECT_FALSE(loop->isFinished());
  const int restarts = int(std::count(seen.begin(), seen.end(), 0));
  EXPECT_GE(restarts, 5) << "3 s of a 0.4 s clip";
}

TEST_F(VideoTiming, TimelinesRunPast2To31AndPast2To32Microseconds)
{
  // 100 s a frame: frames 22 to 24 are due after 2^31 microseconds.
  VideoPlayer *p = open("slow16x16");
  p->start(0);
  std::vector<int> seen = play(p, 2700000000LL, 20000000);
  EXPECT_TRUE(p->isFinished());
  for (int f : walk(p, 3))
    if (f != seen.back())
      seen.push_back(f);
  std::vector<int> all(25);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(seen, all);

  // A loop of 2500 s shows its frames in the third hour as in the first.
  VideoPlayer *loop = open("slow16x16");
  loop->setAutoRewind(true);
  loop->start(0);
  play(loop, 8000000000LL, 20000000);
  ASSERT_FALSE(loop->isFinished());
  seen = play(loop, 2500000000LL, 20000000);
  EXPECT_GE(seen.size(), 20u) << "a frame every 100 s";
}

TEST_F(VideoTiming, StopWithResetShowsNewlyDecodedFramesAfterTheNextStart)
{
  VideoPlayer *reset = open("clip32x16");
  VideoPlayer *kept = open("clip32x16");
  for (VideoPlayer *p : {reset, kept})
  {
    p->start(1000);
    EXPECT_EQ(shown_frame(p), 0);
  }
  reset->stop(true);
  kept->stop(false);
  EXPECT_TRUE(reset->isFinished());
  EXPECT_EQ(reset->getCurrentFrame(nullptr), nullptr);
  reset->start(1000);
  kept->start(1000);
  EXPECT_EQ(shown_frame(reset), 3);
  EXPECT_EQ(shown_frame(kept), 0);
}

TEST_F(VideoTiming, TheSharedBudgetGoesToStartedPlayersByPictureArea)
{
  const struct
  {
    std::vector<float> weights;
    std::vector<int> shares;
  } cases[] = {{{640 * 480, 320 * 240}, {6400, 1600}}, {{0, 320 * 240}, {0, 8000}}, {{0, 0}, {0, 0}}};
  for (const auto &c : cases)
  {
    std::vector<int> shares(c.weights.size(), -1);
    split_video_budget(8000, c.weights.data(), int(c.weights.size()), shares.data());
    EXPECT_EQ(shares, c.shares);
  }

  VideoPlayer *started = open("clip32x16");
  VideoPlayer *idle = open("clip40x30");
  VideoPlayer *gone = open("clip32x16");
  close(gone);
  const int64_t base = fake_now_us;
  started->start(1000);
  fake_now_us = base + 1040000;
  advance_video_players(8000);
  EXPECT_EQ(walk(started, 3), (std::vector<int>{2, 3, 3}));
  EXPECT_EQ(idle->getCurrentFrame(nullptr), nullptr);
}

TEST_F(VideoTiming, AClipOfTwoFramesShowsBothBeforeItFinishesAndLoopsWithoutStaleFrames)
{
  TheoraClip clip;
  clip.frames = 2; // both decoded, and the end of the file read, while start fills the queue
  ASSERT_TRUE(write_theora_clip("two_frames.ogg", clip));
  VideoPlayer *once = open("two_frames");
  once->start(0);
  const struct
  {
    int64_t at;
    int frame;
    bool finished;
  } steps[] = {{0, 0, false}, {39999, 0, false}, {40000, 1, false}, {79999, 1, false}, {80000, 1, true}};
  const int64_t base = fake_now_us;
  for (const auto &s : steps)
  {
    fake_now_us = base + s.at;
    once->advance(8000);
    EXPECT_EQ(shown_frame(once, 2), s.frame) << s.at;
    EXPECT_EQ(once->isFinished(), s.finished) << s.at;
  }

  // The header packets met again after a rewind are no frames: the two frames take turns, ten
  // turns in 400 ms (three stale copies of the last frame after each rewind would leave four).
  VideoPlayer *loop = open("two_frames");
  loop->setAutoRewind(true);
  loop->start(0);
  const std::vector<int> seen = play(loop, 400000, 10000);
  EXPECT_GE(seen.size(), 10u) << ::testing::PrintToString(seen);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), -1), 0);
}
