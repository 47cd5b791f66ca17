// Scenes: the Bullet world, filtering, materials, actor pairs and the fixed-step loop.
#include "nx_local.h"

namespace nx
{
namespace
{
// Works on all 32 bits of a word at once: with a = 6 and b = 3, AND gives 2, OR gives 7 and XOR
// gives 5. The negated operations turn two zero words into ~0, so empty masks can still give
// masksPass a nonzero result.
NxU32 apply_op(NxFilterOp op, NxU32 a, NxU32 b)
{
  switch (op)
  {
    case NX_FILTEROP_AND: return a & b;
    case NX_FILTEROP_OR: return a | b;
    case NX_FILTEROP_XOR: return a ^ b;
    case NX_FILTEROP_NAND: return ~(a & b);
    case NX_FILTEROP_NOR: return ~(a | b);
    case NX_FILTEROP_NXOR: return ~(a ^ b);
    case NX_FILTEROP_SWAP_AND: return a & b;
  }
  // An operation outside the list clears the word. As ops[2] it would make the whole result zero,
  // and masksPass would then answer true only when filterBool is false.
  return 0;
}

NxGroupsMask apply_op(NxFilterOp op, const NxGroupsMask &a, const NxGroupsMask &b)
{
  return {apply_op(op, a.bits0, b.bits0), apply_op(op, a.bits1, b.bits1), apply_op(op, a.bits2, b.bits2),
    apply_op(op, a.bits3, b.bits3)};
}

// The key ignores the order of the actors: ids 7 and 3 give (3, 7) either way round, so flags set
// for (a, b) are found for (b, a). It is built from ids, not addresses, so an actor allocated
// where a released one stood does not match the old entries.
std::pair<NxU32, NxU32> pair_key(const NxActor &a, const NxActor &b)
{
  NxU32 x = static_cast<const ActorImpl &>(a).id, y = static_cast<const ActorImpl &>(b).id;
  return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

// The shapes of a Bullet object: the actor's solid shapes for its body, the one shape of a static object.
template <class F>
bool any_shape(const btCollisionObject *o, F f)
{
  ActorImpl &a = actor_of(o);
  if (!a.dynamic)
  {
    // Child index -1 asks for the object's own shape; shape_of answers null for it if the object
    // holds a compound.
    ShapeImpl *s = shape_of(o, -1);
    return s && f(*s);
  }
  // Shapes without a Bullet shape, such as wheels, are skipped: they have nothing to touch with.
  for (NxShape *s : a.shapes)
    if (a.impl(s)->shape && f(*a.impl(s)))
      return true;
  return false;
}

// Whether two objects may touch: some pair of their shapes passes the scene's filter.
bool objects_collide(const btCollisionObject *o0, const btCollisionObject *o1)
{
  if (!o0->getUserPointer() || !o1->getUserPointer())
    return true; // not the layer's
  // Two static actors never collide, and the actor-level test comes before the shapes because it
  // is one map lookup, while the shape test may visit every pair.
  ActorImpl &a = actor_of(o0), &b = actor_of(o1);
  if ((!a.dynamic && !b.dynamic) || !a.scene.actorsMayCollide(a, b))
    return false;
  // One passing pair of shapes is enough, so true speaks for the objects as a whole and not for
  // any particular pair of their shapes.
  return any_shape(o0, [&](const ShapeImpl &x) { return any_shape(o1, [&](const ShapeImpl &y) { return a.scene.shapesCollide(x, y); }); });
}

class Filter final : public btOverlapFilterCallback
{
public:
  bool needBroadphaseCollision(btBroadphaseProxy *p0, btBroadphaseProxy *p1) const override
  {
    return objects_collide(static_cast<btCollisionObject *>(p0->m_clientObject), static_cast<btCollisionObject *>(p1->m_clientObject));
  }
};

// Masks and groups may change while a pair overlaps: each step asks again, and a pair that no longer
// collides drops its contacts.
void near_callback(btBroadphasePair &pair, btCollisionDispatcher &dispatcher, const btDispatcherInfo &info)
{
  auto *o0 = static_cast<btCollisionObject *>(pair.m_pProxy0->m_clientObject);
  auto *o1 = static_cast<btCollisionObject *>(pair.m_pProxy1->m_clientObject);
  if (objects_collide(o0, o1))
    return btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  // The algorithm is null until the pair has been through the default callback. Its manifolds are
  // emptied but not freed, since they still belong to the algorithm, which can fill them again if
  // the pair is allowed later.
  if (pair.m_algorithm)
  {
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); i++)
      manifolds[i]->clearManifold();
  }
}
} // namespace

ActorImpl &actor_of(const btCollisionObject *object) { return *static_cast<ActorImpl *>(object->getUserPointer()); }

ShapeImpl *shape_of(const btCollisionObject *object, int childIndex)
{
  const btCollisionShape *s = object->getCollisionShape();
  if (s->isCompound())
  {
    auto *c = static_cast<const btCompoundShape *>(s);
    // Callers pass -1 when they have no child, so a compound then answers null instead of reading
    // outside its child list.
    if (childIndex < 0 || childIndex >= c->getNumChildShapes())
      return nullptr;
    s = c->getChildShape(childIndex);
  }
  return layer_shape(s);
}

NxScene &MaterialImpl::getScene() { return scene; }

SceneImpl::SceneImpl(NxPhysicsSDK &sdk, const NxSceneDesc &d) : sdk(sdk), desc(d)
{
  // All bits set: every group collides with every other until setGroupCollisionFlag clears a pair.
  for (NxU32 &g : groupFlags)
    g = ~0u;
  // Several points per convex contact in one step: boxes land flat instead of tipping on one corner.
  config.setConvexConvexMultipointIterations();
  // Bullet looks the algorithm up by the ordered pair of shape types, so each pairing is
  // registered both ways round. With only one order, the other would fall back to Bullet's default
  // algorithm.
  for (int convex : {BOX_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE})
  {
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, convex, &roundConvex);
    dispatcher.registerCollisionCreateFunc(convex, SPHERE_SHAPE_PROXYTYPE, &roundConvex);
  }
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &boxMesh);
  dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &meshBox);
  world.setGravity(bt(desc.gravity));
  filter = std::make_unique<Filter>();
  // Bullet keeps only the raw pointer; the scene owns the filter and has to keep it as long as the
  // pair cache may call it.
  world.getPairCache()->setOverlapFilterCallback(filter.get());
  dispatcher.setNearCallback(near_callback);
  world.getSolverInfo().m_numIterations = 10;
  // Boxes against triangles by face clipping (their polyhedral features), not by one GJK point.
  world.getDispatchInfo().m_enableSatConvex = true;
  // Penetration is resolved apart from the velocities: a bounce never gains energy from it.
  world.getSolverInfo().m_splitImpulse = true;
  // Bullet splits the impulse only for penetrations at or below this threshold, so the huge value
  // makes it apply at any depth.
  world.getSolverInfo().m_splitImpulsePenetrationThreshold = BT_LARGE_FLOAT;
  // The default material must be the first one pushed: index 0 is what material() falls back to
  // and what releaseMaterial refuses to delete.
  NxMaterialDesc defaults;
  defaults.staticFriction = defaults.dynamicFriction = 0.5f;
  materials.push_back(new MaterialImpl(*this, 0, defaults));
}

SceneImpl::~SceneImpl()
{
  for (JointImpl *j : joints)
    delete j;
  for (NxActor *a : actors)
    delete static_cast<ActorImpl *>(a);
  for (MaterialImpl *m : materials)
    delete m;
}

NxActor *SceneImpl::createActor(const NxActorDesc &d)
{
  if (!d.isValid())
  {
    NX_ERROR("createActor: desc.isValid() failed");
    return nullptr;
  }
  // Every shape is checked before the actor is constructed, so a refused description leaves
  // neither a half-built actor nor a used-up id.
  for (const NxShapeDesc *s : d.shapes)
    if (!materialExists(s->materialIndex))
    {
      NX_ERROR("createActor: shape material %u does not exist", unsigned(s->materialIndex));
      return nullptr;
    }
    else if (d.body && (s->type == NX_SHAPE_MESH || s->type == NX_SHAPE_HEIGHTFIELD))
    {
      NX_ERROR("createActor: a dynamic actor cannot have a triangle mesh or heightfield shape");
      return nullptr;
    }
  ActorImpl *a = new ActorImpl(*this, d, nextActorId++);
  actors.push_back(a);
  return a;
}

void SceneImpl::releaseActor(NxActor &actor)
{
  // Joints go first, while the actor they point to still exists. After an erase the index stays
  // put, because the next joint has moved into that slot.
  for (size_t i = 0; i < joints.size();)
    if (joints[i]->actors[0] == &actor || joints[i]->actors[1] == &actor)
    {
      delete joints[i];
      joints.erase(joints.begin() + i);
    }
    else
      i++;
  for (size_t i = 0; i < actors.size(); i++)
    if (actors[i] == &actor)
    {
      // The id is read before the delete and used to drop every pair entry naming the actor, on
      // either side of the key. Otherwise entries for dead actors would pile up in both maps.
      NxU32 id = static_cast<ActorImpl &>(actor).id;
      std::erase_if(pairFlags, [id](const auto &p) { return p.first.first == id || p.first.second == id; });
      std::erase_if(touching, [id](const auto &p) { return p.first.first == id || p.first.second == id; });
      delete static_cast<ActorImpl *>(actors[i]);
      actors.erase(actors.begin() + i);
      return;
    }
}

NxJoint *SceneImpl::createJoint(const NxJointDesc &d)
{
  if (!d.isValid())
  {
    NX_ERROR("createJoint: desc.isValid() failed");
    return nullptr;
  }
  JointImpl *j = new JointImpl(*this, d);
  joints.push_back(j);
  return j;
}

void SceneImpl::releaseJoint(NxJoint &joint)
{
  for (size_t i = 0; i < joints.size(); i++)
    if (joints[i] == &joint)
    {
      delete joints[i];
      joints.erase(joints.begin() + i);
      return;
    }
}

NxMaterial *SceneImpl::createMaterial(const NxMaterialDesc &d)
{
  if (!d.isValid())
  {
    NX_ERROR("createMaterial: desc.isValid() failed");
    return nullptr;
  }
  // The search starts at 1, as slot 0 holds the default, and takes the lowest released slot before
  // growing the list. With slots 0, 1 and 3 in use the new material gets index 2.
  size_t index = 1;
  while (index < materials.size() && materials[index])
    index++;
  // The highest index handed out is 0xFFFE.
  if (index >= 0xFFFF)
  {
    NX_ERROR("createMaterial: too many materials");
    return nullptr;
  }
  MaterialImpl *m = new MaterialImpl(*this, NxMaterialIndex(index), d);
  if (index == materials.size())
    materials.push_back(m);
  else
    materials[index] = m;
  return m;
}

void SceneImpl::releaseMaterial(NxMaterial &material)
{
  NxMaterialIndex i = material.getMaterialIndex();
  if (i == 0)
    return; // the default material stays
  if (materialExists(i))
  {
    delete materials[i];
    // The slot is emptied, not erased, so the other materials keep their indices. Shapes still
    // holding this index get the default from material() until the slot is filled again.
    materials[i] = nullptr;
  }
}

NxMaterial *SceneImpl::getMaterialFromIndex(NxMaterialIndex index) { return materialExists(index) ? materials[index] : nullptr; }

NxU32 SceneImpl::getNbMaterials() const
{
  // Released slots are not counted, so the result is no upper bound for valid indices: after
  // releasing 1 of 0, 1 and 2 it is 2, yet index 2 is still in use.
  NxU32 n = 0;
  for (MaterialImpl *m : materials)
    n += m != nullptr;
  return n;
}

const MaterialImpl &SceneImpl::material(NxMaterialIndex index) const { return *materials[materialExists(index) ? index : 0]; }

void SceneImpl::setGravity(const NxVec3 &g)
{
  desc.gravity = g;
  world.setGravity(bt(g));
  // Bullet's world passes its gravity on to active bodies only; this loop reaches the sleeping
  // ones as well, and leaves out those with gravity disabled.
  for (NxActor *a : actors)
    if (ActorImpl *ai = static_cast<ActorImpl *>(a); ai->body && !(ai->bodyFlags & NX_BF_DISABLE_GRAVITY))
      ai->body->setGravity(bt(g));
}

void SceneImpl::setGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b, bool enable)
{
  if (a >= 32 || b >= 32)
  {
    NX_ERROR("setGroupCollisionFlag: group %u or %u is 32 or above", unsigned(a), unsigned(b));
    return;
  }
  // Both directions are written together, so the table stays symmetric and the getter may read
  // either row.
  if (enable)
    groupFlags[a] |= 1u << b, groupFlags[b] |= 1u << a;
  else
    groupFlags[a] &= ~(1u << b), groupFlags[b] &= ~(1u << a);
}

bool SceneImpl::getGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b) const
{
  // Groups of 32 or above collide with nothing; testing them first also keeps the index and the
  // shift in range.
  return a < 32 && b < 32 && (groupFlags[a] >> b & 1);
}

void SceneImpl::setActorPairFlags(NxActor &a, NxActor &b, NxU32 flags) { pairFlags[pair_key(a, b)] = flags; }

NxU32 SceneImpl::getActorPairFlags(NxActor &a, NxActor &b) const
{
  auto it = pairFlags.find(pair_key(a, b));
  // Zero stands for a pair that was never set as well as for one set to zero.
  return it == pairFlags.end() ? 0 : it->second;
}

bool SceneImpl::masksPass(const NxGroupsMask &a, const NxGroupsMask &b) const
{
  // Each mask is first combined with its own constant, then the two results with each other. With
  // OR and zero constants on both sides, AND last and filterBool true, masks 6 and 4 leave 4 and
  // pass, while 2 and 4 leave 0 and fail. The sides use different operations and constants, so the
  // order of the arguments can matter.
  NxGroupsMask r = apply_op(ops[2], apply_op(ops[0], a, constants[0]), apply_op(ops[1], b, constants[1]));
  bool any = r.bits0 || r.bits1 || r.bits2 || r.bits3;
  return any == filterBool;
}

bool SceneImpl::shapesCollide(const ShapeImpl &a, const ShapeImpl &b) const
{
  if (&a.actor == &b.actor || ((a.flags | b.flags) & NX_SF_DISABLE_COLLISION))
    return false;
  return getGroupCollisionFlag(a.group, b.group) && masksPass(a.mask, b.mask);
}

bool SceneImpl::actorsMayCollide(const ActorImpl &a, const ActorImpl &b) const
{
  if (&a == &b || ((a.actorFlags | b.actorFlags) & 1)) // NX_AF_DISABLE_COLLISION
    return false;
  auto it = pairFlags.find(pair_key(a, b));
  return it == pairFlags.end() || !(it->second & NX_IGNORE_PAIR);
}

void SceneImpl::simulate(NxReal elapsed)
{
  // Written as a negated comparison so that NaN is refused too. The early return leaves stepped as
  // it was.
  if (!(elapsed >= 0) || !std::isfinite(elapsed))
  {
    NX_ERROR("simulate: bad elapsed time");
    return;
  }
  NxReal dt = desc.maxTimestep;
  int steps;
  if (desc.timeStepMethod == NX_TIMESTEP_FIXED)
  {
    pending += elapsed;
    // The small addition keeps a quotient that rounding left just under a whole number from losing
    // a step. With dt = 0.02 and 0.05 pending, two steps run and 0.01 stays for the next call.
    steps = int(pending / dt + 1e-4f);
    // Uses the step count before the cap below, so a long frame leaves no backlog. The max guards
    // against a slightly negative rest when the tolerance rounded the count up.
    pending = steps ? std::max(0.0f, pending - steps * dt) : pending;
    if (steps > int(desc.maxIter))
      steps = int(desc.maxIter); // the rest of the time is dropped, as the SDK does
  }
  else
  {
    // The time is divided evenly: 0.05 with a maximum step of 0.02 gives three steps of about
    // 0.0167. If maxIter allows only two, each is 0.025, longer than maxTimestep. Zero elapsed
    // time gives no steps, hence the guard on the division.
    steps = std::min(int(std::ceil(elapsed / dt)), int(desc.maxIter));
    dt = steps ? elapsed / steps : 0;
  }
  for (int i = 0; i < steps; i++)
  {
    stepActors.assign(actors.begin(), actors.end()); // kept between steps: no allocation per step
    for (NxActor *a : stepActors)
      static_cast<ActorImpl *>(a)->beforeStep(dt);
    for (JointImpl *j : joints)
      j->applyDampers(dt);
    // Zero substeps switches off Bullet's own time accumulator: it advances by exactly dt. Forces
    // and dampers must be applied before this call to act in the step, and contacts are reported
    // after it, while they are fresh.
    world.stepSimulation(dt, 0, dt);
    reportContacts(dt);
  }
  stepped = true;
}

bool SceneImpl::fetchResults(NxSimulationStatus, bool, NxU32 *errorState)
{
  if (errorState)
    *errorState = 0;
  // Answers true once after simulate, even if that call ran no step, and false until the next one.
  bool done = stepped;
  stepped = false;
  return done;
}

NxShape *SceneImpl::raycastClosestShape(const NxRay &ray, NxRaycastHit &hit, NxReal maxDist, const NxGroupsMask *mask)
{
  // The cap keeps the end point finite when the caller passes a huge distance. The same reach goes
  // to fill_raycast_hit, which turns the hit fraction back into a distance with it.
  NxReal reach = std::min(maxDist, 1e6f);
  btVector3 from = bt(ray.orig), to = bt(ray.orig + ray.dir * reach);
  RayHit h;
  auto accept = [&](const ShapeImpl &s) {
    // The shape's mask takes the first side of the filter and the ray's mask the second, as
    // masksPass treats them differently.
    return !(s.flags & NX_SF_DISABLE_RAYCASTING) && (!mask || masksPass(s.mask, *mask));
  };
  if (!castRay(from, to, accept, h))
    return nullptr;
  fill_raycast_hit(ray, reach, h, hit);
  return h.shape;
}
} // namespace nx
