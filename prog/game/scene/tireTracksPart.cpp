/*
 * Hands the scene's act, before-draw and draw calls on to the static TireTracks functions while
 * the part is in its slot.
 */
#include "tireTracksPart.h"
#include "gameScene.h"

#include <vehiclePhys/mvu_tireTracks.h>

namespace
{
struct TireTracksPart final : GameScenePart
{
  void act(float dt) override { TireTracks::update(dt); }
  void beforeRender(float, float) override { TireTracks::updateVisibility(); }
  void render() override { TireTracks::render(); }
} tire_tracks_part;
} // namespace

void init_tire_tracks(const char *blk_file)
{
  TireTracks::init(blk_file);
  game_scene().setPart(PART_TIRE_TRACKS, &tire_tracks_part);
}

void release_tire_tracks()
{
  // The slot empties first, so the scene cannot call into released tracks.
  game_scene().setPart(PART_TIRE_TRACKS, nullptr);
  TireTracks::release();
}
