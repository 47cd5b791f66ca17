// The "PhysCar" game-resource factory and the car build.
#include "physCarRecord.h"
#include "rayCar.h"
#include <debug/mvu_fatal.h>
#include <debug/mvu_sourceUnit.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <ioSys/mvu_genIo.h>
#include <util/mvu_string.h>
#include <vehiclePhys/mvu_physCar.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>


// Builds cars from pack resources and passes the global wheel friction factor through. The factory
// keeps parsed records by data id and turns one, with the resources it refers to, into a counted
// entry, so loadData has to come before createResource. create_phys_car borrows such an entry
// while it makes the body, places two wheels on each axle, sets up the differentials, and then
// gives the reference back.
void setGlobCarWheelFrictMul(float k) { set_glob_car_wheel_frict_mul(k); }
float getGlobCarWheelFrictMul() { return get_glob_car_wheel_frict_mul(); }

namespace
{
// What a car is built from; its address serves as the resource handle. It owns one reference to
// each non-null resource or model below, and destroy gives them up.
struct PhysCarRes
{
  PhysCarRecord record;
  const PhysObjSource *body = nullptr, *frontWheels = nullptr, *rearWheels = nullptr;
  DObject *frontModel = nullptr, *rearModel = nullptr;
  ICarPart *attachments = nullptr;
};

// An entry whose count drops to zero stays loaded until freeUnused, so asking for it again soon
// needs no pack load.
class PhysCarGameResFactory final : public GameResourceFactory
{
public:
  uint32_t classId() override { return PHYSCAR_GAMERES_CLASS; }
  const char *className() override { return "PhysCar"; }
  GameResource *getResource(int resId) override
  {
    Entry *e = findRes(resId);
    if (!e)
    {
      // Loading may add entries and move the vector's storage, so the entry is searched for again
      // afterwards. If it still isn't there the caller gets null.
      load_game_resource_packs(resId);
      e = findRes(resId);
    }
    if (!e)
      return nullptr;
    e->refs++;
    return reinterpret_cast<GameResource *>(e->res);
  }
  void addRef(GameResource *r) override
  {
    if (Entry *e = findObj(r))
      e->refs++;
  }
  void release(GameResource *r) override { drop(findObj(r)); }
  void releaseById(int resId) override { drop(findRes(resId)); }
  bool freeUnused() override
  {
    bool any = false;
    // Backwards, so that erasing doesn't skip an entry. Destroying one gives up its references,
    // which may leave other resources unused in turn.
    for (int i = int(entries.size()) - 1; i >= 0; i--)
      if (entries[i].refs == 0)
      {
        destroy(entries[i].res);
        entries.erase(entries.begin() + i);
        any = true;
      }
    return any;
  }
  void loadData(int dataId, IGenLoad &s) override
  {
    // Data already present under this id is kept, and the stream is left unread.
    for (auto &d : datas)
      if (d.first == dataId)
        return;
    datas.push_back({dataId, PhysCarRecord()});
    read_physcar_data(s, datas.back().second);
  }
  // The references stand in a fixed order: body, front wheels, rear wheels, attachments, front
  // model, rear model. A second call for the same id, or one without loaded data, creates nothing.
  void createResource(int resId, int dataId, const int *refs, int count) override
  {
    if (findRes(resId))
      return;
    const PhysCarRecord *rec = nullptr;
    for (auto &d : datas)
      if (d.first == dataId)
        rec = &d.second;
    if (!rec)
      return;
    // Short lists are allowed: a missing reference becomes -1.
    auto ref = [&](int i) { return i < count ? refs[i] : -1; };
    PhysCarRes *r = new PhysCarRes;
    r->record = *rec;
    // The resource keeps the references of these gets until it is freed.
    r->body = reinterpret_cast<const PhysObjSource *>(get_game_resource_by_id(ref(0)));
    r->frontWheels = reinterpret_cast<const PhysObjSource *>(get_game_resource_by_id(ref(1)));
    r->rearWheels = reinterpret_cast<const PhysObjSource *>(get_game_resource_by_id(ref(2)));
    // The attachments are found by name: the resource may stand in a pack indexed later.
    if (ref(3) >= 0)
    {
      DynString attachments;
      get_game_resource_name(ref(3), attachments);
      r->attachments = reinterpret_cast<ICarPart *>(get_game_resource(attachments.str(), false));
    }
    if (count > 4)
    {
      r->frontModel = reinterpret_cast<DObject *>(get_game_resource_by_id(ref(4)));
      r->rearModel = reinterpret_cast<DObject *>(get_game_resource_by_id(ref(5)));
      // Models carry their own count. One reference is taken on the object before the resource's
      // is released, which is why destroy calls delRef for them.
      if (r->frontModel)
        r->frontModel->addRef(), release_game_resource_by_id(ref(4));
      if (r->rearModel)
        r->rearModel->addRef(), release_game_resource_by_id(ref(5));
    }
    // The count starts at zero, as only getResource and addRef raise it. An entry nobody asks for
    // goes with the next freeUnused.
    entries.push_back({resId, 0, r});
  }
  void reset() override
  {
    datas.clear();
    // Frees every entry whatever its count, so handles given out earlier are invalid afterwards.
    for (Entry &e : entries)
      destroy(e.res);
    entries.clear();
  }

private:
  struct Entry
  {
    int resId, refs;
    PhysCarRes *res;
  };
  Entry *findRes(int resId)
  {
    for (Entry &e : entries)
      if (e.resId == resId)
        return &e;
    return nullptr;
  }
  Entry *findObj(GameResource *r)
  {
    for (Entry &e : entries)
      if (reinterpret_cast<GameResource *>(e.res) == r)
        return &e;
    return nullptr;
  }
  // Unknown handles and counts already at zero are ignored, so a count never goes negative.
  // Nothing is freed here.
  static void drop(Entry *e)
  {
    if (e && e->refs > 0)
      e->refs--;
  }
  static void destroy(PhysCarRes *r)
  {
    for (const PhysObjSource *body : {r->body, r->frontWheels, r->rearWheels})
      if (body)
        release_game_resource(reinterpret_cast<GameResource *>(const_cast<PhysObjSource *>(body)));
    if (r->attachments)
      release_game_resource(reinterpret_cast<GameResource *>(r->attachments));
    if (r->frontModel)
      r->frontModel->delRef();
    if (r->rearModel)
      r->rearModel->delRef();
    delete r;
  }
  std::vector<std::pair<int, PhysCarRecord>> datas;
  std::vector<Entry> entries;
};

void light_parts(PhysSystemInstance *object)
{
  for (int i = 0; object && i < object->partCount(); i++)
    if (PhysRenderInstance *part = object->getPart(i))
      part->setLighting(DEFAULT_CAR_LIGHTING);
}

// Adds the two wheels of one axle; axle 0 is the front. The record describes one side and the
// other is its mirror image.
void add_axle(RayCar &car, const PhysCarRes &r, const TMatrix &b2m, int axle, PhysWorld *world, DObject *model)
{
  const RayCarWheelParams &p = r.record.axle[axle].wheel;
  // Normalized because the matrix comes partly from pack data and may carry a scale.
  const Point3 axleAxis = b2m.transformDir({1, 0, 0}).normalized();
  const Point3 susp = b2m.transformDir(r.record.suspDir).normalized();
  // Without rear wheels of their own, the rear axle uses the front ones.
  const PhysObjSource *wheelRes = axle == 0 ? r.frontWheels : (r.rearWheels ? r.rearWheels : r.frontWheels);
  for (int side = 0; side < 2; side++)
  {
    Point3 a = p.attach;
    // Mirrored before b2m is applied, so the symmetry plane is that of the model: an attach x of
    // 0.8 gives wheels at 0.8 and -0.8.
    if (side)
      a.x = -a.x;
    DObject *m = model;
    if (wheelRes)
    {
      // The wheel's own physics object brings the model: its first part's.
      PhysSystemInstance *w = create_phys_system_instance(wheelRes, world);
      light_parts(w);
      const auto first = std::find_if(wheelRes->models.begin(), wheelRes->models.end(), [](DObject *o) { return o != nullptr; });
      m = first != wheelRes->models.end() ? *first : nullptr;
      delete w;
    }
    car.addWheel(m, b2m * a, axleAxis, susp, axle == 0, side != 0, p);
  }
}
} // namespace

void register_physcar_factory()
{
  // A repeated call does nothing; the single factory lives until the program ends.
  static PhysCarGameResFactory *factory = nullptr;
  if (factory)
    return;
  factory = new PhysCarGameResFactory;
  register_game_resource_factory(factory);
}

IPhysCar *create_phys_car(const char *name, const TMatrix &tm, PhysWorld *world, bool noEffects)
{
  // This reference keeps r alive during the build and is released at the end.
  GameResource *h = get_game_resource(name);
  auto *r = reinterpret_cast<PhysCarRes *>(h);
  PhysSystemInstance *obj = r && r->body && world ? create_phys_system_instance(r->body, world) : nullptr;
  // One check covers an unknown name, a resource without a body, a null world and a physics system
  // with no bodies.
  if (!obj || !obj->getSystem() || !obj->getSystem()->bodyCount())
  {
    delete obj;
    MVU_FATAL("Can't create phys body for car '%s'", name);
  }
  const TMatrix P = obj->getSystem()->getBody(0)->getTm();
  // Takes points of the record, such as the wheel attachments, into the frame of the first body at
  // its pose on creation.
  const TMatrix b2m = inverse(P) * r->record.modelTm;
  RayCar *car = new RayCar(name, obj, b2m, r->record.box, r->record.sphere, noEffects);
  light_parts(obj);
  // Without a rear model both axles share the front one's private model.
  const DObjectRef<DObject> front = private_model(r->frontModel), rear = r->rearModel ? private_model(r->rearModel) : front;
  add_axle(*car, *r, b2m, 0, world, front.get());
  add_axle(*car, *r, b2m, 1, world, rear.get());
  // Comes after both axles, when all four wheels are in place.
  car->setupDifferentials();
  car->setTm(tm);
  if (r->attachments)
    car->setAttachment(r->attachments->clone());
  release_game_resource(h);
  return car;
}
