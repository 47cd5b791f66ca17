// A car of the tests: its matrix, velocities, capsule and gear are set directly.
#pragma once
#include <vehiclePhys/mvu_carInterfaces.h>

// One object plays both the car and its machinery. Setters with a field behind them store what the
// matching getter returns, and those with an empty body drop the call, so a test has to write such
// values into the fields itself. The stored pointers are not owned: nothing here deletes them.
struct FakeCar final : IPhysCar, ICarMachinery
{
  TMatrix tm = TMatrix::IDENT;
  Point3 speed, angVel;
  BBox3 box;
  float capsuleRadius = 1, capsuleLength = 3; // along the car's z axis from tm.p
  // The attachments read 1 and up as a forward gear; below 1 their back lights come on.
  int gearStep = 1;
  int physState = 0;
  // While this is null, addImpulse has nobody to report to and does nothing.
  ICarDriver *player = nullptr;
  float mass = 1200;
  float rpm = 1000;
  bool visible = true;
  // Above 0 the attachments tell the engine sound that the car stands on the ground.
  int onGround = 4;
  ModelDeformer *deformer = nullptr;
  ICarContactListener *contactListener = nullptr;
  ICarPart *attachment = nullptr;
  ICarLightProbe *probe = nullptr;
  // Null makes the attachments skip their window check altogether.
  PhysRenderInstance *body = nullptr;
  Color4 modelColor = {};
  float maxSteer = 0, steerAngle = 0;
  // These only count up; a test compares them before and after the step it checks.
  int reloads = 0, clutchCalls = 0, transparentPasses = 0;
  // Stays -1 until the first setClutch, which keeps an untouched clutch apart from one set to 0.
  float clutch = -1;

  Point3 getPos() override { return tm.col[3]; }
  Point3 getSpeed() override { return speed; }
  Point3 getAngularVelocity() override { return angVel; }
  // The matrix's z column as it stands, not normalized, whereas updateBounds does normalize it.
  Point3 getDirection() override { return tm.col[2]; }
  TMatrix getTm() override { return tm; }
  void destroy() override {}
  void setPlayer(ICarDriver *d) override { player = d; }
  void addImpulse(const Point3 &, const Point3 &i, IPhysCar *other) override;
  void setTm(const TMatrix &m) override { tm = m; }
  void setSpeed(float) override {}
  float getMaxSteerAngle() override { return maxSteer; }
  float getSteerAngle() override { return steerAngle; }
  Point3 getWheelLocalPos(int) override { return {}; }
  void setLightingK(float) override {}
  void setPhysState(int32_t s) override { physState = s; }
  int32_t getPhysState() override { return physState; }
  // The argument is dropped, so getDeformer answers only what was written into the field.
  void setDeformer(ModelDeformer *) override {}
  void setWheelsModel(const char *) override {}
  bool traceRay(const Point3 &, const Point3 &, float &, Point3 *) override { return false; }
  void setModelColor(const Color4 &c) override { modelColor = c; }
  Color4 getModelColor() override { return modelColor; }
  void setSidesDamage(const Color4 &) override {}
  void setAttachment(ICarPart *p) override { attachment = p; }
  ICarPart *getAttachment() override { return attachment; }
  void setCollisionCallback(ICarCollisionCallback *) override {}
  void setContactListener(ICarContactListener *l) override { contactListener = l; }
  void reloadParams() override { reloads++; }
  void setLightProbe(ICarLightProbe *p) override { probe = p; }
  ICarLightProbe *getLightProbe() override { return probe; }
  void postReset() override {}
  // Dot product of velocity and the z axis: with the identity matrix a speed of (0, 0, 10) gives
  // 10 and (10, 0, 0) gives 0.
  float getDirectSpeed() override { return speed * tm.col[2]; }
  float getWheelAxleSpeed(int) override { return 0; }
  void setAngularVelocity(const Point3 &w) override { angVel = w; }
  TMatrix getRenderTm() override { return tm; }
  bool isVisible() override { return visible; }
  float getMass() override { return mass; }
  Point3 getBoxSize() override { return {}; }
  float getWidth() override { return 2; }
  CarBounds *updateBounds(CarBounds *out) override;
  BBox3 getBoundBox() override { return box; }
  Point3 getMassCenter() override { return tm.col[3]; }
  int32_t wheelsCount() override { return 4; }
  int32_t wheelsOnGround() override { return onGround; }
  int32_t wheelsSlide() override { return 0; }
  bool hasBodyContact() override { return false; }
  ICarDriver *getPlayer() override { return player; }
  ICarMachinery *getMachinery() override { return this; }
  PhysRenderInstance *getBodyModel(int i) override { return i == 0 ? body : nullptr; }
  PhysRenderInstance *getWheelModel(int) override { return nullptr; }
  ModelDeformer *getDeformer() override { return deformer; }
  ICarRenderObject *getShadowCaster() override { return nullptr; }
  void setWheelParamsPreset(const char *) override {}
  void updateTimers(float) override {}
  void update(float) override {}
  void beforeRender() override {}
  void render() override {}
  void renderTrans() override { transparentPasses++; }
  void addImpulseScaled(const Point3 &, const Point3 &, IPhysCar *) override {}
  PhysBody *getBody(int) override { return nullptr; }

  void setAutomaticGearBox(bool) override {}
  bool isAutomatic() override { return true; }
  // The gear changes at once, so the next getGearStep already returns it.
  void requestGear(int32_t s) override { gearStep = s; }
  int32_t getGearStep() override { return gearStep; }
  float getEngineRPM() override { return rpm; }
  void setNitro(float) override {}
  void setClutch(float x) override
  {
    clutch = x;
    clutchCalls++;
  }
};

// The identity rotation moved to p, so a car given this matrix faces +z.
TMatrix at(const Point3 &p);

// A controller whose answers are set directly.
struct FakeController final : ICarController
{
  // The defaults are a released control: no steering, no pedals and no handbrake.
  float steer = 0, gas = 0, brake = 0;
  bool hand = false;
  void update(IPhysCar *, float) override {}
  float getSteeringAngle() override { return steer; }
  float getGasFactor() override { return gas; }
  float getBrakeFactor() override { return brake; }
  bool getHandbrakeState() override { return hand; }
  void disable(bool) override {}
};

// A car's player that only hands out its controller.
struct FakeDriver final : ICarDriver
{
  // Not owned. Null stands for a driver without a controller.
  ICarController *controller = nullptr;
  bool isSubOf(unsigned) override { return false; }
  ICarController *getController() override { return controller; }
  // Damage that FakeCar::addImpulse reports ends here without a trace.
  void onDamage(IPhysCar *, float) override {}
};
