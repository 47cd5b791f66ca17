// The simulated car as the game sees it: the car (IPhysCar, whose first five operations are the
// camera's target), its drive line (ICarMachinery), the controls it reads every physics step, its
// driver and the parts riding on it. Operation order is part of the contract: script thunks bind to
// positions, so new operations go nowhere but the end. The ray car is the only implementation.
#pragma once
#include <math/mvu_math3d.h>
#include <stdint.h>

class IPhysCar;
class ICarController;
class ModelDeformer;
class PhysBody;
class PhysRenderInstance;

// A car's physical state (setPhysState): the one definition every car Part reads.
enum CarPhysState : int32_t
{
  CAR_PHYS_ACTIVE = 0, // simulated, collides (groups mask 1)
  CAR_PHYS_SLEEPING = 1, // collides, body asleep, not driven
  CAR_PHYS_GHOST = 2, // no collisions; placed by setTm alone
  CAR_PHYS_DISABLED = 3, // as ghost, neither updated nor drawn
};

// Gear steps of ICarMachinery (getGearStep, requestGear) are the gearbox's gear index - 1.
enum CarGearStep : int32_t
{
  CAR_GEAR_STEP_NEUTRAL = -1,
  CAR_GEAR_STEP_REVERSE = 0,
  CAR_GEAR_STEP_FIRST = 1, // 1 .. forward gear count
};
inline constexpr int32_t CAR_GEAR_INDEX_NEUTRAL = CAR_GEAR_STEP_NEUTRAL + 1;
inline constexpr int32_t CAR_GEAR_INDEX_REVERSE = CAR_GEAR_STEP_REVERSE + 1;
inline constexpr int32_t CAR_GEAR_INDEX_FIRST = CAR_GEAR_STEP_FIRST + 1;

class ICameraTarget
{
public:
  virtual Point3 getPos() = 0;
  virtual Point3 getSpeed() = 0;
  virtual Point3 getAngularVelocity() = 0;
  virtual Point3 getDirection() = 0;
  virtual TMatrix getTm() = 0;

protected:
  ~ICameraTarget() = default;
};

class ICarController
{
public:
  // The controller's own step; the game calls it, the car does not.
  virtual void update(IPhysCar *car, float dt) = 0;
  virtual float getSteeringAngle() = 0; // radians
  virtual float getGasFactor() = 0; // 0..1
  virtual float getBrakeFactor() = 0; // 0..1
  virtual bool getHandbrakeState() = 0;
  virtual void disable(bool off) = 0;

protected:
  ~ICarController() = default;
};

class ICarDriver
{
public:
  virtual bool isSubOf(unsigned classId) = 0;
  virtual ICarController *getController() = 0;
  virtual void onDamage(IPhysCar *other, float amount) = 0;

protected:
  ~ICarDriver() = default;
};

class ICarPart
{
public:
  virtual ICarPart *clone() = 0;
  virtual void setTm(const TMatrix &tm) = 0;
  virtual void act(float dt, IPhysCar *car) = 0;
  virtual bool isSubOf(unsigned classId) = 0;
  virtual void destroy() = 0;
  virtual void beforeRender(const float *lighting27) = 0;
  virtual void render() = 0;
  virtual void renderTrans() = 0;
  virtual void renderLowDetail() = 0;
  virtual void attach(IPhysCar *car) = 0;

protected:
  ~ICarPart() = default;
};

class ICarLightProbe
{
public:
  virtual void setPos(const Point3 &pos, bool immediate) = 0;
  virtual const float *getLighting() = 0; // 27 floats
  virtual void release() = 0;

protected:
  ~ICarLightProbe() = default;
};

class ICarCollisionCallback
{
public:
  virtual void onCarCollision(IPhysCar *car, IPhysCar *other, float magnitude) = 0;

protected:
  ~ICarCollisionCallback() = default;
};

class ICarContactListener
{
public:
  // wheel -1: the body.
  virtual void onCarContact(IPhysCar *car, int wheel, const Point3 &point, const Point3 &normal, const Point3 &tangentVelocity,
    float magnitude, float normalSpeed, int ownMaterial, int otherMaterial) = 0;

protected:
  ~ICarContactListener() = default;
};

// The car's shadow-caster part: its world sphere, visibility, lighting and low-detail drawing.
class ICarRenderObject
{
public:
  virtual BSphere3 getBoundingSphere() = 0;
  virtual bool isVisible() = 0;
  virtual const float *getLightingCoeffs() = 0;
  virtual void renderLowDetail() = 0;

protected:
  ~ICarRenderObject() = default;
};

// The capsule around the car's box and its world form (updateBounds): 38 floats.
struct CarBounds
{
  Point3 localStart, localEnd, localDir;
  Point3 worldStart, worldEnd, worldDelta, worldDir, worldDeltaByLen2;
  float radius, radius2, length, length2;
  float localStartOfs, localEndOfs, worldStartOfs, worldEndOfs;
  Point3 worldBoxMin, worldBoxMax;
};
static_assert(sizeof(CarBounds) == 38 * 4);

class IPhysCar : public ICameraTarget
{
public:
  virtual void destroy() = 0;
  virtual void setPlayer(ICarDriver *driver) = 0;
  virtual void addImpulse(const Point3 &pos, const Point3 &impulse, IPhysCar *other) = 0;
  virtual void setTm(const TMatrix &tm) = 0;
  virtual void setSpeed(float speed) = 0;
  virtual float getMaxSteerAngle() = 0;
  virtual float getSteerAngle() = 0;
  virtual Point3 getWheelLocalPos(int wheel) = 0;
  virtual void setLightingK(float k) = 0;
  virtual void setPhysState(int32_t state) = 0;
  virtual int32_t getPhysState() = 0;
  virtual void setDeformer(ModelDeformer *deformer) = 0;
  virtual void setWheelsModel(const char *resName) = 0;
  virtual bool traceRay(const Point3 &start, const Point3 &dir, float &maxDist, Point3 *normal) = 0;
  virtual void setModelColor(const Color4 &c) = 0;
  virtual Color4 getModelColor() = 0;
  virtual void setSidesDamage(const Color4 &c) = 0;
  virtual void setAttachment(ICarPart *part) = 0;
  virtual ICarPart *getAttachment() = 0;
  virtual void setCollisionCallback(ICarCollisionCallback *cb) = 0;
  virtual void setContactListener(ICarContactListener *listener) = 0;
  virtual void reloadParams() = 0;
  virtual void setLightProbe(ICarLightProbe *probe) = 0;
  virtual ICarLightProbe *getLightProbe() = 0;
  virtual void postReset() = 0;
  virtual float getDirectSpeed() = 0;
  virtual float getWheelAxleSpeed(int wheel) = 0;
  virtual void setAngularVelocity(const Point3 &w) = 0;
  virtual TMatrix getRenderTm() = 0;
  virtual bool isVisible() = 0;
  virtual float getMass() = 0;
  virtual Point3 getBoxSize() = 0; // of the local box
  virtual float getWidth() = 0;
  virtual CarBounds *updateBounds(CarBounds *out) = 0;
  virtual BBox3 getBoundBox() = 0;
  virtual Point3 getMassCenter() = 0;
  virtual int32_t wheelsCount() = 0;
  virtual int32_t wheelsOnGround() = 0;
  virtual int32_t wheelsSlide() = 0;
  virtual bool hasBodyContact() = 0;
  virtual ICarDriver *getPlayer() = 0;
  virtual class ICarMachinery *getMachinery() = 0;
  virtual PhysRenderInstance *getBodyModel(int part) = 0;
  virtual PhysRenderInstance *getWheelModel(int wheel) = 0;
  virtual ModelDeformer *getDeformer() = 0;
  virtual ICarRenderObject *getShadowCaster() = 0;
  virtual void setWheelParamsPreset(const char *name) = 0;
  virtual void updateTimers(float dt) = 0;
  virtual void update(float dt) = 0;
  virtual void beforeRender() = 0;
  virtual void render() = 0;
  virtual void renderTrans() = 0;
  virtual ~IPhysCar() = default;
  virtual void addImpulseScaled(const Point3 &pos, const Point3 &impulse, IPhysCar *other) = 0;
  virtual PhysBody *getBody(int index) = 0;
};

class ICarMachinery
{
public:
  virtual void setAutomaticGearBox(bool on) = 0;
  virtual bool isAutomatic() = 0;
  virtual void requestGear(int32_t step) = 0;
  virtual int32_t getGearStep() = 0;
  virtual float getEngineRPM() = 0;
  virtual void setNitro(float target) = 0;
  // 0..1 holds the clutch there; a negative value gives it back to the automatic.
  virtual void setClutch(float x) = 0;

protected:
  ~ICarMachinery() = default;
};
