// The ray car: one rigid body on a set of PhysX wheel shapes, driven by its drive line and its own
// tyre model, controlled through the driver's controller. The game sees it only as IPhysCar and
// ICarMachinery; the rest of its interfaces are the SDK's and the wheel set's callbacks.
#pragma once
#include "driveLine.h"
#include "physWheelSet.h"
#include "tyreModel.h"
#include <generic/mvu_DObject.h>
#include <phys/mvu_physResource.h>
#include <scene/mvu_visibility.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <string>
#include <vector>

class DObject;
class TireTrack;
class DynamicRenderableSceneInstance;

// The render instances the renderer makes of dynamic models are model instances too; null for others.
DynamicRenderableSceneInstance *model_instance(PhysRenderInstance *part);
// A model of the paintable dynamic class is taken as a private copy, so one car's paint and damage stay
// its own; any other model is shared.
DObjectRef<DObject> private_model(DObject *model);

struct RayCarWheelParams
{
  Point3 attach;
  float suspMin = 0, suspMax = 0, suspRest = 0, radius = 0, mass = 0;
  bool driven = false;
};

class RayCar final : public IPhysCar,
                     public ICarMachinery,
                     public PhysContactListener,
                     public IWheelDriveCallback,
                     public ITyreForceProvider,
                     public IWheelContactReceiver,
                     public IVisObject,
                     public ICarRenderObject
{
public:
  RayCar(const char *name, PhysSystemInstance *object, const TMatrix &bodyToModel, const BBox3 &box, const BSphere3 &sphere,
    bool noEffects);
  ~RayCar() override;

  void addWheel(DObject *model, const Point3 &attach, const Point3 &axle, const Point3 &suspAxis, bool front, bool side,
    const RayCarWheelParams &params);
  void setupDifferentials();

  // ICameraTarget
  Point3 getPos() override { return getTm().col[3]; }
  Point3 getSpeed() override;
  Point3 getAngularVelocity() override;
  Point3 getDirection() override { return getTm().col[2]; }
  TMatrix getTm() override { return carTm; }

  // IPhysCar
  void destroy() override { delete this; }
  void setPlayer(ICarDriver *d) override { driver = d; }
  void addImpulse(const Point3 &pos, const Point3 &impulse, IPhysCar *other) override;
  void setTm(const TMatrix &tm) override;
  void setSpeed(float speed) override;
  float getMaxSteerAngle() override { return maxSteer; }
  float getSteerAngle() override;
  Point3 getWheelLocalPos(int wheel) override;
  void setLightingK(float k) override { lightingK = k; }
  void setPhysState(int32_t state) override;
  int32_t getPhysState() override { return physState; }
  void setDeformer(ModelDeformer *d) override;
  void setWheelsModel(const char *resName) override;
  bool traceRay(const Point3 &start, const Point3 &dir, float &maxDist, Point3 *normal) override;
  void setModelColor(const Color4 &c) override { modelColor = c; }
  Color4 getModelColor() override { return modelColor; }
  void setSidesDamage(const Color4 &c) override { sidesDamage = c; }
  void setAttachment(ICarPart *part) override;
  ICarPart *getAttachment() override { return attachment; }
  void setCollisionCallback(ICarCollisionCallback *cb) override { collisionCb = cb; }
  void setContactListener(ICarContactListener *l) override { contactListener = l; }
  void reloadParams() override;
  void setLightProbe(ICarLightProbe *probe) override;
  ICarLightProbe *getLightProbe() override { return lightProbe; }
  void postReset() override;
  float getDirectSpeed() override { return getSpeed() * getDirection(); }
  float getWheelAxleSpeed(int wheel) override;
  void setAngularVelocity(const Point3 &w) override;
  TMatrix getRenderTm() override;
  bool isVisible() override { return visible; }
  float getMass() override { return totalMass; }
  Point3 getBoxSize() override { return box.lim[1] - box.lim[0]; }
  float getWidth() override { return box.lim[1].x - box.lim[0].x; }
  CarBounds *updateBounds(CarBounds *out) override;
  BBox3 getBoundBox() override;
  Point3 getMassCenter() override;
  int32_t wheelsCount() override { return int32_t(wheels.size()); }
  int32_t wheelsOnGround() override;
  int32_t wheelsSlide() override;
  bool hasBodyContact() override { return bodyContact; }
  ICarDriver *getPlayer() override { return driver; }
  ICarMachinery *getMachinery() override { return this; }
  PhysRenderInstance *getBodyModel(int part) override;
  PhysRenderInstance *getWheelModel(int wheel) override;
  ModelDeformer *getDeformer() override { return deformer; }
  ICarRenderObject *getShadowCaster() override { return this; }
  void setWheelParamsPreset(const char *name) override;
  void updateTimers(float dt) override;
  void update(float dt) override;
  void beforeRender() override;
  void render() override;
  void renderTrans() override;
  void addImpulseScaled(const Point3 &pos, const Point3 &impulse, IPhysCar *other) override { addImpulse(pos, impulse * 0.01f, other); }
  PhysBody *getBody(int index) override;

  // ICarMachinery
  void setAutomaticGearBox(bool on) override;
  bool isAutomatic() override { return line->gearbox.flags & DriveGearbox::AUTOMATIC; }
  void requestGear(int32_t step) override { line->requestGearStep(step); }
  int32_t getGearStep() override { return line->gearbox.gear - 1; }
  float getEngineRPM() override { return line->engine.getRPM(); }
  void setNitro(float target) override { line->engine.nitroTarget = target; }
  void setClutch(float x) override { line->clutch.setManual(x, clutchReleaseTimer); }

  // Internal interfaces.
  void onContact(PhysBody *other, const Point3 &point, const Point3 &normal, int ownMaterial, int otherMaterial,
    const Point3 &normalImpulse, const Point3 &frictionImpulse, const Point3 &ownVelocity, const Point3 &otherVelocity) override;
  int computeAxleAcceleration(float *acc, int count, int mask, float dt, PhysWheelSet *set) override;
  void computeTyreForces(int wheel, int passed, float normalForce, const Point3 &ignored, float radius, const Point3 &lng,
    const Point3 &lat, float axleSpeed, const Point3 &velocity, const Point3 &up, float friction, Point3 *lateralOut,
    Point3 *longitudinalOut, float &axleTorque) override;
  float tyreTorqueSlope(int wheel) const override { return wheel >= 0 && wheel < int(wheels.size()) ? wheels[wheel].tyreSlope : 0; }
  void onWheelContact(int wheel, int groundMaterial, const Point3 &point, const Point3 &normal, const Point3 &unitVelocity,
    const Point3 &rollDir, float slide) override;
  void getBoundingBox(BBox3 &out) override { out = getBoundBox(); }
  void getBoundingSphere(BSphere3 &out) override { out = getBoundingSphere(); }
  float getVisibilityRange() override;
  BSphere3 getBoundingSphere() override;
  const float *getLightingCoeffs() override { return lighting; }
  void renderLowDetail() override;

  // For tests and tools.
  DriveLine &driveLine() { return *line; }
  PhysWheelSet &wheelSet() { return *wheelSet_; }
  bool isParked() const { return parked; }
  const TyreSlip &wheelSlip(int i) const { return wheels[i].slip; }
  // The car that owns a main body, or null.
  static RayCar *find_by_body(const PhysBody *body);

private:
  struct Wheel
  {
    PhysRenderInstance *model = nullptr;
    int bodyNode = -1; // without a model of its own: the body model's node of this wheel, if any
    bool driven = false, steerable = false, front = false, side = false;
    TireTrack *track = nullptr;
    TyreSlip slip;
    float tyreSlope = 0;
  };
  PhysBody *mainBody() const;
  ICarController *controller() const;
  void refreshCarTm();
  // Every key of the car's block; an absent key keeps the car's value.
  void readParams();
  void applySprings();
  void resetDriveLineWheels();
  void resetSlips();
  bool decideParked();
  void loadDriveLine();
  void placeWheelModels(const TMatrix &bodyPose);
  // The wheel's matrix in the world for the body pose: spun, turned to its side and steered.
  TMatrix wheelMatrix(int wheel, const TMatrix &bodyPose) const;
  // Parts whose models are paintable get private copies; true when any did.
  bool makePartsDeformable();
  void createDeformer();
  float wheelBrakeTorque(int i) const;

  float lightingK = 1;
  PhysWheelSet *wheelSet_ = nullptr;
  DriveLine *line = nullptr;
  ICarPart *attachment = nullptr;
  int wheelMaterial = 0;
  Color4 modelColor{1, 1, 1, 1}, sidesDamage;
  PhysSystemInstance *object;
  std::vector<Wheel> wheels;
  TMatrix invBodyToModel, bodyToModel, bodyNodeTm = TMatrix::IDENT, carTm = TMatrix::IDENT;
  ModelDeformer *deformer = nullptr;
  ICarDriver *driver = nullptr;
  std::string name;
  float brakeTorque = 3000, handbrakeTorque = 5000, maxSteer = float(M_PI) / 4, brakeForceAdjustK = 0;
  float frontSpring = 10000, frontDampUp = 1200, frontDampDown = 600;
  float rearSpring = 0, rearDampUp = 0, rearDampDown = 0;
  ICarLightProbe *lightProbe = nullptr;
  ICarCollisionCallback *collisionCb = nullptr;
  ICarContactListener *contactListener = nullptr;
  float lighting[27];
  bool visible = false, parked = false;
  TMatrix ghostTm = TMatrix::IDENT;
  Point3 ghostVelocity;
  float totalMass = 0;
  int32_t physState = CAR_PHYS_ACTIVE;
  BBox3 box;
  BSphere3 sphere;
  CarBounds bounds{};
  bool noEffects;
  bool bodyContact = false;
  float gas = 0, brake = 0;
  float clutchReleaseTimer = 0;
  float steer = 0;
};

// The light a car is drawn in until a light probe gives it its own (spherical harmonics, 9 colours).
inline constexpr float DEFAULT_CAR_LIGHTING[27] = {1, 1, 1, 0.5f, 0.5f, 0.5f};

// The process-wide car parameters file.
inline constexpr const char *CAR_PARAMS_FILE = "config/car_params.blk";
// Settings every car shares; its block "ModelDeformer" gives deformable cars their deformer.
inline constexpr const char *CAR_COMMON_FILE = "config/car_common.blk";
