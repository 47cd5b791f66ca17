// The game GUI's decorative menu visuals: ArcVisual (a band along an elliptic arc with picture end
// caps), LightningVisual (fading zigzag bolts around the centre) and FireVisual (an effect resource
// emitting along an elliptic arc). The game scene animates the last two through actAll.
#pragma once
#include <guiBase/mvu_guiPictures.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <guiBase/mvu_stdGuiVisuals.h>
#include <fx/mvu_commonFx.h>
#include <memory>
#include <string>
#include <vector>

class BaseEffectObject;
struct lua_State;

class ArcVisual : public GuiClassVisual
{
public:
  static constexpr int VERTEX_COUNT = 40, FACE_COUNT = 38;
  ArcVisual();
  ~ArcVisual() override;
  void render(Event &event) override;

  // Each number truncated, its low eight bits used.
  void setColor(int r, int g, int b, int a);
  // t for a 1280-wide screen, at the GUI's current logical width.
  void setThickness(float t);
  // The band's vertices for the current rectangle.
  void buildBand();
  // Top-left corners of the end caps at minAngle and maxAngle, s = thickness / 2 their side.
  Point2 capCorner(float angle) const;

  GuiPictureRef picture;
  GuiVertex vertices[VERTEX_COUNT] = {};
  int indices[FACE_COUNT * 3];
  E3DCOLOR color{0xFFFFFFFFu};
  float thickness = 10, minAngle = 0, maxAngle = 3.1415927f;
};

struct LightningPoint
{
  float angle, radius;
};

struct LightningBolt
{
  std::vector<LightningPoint> points;
  float thickness = 0, life = 1, lifetime = 0;
};

class LightningVisual : public GuiClassVisual
{
public:
  LightningVisual();
  ~LightningVisual() override;
  void render(Event &event) override;
  // Ages the bolts, then spawns at most one.
  void act(float dt);
  static void actAll(float dt);
  // The bolt's segments inside the sector, as lines about the centre (cx, cy).
  std::vector<std::pair<Point2, Point2>> segments(const LightningBolt &bolt, float cx, float cy) const;

  float minRadius = 150, maxRadius = 200;
  float minAngle = 0, maxAngle = 1.5707964f;
  float minThickness = 1, maxThickness = 3;
  float minSegment = 0.05f, maxSegment = 0.2f;
  float minLive = 0.1f, maxLive = 1;
  float spawnPeriod = 0.3f, spawnTimer = 0;
  std::vector<std::unique_ptr<LightningBolt>> bolts;

private:
  void spawn();
};

// Particles born on the arc of the ellipse that fills the fire visual's rectangle (centred, y up).
class FireArcEmitter final : public BaseParticleEmitter
{
public:
  BaseParticleEmitter *clone() override { return nullptr; }
  void loadParamsData(const void *, int, EffectRefResolver *) override {}
  void setParam(unsigned, void *) override {}
  void *getParam(unsigned, void *) override { return nullptr; }
  void getEmitData(Point3 &pos, Point3 &normal, Point3 &velocity, float, float, float) override;
  void getEmitterSphere(Point3 &centre, float &radius) override { centre = Point3(0, 0, 0), radius = 0; }

  float minAngle = 0, maxAngle = 1.5707964f, halfWidth = 1, halfHeight = 1;
};

class FireVisual : public GuiClassVisual
{
public:
  FireVisual();
  ~FireVisual() override;
  void render(Event &event) override;
  // A clone of the named effect resource (none when there is no such resource); listed either way.
  // Null keeps the effect and only lists the visual.
  void init(const char *name);
  void setCount(float count);
  static void actAll(float dt);

  BaseEffectObject *effect = nullptr; // owned
  FireArcEmitter *emitter;            // one reference held
  std::string effectName;

private:
  void dropEffect();
};

// GuiFXRenderVisual again, then FireVisual, LightningVisual and ArcVisual under GuiVisual; after the
// core classes.
void lua_register_effect_visuals(lua_State *L);
