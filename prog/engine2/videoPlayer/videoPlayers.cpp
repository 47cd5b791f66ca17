/*
 * Keeps the list of players and the clock they share, and divides one decoding budget among them.
 * advance_video_players weighs each listed player by its frame area, or by 0 when it is finished,
 * splits the microseconds by weight and advances those above 0. The list holds bare pointers, so a
 * player has to be removed before it is destroyed.
 */
#include "videoPlayers_local.h"

#include <osApiWrappers/mvu_timer.h>
#include <videoPlayer/mvu_videoPlayer.h>

#include <algorithm>
#include <vector>

namespace
{
std::vector<VideoPlayer *> video_players;
std::vector<float> weights;
std::vector<int> shares;

int64_t counter_clock_us() { return usec_since(0); }
int64_t (*clock_us)() = counter_clock_us;
} // namespace

void add_video_player(VideoPlayer *player) { video_players.push_back(player); }

void remove_video_player(VideoPlayer *player)
{
  video_players.erase(std::remove(video_players.begin(), video_players.end(), player), video_players.end());
}

int64_t video_clock_us() { return clock_us(); }

void set_video_clock(int64_t (*nowUs)()) { clock_us = nowUs ? nowUs : counter_clock_us; }

void split_video_budget(int budgetUs, const float *w, int count, int *out)
{
  float total = 0;
  for (int i = 0; i < count; i++)
    total += w[i];
  // Weights of 307200 and 76800 split 8000 into 6400 and 1600. Testing the weight first also
  // avoids dividing by a total of 0.
  for (int i = 0; i < count; i++)
    out[i] = w[i] > 0 ? int(float(budgetUs) * w[i] / total) : 0;
}

void advance_video_players(int budgetUs)
{
  if (video_players.empty())
    return;
  const std::vector<VideoPlayer *> &players = video_players;
  weights.resize(players.size());
  shares.resize(players.size());
  for (size_t i = 0; i < players.size(); i++)
  {
    int size[2];
    players[i]->getFrameSize(size);
    weights[i] = players[i]->isFinished() ? 0.f : float(size[0]) * float(size[1]);
  }
  split_video_budget(budgetUs, weights.data(), int(players.size()), shares.data());
  for (size_t i = 0; i < players.size(); i++)
    if (weights[i] > 0)
      players[i]->advance(shares[i]);
}
