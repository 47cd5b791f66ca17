// Fast physics: light point-mass systems for the secondary motion of model nodes, read from "fph0"
// streams. Init actions place the points once; update actions pin points to nodes, integrate them
// with gravity, damping and wind, keep distances, push them out of shapes and turn nodes to them.
#pragma once
#include <math/mvu_math3d.h>
#include <memory>
#include <vector>

class GeomNodeTree;
class IGenLoad;

struct FastPhysPoint
{
  Point3 pos, vel, acc; // acc is cleared by each integration
  float gravity, damping;
};

class FastPhysSystem;

class FastPhysAction
{
public:
  virtual ~FastPhysAction() = default;
  // Resolves node names in the system's tree.
  virtual void bind(FastPhysSystem &) {}
  virtual void perform(FastPhysSystem &system) = 0;
  virtual void reset(FastPhysSystem &) {}
};

enum FastPhysActionKind : int
{
  FPH_INTEGRATE = 1,
  FPH_PIN_TO_NODE,
  FPH_FOLLOW_NODE,
  FPH_STICK,
  FPH_ELASTIC_LINK,
  FPH_AIM_NODE,
  FPH_CONE_COLLISION,
  FPH_WEDGE_COLLISION,
  FPH_ANGULAR_SPRING,
};

class FastPhysSystem
{
public:
  static const unsigned classId = 0x969ECD91;
  FastPhysSystem() = default;
  ~FastPhysSystem();
  FastPhysSystem(const FastPhysSystem &) = delete;
  FastPhysSystem &operator=(const FastPhysSystem &) = delete;

  // Reads an "fph0" stream into an empty system. A wrong file id, an unknown action kind, a
  // negative count, a point index outside the points or a segment of more than 4096 steps is the
  // stream's fatal load error. A segment of 0 steps samples its first point only.
  bool load(IGenLoad &stream);
  // Binds and performs the init actions (all binds first), then binds the update actions.
  void init(GeomNodeTree *tree);
  void update(float dt);
  // Following points back on their nodes, integrated points stopped.
  void reset();

  std::vector<FastPhysPoint> points;
  GeomNodeTree *nodeTree = nullptr;
  float dt = 0;
  std::vector<std::unique_ptr<FastPhysAction>> initActions, updateActions;
  float windFrequency = 5.0f, windTurbulence = 0, windStrength = 0;
  Point3 wind, windOffset;
};

// Below 2^-64 in magnitude (zero included).
bool fast_phys_tiny(float x);
// |v| with the processor's approximate reciprocal square root and one Newton step; 0 for 0.
float fast_phys_length(const Point3 &v);
