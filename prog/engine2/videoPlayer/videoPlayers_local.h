// What the players share: the list advance_video_players walks and the clock.
#pragma once
#include <stdint.h>

class VideoPlayer;

// In creation order.
void add_video_player(VideoPlayer *player);
void remove_video_player(VideoPlayer *player);
int64_t video_clock_us();
