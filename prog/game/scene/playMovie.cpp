// playMovie: a video over the whole screen, played outside the work cycle.
#include "loadingScreen.h"
#include <3d/mvu_drv3d.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <guiBase/mvu_userInput.h>
#include <guiLua/mvu_eventSys.h>
#include <sound/mvu_fmodSound.h>
#include <videoPlayer/mvu_videoPlayer.h>
#include <workCycle/mvu_workCycle.h>
#include <string.h>
#include <string>

namespace
{
// Blocks the caller while a video plays: its own loop fetches and draws frames, advances the
// player and pumps window messages until the video finishes or Escape or Space is held. Around the
// loop it saves and restores the render target and starts and stops the sound stream, if there is
// one. Held keys are waited out before and after, so the press that skips one movie does not act
// on whatever comes next.
constexpr int KEY_ESCAPE = 1, KEY_SPACE = 0x39;

bool skip_key_held()
{
  InputStateSource *kbd = get_gui_keyboard_state();
  // No keyboard counts as no key held, so the waits end at once and the movie runs to its end.
  if (!kbd)
    return false;
  const InputState &s = kbd->getState();
  return s.isButtonDown(KEY_ESCAPE) || s.isButtonDown(KEY_SPACE);
}

void wait_skip_keys_released()
{
  while (skip_key_held())
    process_window_messages();
}

std::string sound_track_of(const char *file)
{
  std::string name = file;
  // A dot belongs to the extension only after the last slash: "a/intro.ogv" becomes
  // "a/intro.audio.ogg", but "a.b/intro" keeps its dot and becomes "a.b/intro.audio.ogg".
  const size_t slash = name.find_last_of("/\\"), dot = name.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    name.resize(dot);
  return name + ".audio.ogg";
}

void draw_frame(TextureId frame, float top, float bottom)
{
  if (!Driver3d::beginscene())
    return;
  Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER | Driver3d::CLEAR_STENCIL, E3DCOLOR(0xFF000000u), 1, 0);
  StdGuiRender::start_render(0, 0);
  const BBox2 vp = *StdGuiRender::get_viewport();
  StdGuiRender::set_color(0xFFFFFFFFu);
  StdGuiRender::set_texture(frame);
  StdGuiRender::render_rect_tc(0, vp.lim[0].y + top, vp.lim[1].x, vp.lim[0].y + bottom, Point2(0, 0), Point2(1, 1));
  StdGuiRender::set_texture(BAD_TEXTUREID);
  StdGuiRender::flush_cache();
  StdGuiRender::end_render();
  Driver3d::endscene();
  Driver3d::update_screen(true);
}
} // namespace

void play_movie(const char *file)
{
  wait_skip_keys_released();
  VideoPlayer *player = create_ogg_video_player(file);
  player->setAutoRewind(false);
  SimpleStream *sound = simple_sound_api->createStream(sound_track_of(file).c_str(), false);
  int size[2] = {0, 0};
  player->getFrameSize(size);
  // The picture's height as a share of the screen's, taking the screen as 4:3: 640x480 gives 1,
  // while 640x360 gives 0.75 and leaves black bars of an eighth of the height above and below. A
  // width of 0 gives the full height.
  const float aspect = size[0] ? float(size[1]) / float(size[0]) * 1.3333334f : 1.f;
  // This pair is opened only to read the viewport; nothing is drawn in it.
  StdGuiRender::start_render(0, 0);
  const BBox2 vp = *StdGuiRender::get_viewport();
  StdGuiRender::end_render();
  const float h = vp.lim[1].y - vp.lim[0].y, top = (1 - aspect) * h * 0.5f, bottom = top + h * aspect;

  RenderTarget saved;
  Driver3d::get_render_target(saved);
  Driver3d::set_backbuf_render_target();
  if (Driver3d::beginscene())
  {
    Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER | Driver3d::CLEAR_STENCIL, E3DCOLOR(0xFF000000u), 1, 0);
    Driver3d::endscene();
  }
  Driver3d::update_screen(true);
  process_window_messages();
  player->start(10);
  if (sound)
    simple_sound_api->playStream(sound, -1, 1.f);
  for (bool stop = false; !stop && !player->isFinished();)
  {
    TextureId frame = BAD_TEXTUREID;
    // A pass without a current frame draws nothing and goes on to advance the player.
    if (player->getCurrentFrame(&frame))
      draw_frame(frame, top, bottom);
    player->advance(10000);
    stop = skip_key_held();
    process_window_messages();
  }
  Driver3d::restore_render_target(saved);
  if (sound)
  {
    simple_sound_api->stopStream(sound);
    simple_sound_api->releaseStream(sound);
  }
  player->destroy();
  wait_skip_keys_released();
  // The reader owns each event it takes and deletes it. Emptying the queue keeps keys pressed
  // during the movie from reaching the GUI afterwards.
  while (Event *e = read_user_input_event())
    delete e;
  reset_work_cycle_timer();
}
