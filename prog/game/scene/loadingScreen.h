// The loading screen: while a level loads the main thread stays away from the work cycle, so the game
// draws a splash picture, a progress bar and a caption itself as the loading steps finish. The
// progress follows the durations of the same level's previous load, kept in "<level>.stat.bin".
// Also the full-screen movie of the script function playMovie, played outside the work cycle.
#pragma once
#include <stdint.h>
#include <vector>

// path: the level path ("levels/city"); step_estimate: the steps expected while no timings exist.
void begin_loading_screen(const char *path, int step_estimate);
// At most one picture per this many milliseconds of the steps' clock: each waits for its present, and
// a loading step often takes less than that.
constexpr int32_t LOADING_SCREEN_REDRAW_MS = 50;
// One finished step; nothing while no loading screen is active. The screen is drawn again when the
// progress grew by more than a thousandth and the last picture is LOADING_SCREEN_REDRAW_MS old. While
// the screen is up it is also the engine's loading-progress callback, which the loaders call.
void loading_progress();
// Writes this load's timings and ends the screen.
void end_loading_screen();

bool is_loading_screen_active();
// The progress drawn last (-1 before the first drawing of this load).
float loading_screen_drawn_progress();
// How many times the screen was drawn since the start of the process (tests).
int loading_screen_draw_count();

// The timings file's values: count, then count int32 milliseconds. False (and no values) for a file
// whose count is negative or promises more values than it holds.
bool parse_load_timings(const uint8_t *bytes, int length, std::vector<int32_t> &timings);
// The timings file name of a level path: the path without its extension, then ".stat.bin".
void load_timings_file_name(const char *path, char *out, int out_size);

// The clock of the steps in milliseconds (getCurTime unless a test sets its own; null restores it).
void set_loading_screen_clock(int64_t (*now_ms)());

// Plays an Ogg/Theora file over the whole screen with its ".audio.ogg" sound track until it ends or
// Escape or Space is pressed.
void play_movie(const char *file);
