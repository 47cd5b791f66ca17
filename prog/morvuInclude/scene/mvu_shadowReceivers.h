// The registry of shadow receivers: every geometry that can receive the projected shadows of moving
// objects registers here and is asked per caster whether it wants the shadow and which pieces of
// geometry must be drawn. Drawing the shadows is the object-shadow system's job, not this module's.
#pragma once
#include <math/mvu_math3d.h>

#include <stdint.h>
#include <vector>

class Ibuffer;
class Vbuffer;
class ShaderMaterial;
class ShaderElement;

// Indexed triangles of a receiver's own index buffer over vertices it shares with its scene.
struct ShadowGeomPiece
{
  Ibuffer *ib;  // owned: 16-bit indices, three per face
  Vbuffer *vb;
  int vdecl;
  int stride;
  int faceCount;
};

// A cached shadow geometry for casters inside its box.
struct ShadowGeomEntry
{
  int32_t expiry = 0x7FFFFFFF; // milliseconds
  BBox3 box;
  std::vector<ShadowGeomPiece> pieces;

  ShadowGeomEntry() = default;
  ShadowGeomEntry(const ShadowGeomEntry &) = delete;
  ShadowGeomEntry &operator=(const ShadowGeomEntry &) = delete;
  // Releases the pieces' index buffers.
  ~ShadowGeomEntry();
};

// The material and element that draw shadows on a receiver; made by the object-shadow system.
struct ShadowMaterialHolder
{
  ShaderMaterial *material = nullptr;
  ShaderElement *elem = nullptr;
  // Made once, on first use.
  ShaderElement *getElem();
};

// What the registry needs of the object-shadow system, which installs itself here.
class IShadowReceiverMaterials
{
public:
  virtual ShadowMaterialHolder *createReceiverMaterial(const char *shaderClass) = 0;
  // A receiver's counted reference to the system.
  virtual void addRef() = 0;
  virtual void delRef() = 0;

protected:
  ~IShadowReceiverMaterials() = default;
};
// Null: receivers register without a material.
void set_shadow_receiver_materials(IShadowReceiverMaterials *materials);
IShadowReceiverMaterials *get_shadow_receiver_materials();

class ShadowReceiver
{
public:
  virtual ~ShadowReceiver() = default;
  virtual const char *getShaderName() = 0;
  virtual bool checkChannels(ShaderMaterial *material) = 0;
  virtual int onRegister() = 0;
  virtual void onUnregister() = 0;
  // The geometry for this caster, or null.
  virtual ShadowGeomEntry *prepareForCaster(const BBox3 &casterBox, const Point3 *lightDir) = 0;
  virtual void setupTransform() = 0;
  virtual void update(int timeMs) = 0;
  virtual bool wantsShadow(const BSphere3 &caster) = 0;

  // 0 when already registered; a material that does not take the receiver's vertices is fatal.
  int registerReceiver();
  void unregisterReceiver();
};

int shadow_receivers_count();
ShadowReceiver *shadow_receiver_get(int i);
ShadowMaterialHolder *shadow_receiver_get_data(int i);
ShadowGeomEntry *shadow_receiver_get_result(int i);
bool shadow_receivers_any_wants(const BSphere3 &caster);
void shadow_receivers_update();
// True when any receiver has geometry for the caster.
bool shadow_receivers_prepare(const BBox3 &casterBox, const Point3 *lightDir);

// The engine time in milliseconds that shadow caches expire by; tests give a clock of their own
// (null: the engine's).
int shadow_time_ms();
void set_shadow_clock(int (*clock)());
// now + 1500 ms + a random 0..1000 ms.
void reset_shadow_expiry(int32_t &expiry);
