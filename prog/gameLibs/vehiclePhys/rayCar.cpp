// Construction, configuration and the operations of the ray car that are not its physics step.
#include "rayCar.h"
#include <dataBlock/mvu_dataBlock.h>
#include <cstring>
#include <debug/mvu_fatal.h>
#include <gameRes/mvu_gameResSystem.h>
#include <debug/mvu_sourceUnit.h>
#include <dynPaint/mvu_dynPaint.h>
#include <scene/mvu_physMat.h>
#include <shaders/mvu_dynSceneRes.h>
#include <vehiclePhys/mvu_modelDeformer.h>
#include <vehiclePhys/mvu_tireTracks.h>
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>


namespace
{
// Links a main body to its car. The constructor adds the entry and the destructor removes it, so
// find_by_body sees only cars that are alive.
struct CarEntry
{
  RayCar *car;
  PhysBody *body;
};
std::vector<CarEntry> &car_list()
{
  // A local static is built on first use, so the list does not depend on the order in which
  // globals are initialised.
  static std::vector<CarEntry> list;
  return list;
}

const DataBlock &empty_block()
{
  static const DataBlock empty;
  return empty;
}

// Lets callers read from an absent block: every lookup then falls back to its default, with no
// null checks at the call site.
const DataBlock &block_or_empty(const DataBlock *b) { return b ? *b : empty_block(); }

// A body model may carry the wheels as nodes of its own: "wheel_fl", "wheel_fr", "wheel_rl",
// "wheel_rr" (front or rear; side 0, at +x, is the left one).
int body_wheel_node(PhysRenderInstance *body, bool front, bool side)
{
  if (!body)
    return -1;
  const char name[] = {'w', 'h', 'e', 'e', 'l', '_', front ? 'f' : 'r', side ? 'r' : 'l', 0};
  for (int n = 0; n < body->nodeCount(); n++)
    if (const char *nodeName = body->nodeName(n); nodeName && strcmp(nodeName, name) == 0)
      return n;
  return -1;
}

// The car's block: its name in lower case, else "default".
const DataBlock &car_block(const DataBlock &file, const std::string &name)
{
  std::string lower = name;
  // The cast matters because tolower is undefined for negative values, which a plain char may
  // hold.
  for (char &c : lower)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  // The result refers into file, so the caller must keep its DataBlock alive while reading from
  // it.
  if (const DataBlock *b = file.getBlockByName(lower.c_str()))
    return *b;
  return block_or_empty(file.getBlockByName("default"));
}

void load_preset(DriveLine &line, const DataBlock &file, const char *preset)
{
  const DataBlock *root = file.getBlockByName("pacejka");
  const DataBlock *p = root && preset ? root->getBlockByName(preset) : nullptr;
  // A missing preset is fatal, and so is a null name; a car's block must therefore name a preset
  // that exists under "pacejka".
  if (!p)
    MVU_FATAL("Pacejka params '%s' not found", preset ? preset : "");
  for (int i = 0; i < line.wheelCount(); i++)
    line.wheel(i).pacejka.loadPreset(*p);
}
} // namespace

DynamicRenderableSceneInstance *model_instance(PhysRenderInstance *part)
{
  // Gives null for a null part as well as for a part of another type, so one test at the caller
  // covers both.
  return dynamic_cast<DynamicRenderableSceneInstance *>(part);
}

DObjectRef<DObject> private_model(DObject *model)
{
  // A paintable resource is cloned, so changes to this car's copy do not reach other users of the
  // model. Other models are shared as they are.
  if (model && model->isSubOf(DynPaintResource::classId))
    return DObjectRef<DObject>(static_cast<DynPaintResource *>(model)->clone());
  return DObjectRef<DObject>(model);
}

RayCar *RayCar::find_by_body(const PhysBody *body)
{
  for (const CarEntry &e : car_list())
    if (e.body == body)
      return e.car;
  return nullptr;
}

RayCar::RayCar(const char *car_name, PhysSystemInstance *obj, const TMatrix &body_to_model, const BBox3 &car_box,
  const BSphere3 &car_sphere, bool no_effects) :
  object(obj), name(car_name ? car_name : ""), box(car_box), sphere(car_sphere), noEffects(no_effects)
{
  std::copy(std::begin(DEFAULT_CAR_LIGHTING), std::end(DEFAULT_CAR_LIGHTING), lighting);
  // The object must already have a main body with an actor, since createWheelSet returns null
  // otherwise and the set is used at once.
  wheelSet_ = PhysWheelSet::createWheelSet(mainBody());
  wheelSet_->setDriveCallback(this);
  const bool deformable = makePartsDeformable();
  mainBody()->setGroupsMask(1);
  // The drive line has to exist before readParams, which loads the tyre preset into its wheels. In
  // the same way bodyToModel must be set before refreshCarTm uses it.
  loadDriveLine();
  bodyToModel = body_to_model;
  invBodyToModel = inverse(body_to_model);
  readParams();
  refreshCarTm();
  object->updateRenderInstance();
  if (attachment)
    attachment->setTm(carTm);
  // The pose of node 1 is stored relative to the car. It is read after updateRenderInstance, so
  // the node matrices and carTm describe the same placement.
  if (DynamicRenderableSceneInstance *first = object->partCount() ? model_instance(object->getPart(0)) : nullptr;
      first && first->nodeCount() >= 2)
    bodyNodeTm = inverse(carTm) * first->getNodeTm(1);
  if (deformable && !noEffects)
    createDeformer();
  mainBody()->setContactListener(this);
  car_list().push_back({this, mainBody()});
  wheelMaterial = PhysMat::getMaterialId("rubber");

  // The capsule around the box, along its longest extent.
  const Point3 e = box.lim[1] - box.lim[0];
  // For extents (1.8, 1.4, 4.2) the axis k is 2, the squared radius is 0.81 + 0.49 = 1.3 and the
  // radius about 1.14. The segment then reaches 2.1 - 1.14 = 0.96 to either side of the centre.
  int k = 0;
  for (int i = 1; i < 3; i++)
    if (e[i] > e[k])
      k = i;
  float r2 = 0;
  for (int i = 0; i < 3; i++)
    if (i != k)
      r2 += (e[i] / 2) * (e[i] / 2);
  bounds.radius = std::sqrt(r2);
  bounds.radius2 = r2;
  Point3 c = (box.lim[0] + box.lim[1]) * 0.5f, o;
  o[k] = e[k] / 2 - bounds.radius;
  bounds.localStart = c - o, bounds.localEnd = c + o;
  Point3 d = bounds.localEnd - bounds.localStart;
  float len2 = d * d;
  // updateBounds divides by this squared length, so a segment of no length gets a tiny positive
  // value instead of zero.
  if (!(len2 > 1e-10f))
    len2 = 1e-10f;
  bounds.length2 = len2, bounds.length = std::sqrt(len2);
  bounds.localDir = box.isEmpty() || d * d == 0 ? Point3(1, 0, 0) : d * (1 / std::sqrt(d * d));
  // Signed distances along localDir from the origin to both ends, the start's negated: ends at
  // -0.96 and 0.96 give 0.96 and 0.96. updateBounds shifts them into the world.
  bounds.localStartOfs = -(bounds.localDir * bounds.localStart);
  bounds.localEndOfs = bounds.localDir * bounds.localEnd;
  bounds.worldBoxMin = BBox3().lim[0], bounds.worldBoxMax = BBox3().lim[1];

  // The mass is summed over all bodies of the system, not just the main one.
  PhysSystem *sys = object->getSystem();
  for (int i = 0; i < sys->bodyCount(); i++)
  {
    float m, ix, iy, iz;
    sys->getBody(i)->getMassAndInertia(m, ix, iy, iz);
    totalMass += m;
  }
}

RayCar::~RayCar()
{
  if (attachment)
    attachment->destroy();
  if (lightProbe)
    lightProbe->release();
  for (Wheel &w : wheels)
  {
    delete w.model;
    TireTracks::remove(w.track);
  }
  delete wheelSet_;
  // Fetched before the object is deleted, because mainBody reads through it. Afterwards the
  // pointer is only compared with the list's entries and not followed.
  PhysBody *body = mainBody();
  delete object;
  delete deformer;
  delete line;
  auto &list = car_list();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const CarEntry &e) { return e.car == this || e.body == body; }), list.end());
}

PhysBody *RayCar::mainBody() const
{
  PhysSystem *sys = object ? object->getSystem() : nullptr;
  // Body 0 is the main body by convention throughout this class; an object without a system or
  // bodies gives null.
  return sys && sys->bodyCount() ? sys->getBody(0) : nullptr;
}

PhysBody *RayCar::getBody(int index)
{
  PhysSystem *sys = object->getSystem();
  return index >= 0 && index < sys->bodyCount() ? sys->getBody(index) : nullptr;
}

bool RayCar::makePartsDeformable()
{
  bool any = false;
  for (int i = 0; i < object->partCount(); i++)
  {
    DynamicRenderableSceneInstance *inst = model_instance(object->getPart(i));
    DynamicRenderableSceneLodsResource *res = inst ? inst->getLods() : nullptr;
    if (!res || !res->isSubOf(DynPaintResource::classId))
      continue;
    // The part is switched to its own clone, so this must run before createDeformer collects the
    // instances. The result tells the constructor whether a deformer has anything to work on.
    DObjectRef<DynamicRenderableSceneLodsResource> copy(res->clone());
    object->setRenderModel(i, copy.get());
    any = true;
  }
  return any;
}

void RayCar::createDeformer()
{
  DataBlock common;
  common.load(CAR_COMMON_FILE);
  const DataBlock *params = common.getBlockByName("ModelDeformer");
  // Without a "ModelDeformer" block the car simply has no deformer.
  if (!params)
    return;
  deformer = new ModelDeformer(params);
  // The meshes are registered with the current carTm, which therefore has to be refreshed
  // beforehand.
  for (int i = 0; i < object->partCount(); i++)
    if (DynamicRenderableSceneInstance *inst = model_instance(object->getPart(i)))
      deformer->addMesh(inst, carTm);
}

ICarController *RayCar::controller() const { return driver ? driver->getController() : nullptr; }

void RayCar::loadDriveLine()
{
  DataBlock file;
  file.load(CAR_PARAMS_FILE);
  // Overwrites the pointer without freeing the previous drive line; reloadParams keeps the old one
  // and deletes it itself.
  line = new DriveLine(4);
  line->load(car_block(file, name));
}

void RayCar::readParams()
{
  DataBlock file;
  file.load(CAR_PARAMS_FILE);
  const DataBlock &car = car_block(file, name);
  // The file holds degrees and the member radians: 35 becomes about 0.611. As with the other
  // values here, the current value is the default, so a key absent on reload leaves the setting as
  // it was.
  maxSteer = car.getReal("maxWheelAng", maxSteer * 180 / float(M_PI)) * float(M_PI) / 180;
  brakeTorque = car.getReal("brakeTorque", brakeTorque);
  handbrakeTorque = car.getReal("handbrakeTorque", handbrakeTorque);
  brakeForceAdjustK = car.getReal("brakeForceAdjustK", brakeForceAdjustK);
  const DataBlock &susp = block_or_empty(car.getBlockByName("suspension"));
  const DataBlock *front = susp.getBlockByName("front"), *rear = susp.getBlockByName("rear");
  // The fallback works on whole blocks, not on single keys: if "front" exists but lacks spring_k,
  // the old value stays and the one in "suspension" is not consulted.
  const DataBlock &f = front ? *front : susp, &r = rear ? *rear : susp;
  frontSpring = f.getReal("spring_k", frontSpring);
  frontDampUp = f.getReal("spring_kd_up", frontDampUp);
  frontDampDown = f.getReal("spring_kd_down", frontDampDown);
  rearSpring = r.getReal("spring_k", rearSpring);
  rearDampUp = r.getReal("spring_kd_up", rearDampUp);
  rearDampDown = r.getReal("spring_kd_down", rearDampDown);
  load_preset(*line, file, car.getStr("pacejka", nullptr));
}

void RayCar::applySprings()
{
  for (int i = 0; i < int(wheels.size()); i++)
    wheelSet_->setSpring(i, wheels[i].front ? frontSpring : rearSpring, wheels[i].front ? frontDampUp : rearDampUp);
}

void RayCar::addWheel(DObject *model, const Point3 &attach, const Point3 &axle, const Point3 &suspAxis, bool front, bool side,
  const RayCarWheelParams &p)
{
  // The set hands out the index, and wheels is grown to match, so the same i addresses the wheel
  // in both.
  const int i = wheelSet_->addWheel(p.radius, axle, wheelMaterial);
  if (int(wheels.size()) < i + 1)
    wheels.resize(i + 1);
  Wheel &w = wheels[i];
  w.driven = p.driven, w.steerable = front, w.front = front, w.side = side;
  w.slip.reset();
  wheelSet_->setTyreForceProvider(1u << i, this);
  w.model = make_phys_render_instance(model);
  // A wheel without a model of its own is looked up as a node of the body model, where bodyNode
  // may end up as -1.
  if (w.model)
    w.model->setMainNode(w.model->nodeCount() ? 0 : -1);
  else
    w.bodyNode = body_wheel_node(object->partCount() ? object->getPart(0) : nullptr, front, side);
  wheelSet_->setWheelMass(i, p.mass);
  // Has to come before setSpring, which scales by the travel stored here.
  wheelSet_->setSuspension(i, attach, suspAxis, p.suspMin, p.suspMax, p.suspRest, -1, -1);
  wheelSet_->setSpring(i, front ? frontSpring : rearSpring, front ? frontDampUp : rearDampUp);
  w.track = noEffects ? nullptr : TireTracks::create();
  // Without a receiver the contact callback does not compute slides, so for a car with no effects
  // getSlide and wheelsSlide report nothing.
  if (!noEffects)
    wheelSet_->setContactReceiver(i, this);
  // The drive line is made for four wheels; a wheel beyond that still rolls in the set but has no
  // drive record. The inertia is the same solid disc formula that setWheelMass uses, 0.9 for 20 kg
  // and 0.3 m.
  if (i < line->wheelCount())
  {
    DriveWheel &d = line->wheel(i);
    d.radius = p.radius, d.mass = p.mass, d.inertia = 0.5f * p.mass * p.radius * p.radius;
  }
}

void RayCar::setupDifferentials()
{
  DataBlock file;
  file.load(CAR_PARAMS_FILE);
  const DataBlock &car = car_block(file, name);
  // Call after all wheels are added. The first two wheels of each axle, in the order they were
  // added, form its pair, and the driven flag of the first decides for both.
  std::vector<int> front, rear;
  for (int i = 0; i < int(wheels.size()) && i < line->wheelCount(); i++)
    (wheels[i].front ? front : rear).push_back(i);
  if (front.size() >= 2 && wheels[front[0]].driven)
    line->addDifferential(front[0], front[1], block_or_empty(car.getBlockByName("diffFront")));
  if (rear.size() >= 2 && wheels[rear[0]].driven)
    line->addDifferential(rear[0], rear[1], block_or_empty(car.getBlockByName("diffRear")));
  line->clutch.centerPowerRatio = car.getReal("centerDiffPowerRatio", 0.5f);
  // Wheel speeds return to zero here, so a reload of the parameters also stops the wheels' spin.
  wheelSet_->resetWheels();
}

void RayCar::reloadParams()
{
  // The old line must outlive the copying below. Both lines come from loadDriveLine and so have
  // the same wheel count, which makes the shared index valid.
  DriveLine *old = line;
  loadDriveLine();
  // The wheels' sizes come from the car's build, not from the parameters.
  for (int i = 0; i < line->wheelCount(); i++)
  {
    DriveWheel &d = line->wheel(i);
    d.radius = old->wheel(i).radius, d.mass = old->wheel(i).mass, d.inertia = old->wheel(i).inertia;
  }
  delete old;
  // From here on the order matters: readParams puts the tyre preset into the new line and updates
  // the spring values, which applySprings then passes to the shapes.
  setupDifferentials();
  readParams();
  applySprings();
}

void RayCar::setWheelParamsPreset(const char *preset)
{
  DataBlock file;
  file.load(CAR_PARAMS_FILE);
  load_preset(*line, file, preset);
}

void RayCar::setWheelsModel(const char *resName)
{
  GameResource *h = get_game_resource(resName);
  // An unknown resource leaves the present wheel models in place.
  if (!h)
    return;
  // One private copy serves all wheels of this car. The reference keeps it alive while the
  // instances are made, and the resource handle is released only after that.
  const DObjectRef<DObject> model = private_model(reinterpret_cast<DObject *>(h));
  for (Wheel &w : wheels)
  {
    delete w.model;
    w.model = make_phys_render_instance(model.get());
    if (w.model)
      w.model->setMainNode(w.model->nodeCount() ? 0 : -1);
  }
  release_game_resource(h);
}

void RayCar::setDeformer(ModelDeformer *d)
{
  // The car takes ownership, as its destructor deletes the deformer. The attachment is attached
  // again so that it meets the car with the new deformer in place.
  deformer = d;
  if (attachment)
    attachment->attach(this);
}

void RayCar::setAttachment(ICarPart *part)
{
  // The previous part is detached but not destroyed, so it is the caller's again; the one still
  // attached at the end is destroyed with the car.
  if (attachment)
    attachment->attach(nullptr);
  attachment = part;
  if (attachment)
    attachment->attach(this);
}

void RayCar::setLightProbe(ICarLightProbe *probe)
{
  // Setting the same probe again must not release it, since it stays in use.
  if (lightProbe && lightProbe != probe)
    lightProbe->release();
  lightProbe = probe;
}

void RayCar::setAutomaticGearBox(bool on)
{
  if (on)
    line->gearbox.flags |= DriveGearbox::AUTOMATIC;
  else
    line->gearbox.flags &= ~DriveGearbox::AUTOMATIC;
}

// ---- placement and queries ----

void RayCar::refreshCarTm()
{
  // In the ghost and disabled states the body is out of play and ghostTm is the truth; otherwise
  // the pose follows the body. getSpeed and setTm split the states the same way.
  if (physState == CAR_PHYS_GHOST || physState == CAR_PHYS_DISABLED)
    carTm = ghostTm;
  else if (PhysBody *b = mainBody())
    carTm = b->getTm() * bodyToModel;
}

Point3 RayCar::getSpeed()
{
  if (physState == CAR_PHYS_GHOST || physState == CAR_PHYS_DISABLED)
    return ghostVelocity;
  return to_point3(mainBody()->getActor()->getLinearVelocity());
}

Point3 RayCar::getAngularVelocity() { return to_point3(mainBody()->getActor()->getAngularVelocity()); }

void RayCar::setTm(const TMatrix &m)
{
  if (physState == CAR_PHYS_GHOST || physState == CAR_PHYS_DISABLED)
    ghostTm = m;
  else
    mainBody()->setTm(m * invBodyToModel);
  carTm = m;
  if (lightProbe)
    lightProbe->setPos(m.col[3], true);
}

void RayCar::setSpeed(float v)
{
  // The speed runs along the car's direction, so a negative value drives it backwards. A physical
  // car also loses its spin.
  Point3 vel = getDirection() * v;
  if (physState == CAR_PHYS_ACTIVE || physState == CAR_PHYS_SLEEPING)
  {
    mainBody()->setLinearVelocity(vel);
    mainBody()->setAngularVelocity(Point3());
  }
  else
    ghostVelocity = vel;
}

void RayCar::setAngularVelocity(const Point3 &w) { mainBody()->setAngularVelocity(w); }

float RayCar::getSteerAngle()
{
  float sum = 0;
  int n = 0;
  for (int i = 0; i < int(wheels.size()); i++)
    if (wheels[i].steerable)
      sum -= wheelSet_->getSteerAngle(i), n++; // the set's degrees have the controller's opposite sign
  // The mean over the steered wheels, in radians: set angles of -10 and -12 degrees give 11
  // degrees, about 0.192. A car without steered wheels gives 0.
  return n ? sum / n * float(M_PI) / 180 : 0;
}

Point3 RayCar::getWheelLocalPos(int i)
{
  if (i < 0 || i >= int(wheels.size()))
    return Point3();
  return invBodyToModel * wheelSet_->getWheel(i)->getWheelCentre();
}

float RayCar::getWheelAxleSpeed(int i) { return i >= 0 && i < int(wheels.size()) ? wheelSet_->getAxleSpeed(i) : 0; }

TMatrix RayCar::getRenderTm()
{
  TMatrix m = bodyNodeTm;
  // Exchanging two columns reverses the handedness of the matrix. The result is relative to the
  // car, as bodyNodeTm is, and not a world pose.
  std::swap(m.col[1], m.col[2]);
  return m;
}

void RayCar::setPhysState(int32_t state)
{
  // Repeating the current state does nothing, so the resets and wake-ups below happen only on a
  // real change.
  if (state == physState || state < CAR_PHYS_ACTIVE || state > CAR_PHYS_DISABLED)
    return;
  const int32_t old = physState;
  const bool wasGhost = old == CAR_PHYS_GHOST || old == CAR_PHYS_DISABLED;
  PhysBody *body = mainBody();
  if (state == CAR_PHYS_GHOST || state == CAR_PHYS_DISABLED)
  {
    // Only a physical car hands over its pose; going from ghost to disabled must keep the ghostTm
    // already in use.
    if (!wasGhost)
      ghostTm = carTm;
    body->setGroupsMask(0);
    body->getActor()->putToSleep();
    if (state == CAR_PHYS_DISABLED)
      visible = false;
  }
  else
  {
    body->setGroupsMask(1);
    if (wasGhost)
    {
      // The body is placed directly, because setTm still sees the old state here and would write
      // ghostTm instead.
      body->setTm(ghostTm * invBodyToModel);
      ghostVelocity = Point3();
    }
    if (state == CAR_PHYS_ACTIVE)
      body->getActor()->wakeUp(0.4f);
    else
      body->getActor()->putToSleep();
  }
  // Leaving the disabled state starts the drive line and tyre slips afresh, whereas a plain ghost
  // keeps them.
  if (old == CAR_PHYS_DISABLED)
  {
    line->reset();
    resetDriveLineWheels();
    resetSlips();
  }
  // Must be set before refreshCarTm, which picks the source of the pose by state.
  physState = state;
  refreshCarTm();
}

void RayCar::resetDriveLineWheels()
{
  for (int i = 0; i < line->wheelCount(); i++)
  {
    DriveWheel &d = line->wheel(i);
    d.omega = d.brakeTorque = d.tyreTorque = 0;
  }
}

void RayCar::resetSlips()
{
  for (Wheel &w : wheels)
    w.slip.reset();
}

void RayCar::postReset()
{
  // Motion is cleared everywhere it is stored: in the body, the drive line, the tyre slips and the
  // wheel shapes. Leaving one out would let old spin feed back into the others.
  parked = false;
  NxActor *a = mainBody()->getActor();
  a->wakeUp(0.4f);
  mainBody()->setAngularVelocity(Point3());
  mainBody()->setLinearVelocity(Point3());
  line->reset();
  resetDriveLineWheels();
  resetSlips();
  wheelSet_->resetWheels();
}

bool RayCar::traceRay(const Point3 &start, const Point3 &dir, float &maxDist, Point3 *normal)
{
  PhysBody *body = mainBody();
  // Ghost and disabled cars cannot be hit. On a miss maxDist and normal stay untouched; on a hit
  // maxDist becomes the hit distance.
  if (!body || physState == CAR_PHYS_GHOST || physState == CAR_PHYS_DISABLED)
    return false;
  NxActor *a = body->getActor();
  NxRay ray{to_nx(start), to_nx(dir)};
  bool hitAny = false;
  NxRaycastHit hit, last;
  for (NxU32 i = 0; i < a->getNbShapes(); i++)
    if (a->getShapes()[i]->raycast(ray, maxDist, 84, hit, !hitAny))
      hitAny = true, last = hit;
  if (!hitAny)
    return false;
  maxDist = last.distance;
  if (normal)
    *normal = to_point3(last.worldNormal);
  return true;
}

CarBounds *RayCar::updateBounds(CarBounds *out)
{
  const TMatrix &m = carTm;
  bounds.worldStart = m * bounds.localStart;
  bounds.worldEnd = m * bounds.localEnd;
  bounds.worldDelta = bounds.worldEnd - bounds.worldStart;
  bounds.worldDir = m.transformDir(bounds.localDir);
  // The dot product of this with a point's offset from worldStart gives its fraction along the
  // segment, 0 at the start and 1 at the end.
  bounds.worldDeltaByLen2 = bounds.worldDelta * (1 / bounds.length2);
  // Moving the car by 10 along worldDir turns offsets of 0.96 and 0.96 into -9.04 and 10.96. This
  // relies on carTm being free of scale.
  float shift = bounds.worldDir * m.col[3];
  bounds.worldStartOfs = bounds.localStartOfs - shift;
  bounds.worldEndOfs = bounds.localEndOfs + shift;
  for (int i = 0; i < 3; i++)
  {
    bounds.worldBoxMin[i] = std::min(bounds.worldStart[i], bounds.worldEnd[i]) - bounds.radius;
    bounds.worldBoxMax[i] = std::max(bounds.worldStart[i], bounds.worldEnd[i]) + bounds.radius;
  }
  *out = bounds;
  return out;
}

BBox3 RayCar::getBoundBox()
{
  BBox3 out;
  if (box.isEmpty())
    return out;
  // All eight corners are transformed, since a turned box needs them to find its new limits; an
  // empty box stays empty.
  for (int i = 0; i < 8; i++)
    out += carTm * box.point(i);
  return out;
}

Point3 RayCar::getMassCenter() { return mainBody()->getTm().col[3]; }

int32_t RayCar::wheelsOnGround()
{
  int n = 0;
  for (int i = 0; i < int(wheels.size()); i++)
    n += wheelSet_->hasContact(i);
  return n;
}

int32_t RayCar::wheelsSlide()
{
  int n = 0;
  for (int i = 0; i < int(wheels.size()); i++)
  {
    float lng = 0, lat = 0;
    // getSlide already filters out small slides and sleeping cars. Only the sideways part counts
    // here, so a wheel spinning straight ahead is not included.
    if (wheelSet_->getSlide(i, lng, lat) && std::fabs(lat) > 10)
      n++;
  }
  return n;
}

PhysRenderInstance *RayCar::getBodyModel(int part)
{
  return part >= 0 && part < object->partCount() ? object->getPart(part) : nullptr;
}

PhysRenderInstance *RayCar::getWheelModel(int wheel)
{
  return wheel >= 0 && wheel < int(wheels.size()) ? wheels[wheel].model : nullptr;
}

float RayCar::getVisibilityRange()
{
  const DynamicRenderableSceneInstance *first = object->partCount() ? model_instance(object->getPart(0)) : nullptr;
  // The range of the last level of detail, or 0 if the first part has none.
  return first && first->getLods() && !first->getLods()->lods.empty() ? first->getLods()->lods.back().range : 0;
}

BSphere3 RayCar::getBoundingSphere()
{
  // A negative radius marks an empty sphere, which is passed through because scaling would give it
  // a positive r2.
  if (sphere.r < 0)
    return sphere;
  BSphere3 s;
  s.c = carTm * sphere.c;
  // The largest axis scale keeps the sphere enclosing under uneven scaling: radius 3 with scales
  // 1, 1 and 2 becomes 6.
  float scale = std::max({carTm.col[0].length(), carTm.col[1].length(), carTm.col[2].length()});
  s.r = sphere.r * scale;
  s.r2 = s.r * s.r;
  return s;
}
