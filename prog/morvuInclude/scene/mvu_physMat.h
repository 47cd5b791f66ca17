// Physical materials: the process-wide table of surface kinds read from "config/physmat.blk", their
// interaction classes and the interaction record of every class pair (restitution, friction, collide
// switch, collision effects). Ids index the table in file order; 0 also answers unknown names.
#pragma once
#include <math/mvu_math3d.h>
#include <paramBlock/mvu_simplePBlock.h>
#include <memory>
#include <string>
#include <vector>

struct PhysMaterial
{
  int id = -1;
  int bfClass = 0;
  std::string name = "::default";
  float iak = 0.05f, iwk = 0, rbk = 1.0f, shakeFactor = 1.0f;
  bool mkDmg = true, dontTrace = false, clippable = true;
  float autoReset = -1.0f;
  bool disableControl = false, invisibleClipping = false, phobjOnly = false;
  E3DCOLOR color{255, 0, 255, 127};
  float damageK = 1.0f;
  bool flyThroughClip = false;
  float stickK = 1.0f, lifeTime = 5.0f;
  int physId = 0;
  bool cameraCollision = true, physicsCollision = true, bulletsCollision = true;
  bool charactersCollision = true, charactersCollision2 = true, charactersCollision3 = true;
  float directOcclusion = 1.0f, reverbOcclusion = 1.0f;
  std::string sndMat = "default"; // empty: none
};

struct CollisionFxEntry
{
  enum Type
  {
    TIRES,
    DUST,
    SPARKS,
    SPLASH,
    TRASH,
  };
  std::string name;
  int type = TIRES;
  SimplePBlock params;
};

struct InteractProps
{
  int id = -1;
  float bk = 0, fk = 0;
  bool en = true;
  std::vector<CollisionFxEntry *> fx;
};

class PhysMat
{
public:
  // Empties the tables and loads the file; without it the table holds the coded default material and
  // one interaction record (bk 0, fk 1, colliding).
  static void init(const char *fileName);
  static void release();

  static int materialCount();
  static const PhysMaterial *getMaterials();
  // Fatal for an id outside the table.
  static PhysMaterial &getMaterial(int id);
  // Case-insensitive; 0 for a null, empty or unknown name.
  static int getMaterialId(const char *name);
  // Ids outside the table (-1 for SDK materials of no physical material) count as material 0.
  static const InteractProps &getInteractProps(int materialA, int materialB);
  static int pairIndex(int materialA, int materialB);
  static const InteractProps &getInteractPropsByIndex(int index);
  static void setPhysId(int id, int sdkIndex);
  static int getPhysId(int id);
  // The first material with that SDK index, -1 when none.
  static int findByPhysId(int sdkIndex);

  static int classCount();
  static const char *className(int bfClass);
};
