// The registry of shadow receivers: every geometry that can receive the projected shadows of moving
// objects registers here and is asked per caster whether it wants the shadow and which pieces of
// geometry must be drawn. Drawing the shadows is the object-shadow system's job, not this module's.
#pragma once
#include <math/mvu_math3d.h>

#include <float.h>
#include <stdint.h>
#include <vector>

class Ibuffer;
class Vbuffer;
class ShaderMaterial;
class ShaderElement;

// Indexed triangles over vertices that a receiver shares with its geometry: drawn as a triangle list
// of faceCount faces from index 0 over every vertex of vb.
struct ShadowGeomPiece
{
  Ibuffer *ib;
  Vbuffer *vb;
  int vdecl;
  int stride;
  int faceCount;
};

// What a receiver offers for one caster. bounds holds every face the pieces draw, in world space; a
// receiver that cannot tell leaves it unbounded (its shadows are then drawn wherever the view is).
struct ShadowGeometry
{
  std::vector<ShadowGeomPiece> pieces;
  BBox3 bounds = {{Point3(-FLT_MAX, -FLT_MAX, -FLT_MAX), Point3(FLT_MAX, FLT_MAX, FLT_MAX)}};
};

// A cached shadow geometry for casters inside its box; the pieces' index buffers are its own.
struct ShadowGeomEntry : ShadowGeometry
{
  int32_t expiry = 0x7FFFFFFF; // milliseconds
  BBox3 box;
  // Of the caster box the entry was built for: the reuse rule compares casters, not the grown box,
  // which a small caster's would always fail.
  float casterDiagSq = 0;

  ShadowGeomEntry() = default;
  ShadowGeomEntry(const ShadowGeomEntry &) = delete;
  ShadowGeomEntry &operator=(const ShadowGeomEntry &) = delete;
  // Releases the pieces' index buffers.
  ~ShadowGeomEntry();
};

// The material and element that draw shadows on a receiver; made and owned by the object-shadow system.
struct ShadowMaterialHolder
{
  char *name = nullptr;               // the shader class; null for an empty name
  ShaderMaterial *material = nullptr; // one reference
  ShaderElement *elem = nullptr;
  // Made once, on first use.
  ShaderElement *getElem();
};

// What the registry needs of the object-shadow system, which sits above it.
class IShadowReceiverMaterials
{
public:
  virtual ShadowMaterialHolder *createReceiverMaterial(const char *shaderClass) = 0;
  // Gives back a reference taken by the acquiring function.
  virtual void delRef() = 0;

protected:
  ~IShadowReceiverMaterials() = default;
};
// The object-shadow system installs how it is acquired: a counted reference, the system made on first
// use. Null: receivers register without a material (nothing draws their shadows).
void set_shadow_receiver_materials(IShadowReceiverMaterials *(*acquire)());
// Null when no system is installed.
IShadowReceiverMaterials *acquire_shadow_receiver_materials();

class ShadowReceiver
{
public:
  virtual ~ShadowReceiver() = default;
  virtual const char *getShaderName() = 0;
  virtual bool checkChannels(ShaderMaterial *material) = 0;
  virtual int onRegister() = 0;
  virtual void onUnregister() = 0;
  // The geometry for this caster, or null.
  virtual ShadowGeometry *prepareForCaster(const BBox3 &casterBox, const Point3 *lightDir) = 0;
  // The driver transforms (and the receiver's own shader variables) for drawing its pieces.
  virtual void setupTransform() = 0;
  virtual void update(int timeMs) = 0;
  virtual bool wantsShadow(const BSphere3 &caster) = 0;

  // 0 when already registered; a material that does not take the receiver's vertices is fatal. While
  // registered the entry holds a reference to the object-shadow system.
  int registerReceiver();
  void unregisterReceiver();
};

int shadow_receivers_count();
ShadowReceiver *shadow_receiver_get(int i);
ShadowMaterialHolder *shadow_receiver_get_data(int i);
ShadowGeometry *shadow_receiver_get_result(int i);
bool shadow_receivers_any_wants(const BSphere3 &caster);
void shadow_receivers_update();
// True when any receiver has geometry for the caster.
bool shadow_receivers_prepare(const BBox3 &casterBox, const Point3 *lightDir);

// The engine time in milliseconds that shadow caches expire by; tests give a clock of their own
// (null: the engine's).
int shadow_time_ms();
void set_shadow_clock(int (*clock)());
// now + 1500 ms + a part of 0..1000 ms from the engine generator, so that cached entries expire apart.
void reset_shadow_expiry(int32_t &expiry);
