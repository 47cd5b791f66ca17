// Sparks that fly off scraping and exploding cars: ballistic heads that leave short fading ribbons,
// kept in view space and drawn camera-facing with an additive shader, set up from the block
// "sparkTrails" of "config/fx.blk". Free functions over module state; the level start-up module owns it.
#pragma once
#include <math/mvu_math3d.h>
#include <vector>

struct SparkTrail
{
  struct Point
  {
    Point3 pos; // view space; entry 0 of a trail of count 1 holds the world birth position
    float alpha;
  };
  Point3 pos, vel;
  float life; // seconds the head still flies
  float radius;
  E3DCOLOR color;
  Point points[8];
  int32_t count; // 0 free, 1 just spawned, 2..8 points
  float sincePush;
};

namespace SparkTrails
{
inline constexpr int MAX_POINTS = 8;

// Reads the settings of "config/fx.blk" (init does it first).
void readConfig();
void init();
void release();

// Takes a slot (the last freed one first, else a new one) and starts a trail there at pos.
void addTrail(const Point3 &pos, const Point3 &vel, float life, float radius, E3DCOLOR color);
// strength 1..5; carry: the caller's fraction of a spark left over between calls.
void spawnCarSlide(const Point3 &pos, const Point3 &normal, float strength, const Point3 &carVel, float &carry);
void spawnCarExplosion(const Point3 &pos, const Point3 &carVel);
void act(float dt);
void beforeRender(float dt);
void render();

// For tests and statistics.
const std::vector<SparkTrail> &trails();
int free_slot_count();
float fade_time();
float min_time_step();
} // namespace SparkTrails
