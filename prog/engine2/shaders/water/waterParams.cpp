/*
 * Turns the text parameters of the water into numbers ready for use, and computes the direction
 * matrix and scroll offset of a layer from them. Reading comes first: it replaces any size whose
 * reciprocal is not finite, and the two calculations then divide by sizes without checking them
 * again. Angles are degrees in the block and radians from there on. Nothing is kept between calls.
 */
#include <dataBlock/mvu_dataBlock.h>
#include <shaders/mvu_waterRender.h>

#include <cmath>
#include <cstdio>

namespace
{
constexpr float DEG_TO_RAD = 0.017453292f;

const Point2 LAYER_SIZE[4] = {{7, -60}, {-10, 5}, {-5, 7}, {60, 10}};
const Point2 LAYER_SPEED[4] = {{0.09f, -0.8f}, {-0.2f, 0.08f}, {0.08f, -0.08f}, {0.6f, 0.2f}};
const Point2 WAVE_SIZE[4] = {{2, 1}, {1, 2}, {4, 1}, {1, 4}};
const float WAVE_DIR[4] = {0, 20, 40, 60};
const Point2 WAVE_SPEED[4] = {{0.1f, 0}, {0.2f, 0}, {0.3f, 0}, {0.4f, 0}};

// Rejects zero, NaN and values so small that the reciprocal overflows; the sign does not matter.
// Sine and cosine never exceed 1 in magnitude, so a finite reciprocal keeps the matrix entries
// finite too.
bool usable_size(const Point2 &s) { return std::isfinite(1.f / s.x) && std::isfinite(1.f / s.y); }

// Every size is a divisor of the layer's scale and offsets.
Point2 read_size(const DataBlock &b, const char *key, const Point2 &def)
{
  const Point2 s = b.getPoint2(key, def);
  return usable_size(s) ? s : def;
}

// The default is in degrees as well, since the conversion comes after the lookup.
float read_angle(const DataBlock &b, const char *key, float defDegrees)
{
  return b.getReal(key, defDegrees) * DEG_TO_RAD;
}
} // namespace

void read_water_params(const DataBlock *block, WaterParams &p)
{
  // Stands in for a null block, so every lookup below falls back to its default; it must outlive
  // the reference b.
  const DataBlock empty;
  const DataBlock &b = block ? *block : empty;
  char key[32];
  for (int n = 0; n < 4; n++)
  {
    snprintf(key, sizeof(key), "layerSize%d", n + 1);
    p.layerSize[n] = read_size(b, key, LAYER_SIZE[n]);
    snprintf(key, sizeof(key), "layerSpeed%d", n + 1);
    // Speeds are only multiplied, never divided by, so zero is allowed and they need no size
    // check.
    p.layerSpeed[n] = b.getPoint2(key, LAYER_SPEED[n]);
    snprintf(key, sizeof(key), "waveSize%d", n + 1);
    p.waveSize[n] = read_size(b, key, WAVE_SIZE[n]);
    snprintf(key, sizeof(key), "waveDir%d", n + 1);
    p.waveAngle[n] = read_angle(b, key, WAVE_DIR[n]);
    snprintf(key, sizeof(key), "waveSpeed%d", n + 1);
    p.waveSpeed[n] = b.getPoint2(key, WAVE_SPEED[n]);
  }
  p.foamSize = read_size(b, "foamSize", {1, 1});
  p.foamAngle = read_angle(b, "foamDir", 0);
  p.foamSpeed = b.getPoint2("foamSpeed", {0, 0});
  p.foamParallaxScale = b.getReal("foamParallaxScale", 1);
  p.amplitudeSize = read_size(b, "amplitudeSize", {30, 30});
  p.amplitudeAngle = read_angle(b, "amplitudeDir", 0);
  p.amplitudeSpeed = b.getPoint2("amplitudeSpeed", {0.1f, 0.1f});
  p.reflectionBumpScale = b.getPoint2("reflectionBumpScale", {1, 10});
  p.enviBumpScale = b.getReal("enviBumpScale", 0.4f);
  p.foamVisibilityThreshold = b.getReal("foamVisibilityThreshold", 0.5f);
  p.objectToSceenRatio = b.getReal("objectToSceenRatio", 0.05f);
  p.nearRatioOffset = b.getReal("nearRatioOffset", 0);
  p.visibilityRangeMultiplier = b.getReal("visibilityRangeMultiplier", 0.1f);
}

Color4 water_direction_matrix(float angle, const Point2 &size)
{
  const float c = std::cos(angle), s = std::sin(angle);
  return {c / size.x, -s / size.x, -s / size.y, -c / size.y};
}

// Time in ms times speed over size, divided by 1000, counts periods; the fraction is the offset.
// 40000 ms at speed 0.09 and size 7 gives about 0.514.
Point2 water_scroll(double timeMs, const Point2 &speed, const Point2 &size)
{
  // In double, so the fractions stay exact however long the program runs.
  auto frac = [](double x) {
    const float f = float(x - std::floor(x));
    // A fraction just below 1 in double can round to 1 in float; it becomes 0 to keep the result
    // under 1. NaN also fails the comparison and gives 0.
    return f < 1 ? f : 0.f;
  };
  return {frac(timeMs * speed.x / size.x / 1000), frac(timeMs * speed.y / size.y / 1000)};
}
