// The light set's text front end and its sampler: a data-block text describing the level's lighting
// of dynamic objects becomes the "SH3L" record, and the other writers (the road map's rails and
// pedestrian points) sample the same set the game will, through the engine's own reader.
//
// Text form (colours as stored: before the reader's division by 2 pi for directional lights and
// by 4 pi for lobes):
//   sky:p3=r, g, b            the sky's radiance coefficients 0..8 in order, one per parameter
//                             (missing ones are 0)
//   toneExp:p3; toneScale:p3  the tone curve (default 1, 1, 1 both)
//   dir{ color:p3; dir:p3; rayLength:r; cosAngle:r }   a directional light; dir points to the light
//   omni{ pos:p3; range:r; bodyRadius:r; lobe{ dir:p3; color:p3; range:r } }
//     an omni light and its emission lobes (a lobe lights points on the side its dir points to)
#pragma once
#include "levelLightsWriter.h"

#include <memory>

class DataBlock;
struct LevelLights;

// Throws std::invalid_argument naming what the text gets wrong.
LevelLightsDesc level_lights_from_text(const DataBlock &text);
// Reads the text file; throws std::invalid_argument (also for a file that cannot be read or parsed).
LevelLightsDesc read_text_level_lights(const char *textPath);
// Reads the text file and writes the record; false (with a message on standard error) on failure.
bool write_text_level_lights(const char *textPath, const char *recordPath);

// The set as the game loads it from the record.
std::unique_ptr<LevelLights> load_described_lights(const LevelLightsDesc &desc);
// Its 27 coefficients at p with nothing blocked.
void sample_level_lights(const LevelLights &lights, const Point3 &p, float out[27]);
