// Flame and smoke sprites of burning and exploding cars: one global pool of camera-facing sprites
// that start as frames of a flame atlas and turn into growing, fading smoke, set up from
// "config/ExplodeFx.blk". Free functions over module state; the level start-up module owns it.
#pragma once
#include <math/mvu_math3d.h>
#include <vector>

struct ExplodeSprite
{
  Point3 pos, vel;
  float life;     // 1 at birth, dead once no longer above 0
  float lifeRate; // 1 / lifetime in seconds
  float radius;
  float rotSin, rotCos;
};

struct ExplodeFxValDev
{
  float val, dev;
  float draw() const;
};

struct ExplodeEmitterSettings
{
  float amount = 5, posRange = 0.5f;
  ExplodeFxValDev vel = {0, 0}, life = {1, 0}, radius = {1, 0};
  float objVelScale = 1;
  ExplodeFxValDev normVel = {0, 0};
  float normOfs = 0;
};

namespace ExplodeFx
{
void init();
void reloadConfig();
void release();

// carry: the caller's fraction of a sprite left over between steps.
void spawnCarExplodeFlame(const Point3 &pos, const Point3 &carVel, float dt, float &carry);
void spawnCarExplodeBurst(const Point3 &pos, const Point3 &carVel);
void act(float dt);
void render();

// The flame atlas frame shown at that life, -1 past the flame phase; the smoke's opacity at that
// life, -1 outside the smoke phase.
int flame_frame(float life);
float smoke_alpha(float life);

// For tests and statistics.
const std::vector<ExplodeSprite> &sprites();
int free_slot_count();
const ExplodeEmitterSettings &emitter(const char *name);
} // namespace ExplodeFx
