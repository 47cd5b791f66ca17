// Contacts: material combination per contact point, shape-pair filtering inside Bullet's compound
// collision, and the contact reports of flagged actor pairs after each fixed step.
#include "nx_local.h"
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace nx
{
namespace
{
// A mode outside the four cases falls through to the final multiply. For 0.4 and 0.8 the modes
// give 0.6, 0.4, 0.32 and 0.8 in the order listed.
NxReal combine(NxCombineMode mode, NxReal a, NxReal b)
{
  switch (mode)
  {
    case NX_CM_AVERAGE: return (a + b) * 0.5f;
    case NX_CM_MIN: return std::min(a, b);
    case NX_CM_MULTIPLY: return a * b;
    case NX_CM_MAX: return std::max(a, b);
  }
  return a * b;
}

// The shape behind a wrapper chain, and the feature (mesh triangle) it was reached through.
ShapeImpl *shape_of_wrap(const btCollisionObjectWrapper *w)
{
  // Bullet wraps a compound's children and a mesh's triangles in nested wrappers, so the walk goes
  // up from the innermost until a collision shape carries a user pointer.
  for (; w; w = w->m_parent)
    if (w->getCollisionShape()->getUserPointer())
      return layer_shape(w->getCollisionShape());
  return nullptr;
}

bool child_pair(const btCollisionShape *s0, const btCollisionShape *s1)
{
  // The marker is recognised by its address alone and is no ShapeImpl, so this test has to come
  // before the layer_shape lookups.
  if (s0->getUserPointer() == &placeholder_mark || s1->getUserPointer() == &placeholder_mark)
    return false;
  ShapeImpl *a = layer_shape(s0), *b = layer_shape(s1);
  if (!a || !b)
    return true; // Bullet objects that are not the layer's
  return a->actor.scene.shapesCollide(*a, *b);
}

struct PairMaterial
{
  NxReal staticFriction, dynamicFriction, restitution;
};

// The materials of two touching features combined: each coefficient by the stronger of the two modes.
PairMaterial pair_material(const ShapeImpl &a, int featureA, const ShapeImpl &b, int featureB)
{
  const SceneImpl &scene = a.actor.scene;
  const NxMaterialDesc &m0 = scene.material(a.featureMaterial(featureA)).desc;
  const NxMaterialDesc &m1 = scene.material(b.featureMaterial(featureB)).desc;
  // The enum's order is the precedence: the numerically greater mode wins, so reordering
  // NxCombineMode would change how materials mix. Static and dynamic friction share one mode,
  // while restitution picks its own.
  const NxCombineMode friction = std::max(m0.frictionCombineMode, m1.frictionCombineMode);
  PairMaterial r{combine(friction, m0.staticFriction, m1.staticFriction), combine(friction, m0.dynamicFriction, m1.dynamicFriction),
    combine(std::max(m0.restitutionCombineMode, m1.restitutionCombineMode), m0.restitution, m1.restitution)};
  // One material with the flag is enough to clear both friction values; restitution stays as
  // combined.
  if ((m0.flags | m1.flags) & NX_MF_DISABLE_FRICTION)
    r.staticFriction = r.dynamicFriction = 0;
  return r;
}

// Bullet calls this through gContactAddedCallback when it adds a point. It stores static friction
// as the starting value, which update_contact_friction later replaces according to the sliding
// speed; restitution is set only here.
bool combine_materials(btManifoldPoint &cp, const btCollisionObjectWrapper *w0, int, int index0,
  const btCollisionObjectWrapper *w1, int, int index1)
{
  ShapeImpl *a = shape_of_wrap(w0), *b = shape_of_wrap(w1);
  // If either side has no layer shape, the point keeps the values Bullet combined itself.
  if (!a || !b)
    return false;
  const PairMaterial m = pair_material(*a, index0, *b, index1);
  cp.m_combinedFriction = m.staticFriction;
  cp.m_combinedRestitution = m.restitution;
  return false;
}

// getVelocityInLocalPoint expects an offset from the centre of mass in world axes, hence the
// subtraction. An object that is not a rigid body counts as standing still.
btVector3 velocity_at(const btCollisionObject *o, const btVector3 &point)
{
  const btRigidBody *b = btRigidBody::upcast(o);
  return b ? b->getVelocityInLocalPoint(point - b->getCenterOfMassPosition()) : btVector3(0, 0, 0);
}

// Contact points slower than this across their normal hold by static friction.
const btScalar SLIDING_SPEED = 0.01f;

const ContactStream &stream_of(const void *p) { return *static_cast<const ContactStream *>(p); }
} // namespace

// Only the address is used, as a unique user pointer value that child_pair compares against.
char placeholder_mark;

// Chooses between static and dynamic friction for each stored point from the bodies' current
// velocities, so the result holds only for the motion at the time of the call.
void update_contact_friction(btDispatcher &dispatcher)
{
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; i++)
  {
    btPersistentManifold *m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject *o0 = m->getBody0(), *o1 = m->getBody1();
    if (!o0->getUserPointer() || !o1->getUserPointer())
      continue;
    for (int p = 0; p < m->getNumContacts(); p++)
    {
      btManifoldPoint &pt = m->getContactPoint(p);
      ShapeImpl *s0 = shape_of(o0, pt.m_index0), *s1 = shape_of(o1, pt.m_index1);
      if (!s0 || !s1)
        continue;
      const PairMaterial pm = pair_material(*s0, pt.m_index0, *s1, pt.m_index1);
      btVector3 slide = velocity_at(o0, pt.getPositionWorldOnA()) - velocity_at(o1, pt.getPositionWorldOnB());
      // Removes the part of the relative velocity along the normal, leaving the sliding part. With
      // normal (0, 1, 0), a velocity of (0.02, -5, 0) becomes (0.02, 0, 0); its squared length
      // 0.0004 exceeds 0.0001, so dynamic friction applies.
      slide -= pt.m_normalWorldOnB * pt.m_normalWorldOnB.dot(slide);
      pt.m_combinedFriction = slide.length2() > SLIDING_SPEED * SLIDING_SPEED ? pm.dynamicFriction : pm.staticFriction;
    }
  }
}

// These are Bullet globals, so they apply to every Bullet world in the process, not to one scene.
void install_callbacks()
{
  gContactAddedCallback = combine_materials;
  gCompoundChildShapePairCallback = child_pair;
  gCompoundCompoundChildShapePairCallback = child_pair;
  // The SDK's default wake counter: bodies at rest this long fall asleep.
  gDeactivationTime = 0.4f;
}

// Works in two passes: first all manifolds are gathered into one Build per actor pair, then the
// listener is called. An actor pair may own several manifolds, so its force sums are complete only
// after the first pass. dt must not be zero, since impulses are divided by it to get forces.
void SceneImpl::reportContacts(NxReal dt)
{
  struct Build
  {
    NxContactPair pair;
    ContactStream stream;
    NxU32 flags;
    std::pair<NxU32, NxU32> key;
  };
  std::vector<Build> builds;
  std::map<std::pair<NxU32, NxU32>, size_t> index;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; i++)
  {
    btPersistentManifold *m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject *o0 = m->getBody0(), *o1 = m->getBody1();
    if (!o0->getUserPointer() || !o1->getUserPointer() || (!o0->isActive() && !o1->isActive()))
      continue;
    // Each pair is reported one way round whatever order Bullet keeps it in: the lower actor id first.
    const bool swapped = actor_of(o0).id > actor_of(o1).id;
    ActorImpl &a0 = actor_of(swapped ? o1 : o0), &a1 = actor_of(swapped ? o0 : o1);
    const btScalar sign = swapped ? -1 : 1;
    NxU32 flags = getActorPairFlags(a0, a1);
    // Pairs with neither flag are dropped here, so they never enter the touching map either.
    if (!(flags & (NX_NOTIFY_ON_TOUCH | NX_NOTIFY_ON_START_TOUCH)))
      continue;
    for (int p = 0; p < m->getNumContacts(); p++)
    {
      const btManifoldPoint &pt = m->getContactPoint(p);
      // Bullet keeps points whose surfaces have moved slightly apart. A gap of up to 0.005 still
      // counts as touching; penetration has a negative distance and passes.
      if (pt.getDistance() > 0.005f)
        continue;
      ShapeImpl *s0 = shape_of(o0, pt.m_index0), *s1 = shape_of(o1, pt.m_index1);
      if (!s0 || !s1)
        continue;
      NxU32 feature0 = NxU32(pt.m_index0), feature1 = NxU32(pt.m_index1);
      if (swapped)
        std::swap(s0, s1), std::swap(feature0, feature1);
      auto key = std::make_pair(a0.id, a1.id);
      // The map holds positions in builds rather than pointers, because the vector may reallocate
      // as it grows. The size passed in is the index the new entry gets from the emplace_back
      // below.
      auto [it, added] = index.try_emplace(key, builds.size());
      if (added)
      {
        builds.emplace_back();
        builds.back().pair.actors[0] = &a0, builds.back().pair.actors[1] = &a1;
        builds.back().flags = flags;
        builds.back().key = key;
      }
      // Taken only after the possible emplace_back, which could invalidate an earlier reference.
      Build &b = builds[it->second];
      // Bullet's normal points from its body 1 to its body 0, and its impulses push body 0.
      NxVec3 normal = nxv(pt.m_normalWorldOnB * sign);
      // An impulse of 2 over a step of 0.02 is a force of 100.
      b.pair.sumNormalForce += normal * (pt.getAppliedImpulse() / dt);
      b.pair.sumFrictionForce +=
        nxv((pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1 + pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2) * sign) *
        (1 / dt);
      ContactShapePair *sp = nullptr;
      for (ContactShapePair &c : b.stream.pairs)
        if (c.shapes[0] == s0 && c.shapes[1] == s1)
          sp = &c;
      if (!sp)
      {
        b.stream.pairs.push_back({{s0, s1}, {}});
        sp = &b.stream.pairs.back();
      }
      // A point joins a patch when its normal is within about 2.6 degrees of the patch's, the
      // angle whose cosine is 0.999. The patch keeps the normal of its first point; later ones are
      // not averaged in.
      ContactPatch *patch = nullptr;
      for (ContactPatch &c : sp->patches)
        if (c.normal.dot(normal) > 0.999f)
          patch = &c;
      if (!patch)
      {
        sp->patches.push_back({normal, {}, {}, {}, {}, {}});
        patch = &sp->patches.back();
      }
      // The five arrays run in parallel, and the stream iterator reads them all with one point
      // index, so each point must add to every one of them.
      patch->points.push_back(nxv((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f));
      patch->separations.push_back(pt.getDistance());
      patch->forces.push_back(pt.getAppliedImpulse() / dt);
      patch->features0.push_back(feature0);
      patch->features1.push_back(feature1);
    }
  }
  std::map<std::pair<NxU32, NxU32>, bool> now;
  for (Build &b : builds)
  {
    // Here touching still holds the pairs of the previous call, so a missing key means the contact
    // is new.
    bool started = !touching.count(b.key);
    // Recorded before the report test, so the history stays current even without a listener or
    // when no event is sent.
    now[b.key] = true;
    NxU32 events = NX_NOTIFY_ON_TOUCH | (started ? NX_NOTIFY_ON_START_TOUCH : 0);
    // A pair flagged only for start of touch is reported on its first step and skipped while the
    // contact lasts.
    if (!report || !((b.flags & NX_NOTIFY_ON_TOUCH) || ((b.flags & NX_NOTIFY_ON_START_TOUCH) && started)))
      continue;
    // The stream lives in the local builds vector, so the pointer handed out dies when this
    // function returns.
    b.pair.stream = reinterpret_cast<NxConstContactStream>(&b.stream);
    report->onContactNotify(b.pair, events & b.flags);
  }
  // Pairs not gathered this time drop out, and their next contact counts as a start again.
  touching.swap(now);
}
} // namespace nx

NxContactStreamIterator::NxContactStreamIterator(NxConstContactStream stream) : data(stream) {}

// Each cursor is advanced before it is tested, and inner cursors go back to -1 so that the next
// advance lands on element 0. The calls must nest as pair, patch, point; the getters index without
// bounds checks and need a successful advance first.
bool NxContactStreamIterator::goNextPair()
{
  patch = point = -1;
  return data && ++pair < int(nx::stream_of(data).pairs.size());
}

bool NxContactStreamIterator::goNextPatch()
{
  point = -1;
  return ++patch < int(nx::stream_of(data).pairs[pair].patches.size());
}

bool NxContactStreamIterator::goNextPoint() { return ++point < int(nx::stream_of(data).pairs[pair].patches[patch].points.size()); }

NxU32 NxContactStreamIterator::getNumPairs() const { return data ? NxU32(nx::stream_of(data).pairs.size()) : 0; }
// Only the lowest bit of i counts. Shape 0 belongs to actors[0] of the reported pair, as
// reportContacts swaps shapes and actors together.
NxShape *NxContactStreamIterator::getShape(NxU32 i) const { return nx::stream_of(data).pairs[pair].shapes[i & 1]; }
NxU32 NxContactStreamIterator::getNumPatches() const { return NxU32(nx::stream_of(data).pairs[pair].patches.size()); }
// Excludes the current patch: of three patches, 3 remain before the first advance, 2 on the first
// and 0 on the last.
NxU32 NxContactStreamIterator::getNumPatchesRemaining() const { return getNumPatches() - NxU32(patch + 1); }

const NxVec3 &NxContactStreamIterator::getPatchNormal() const { return nx::stream_of(data).pairs[pair].patches[patch].normal; }

NxU32 NxContactStreamIterator::getNumPoints() const { return NxU32(nx::stream_of(data).pairs[pair].patches[patch].points.size()); }
NxU32 NxContactStreamIterator::getNumPointsRemaining() const { return getNumPoints() - NxU32(point + 1); }
const NxVec3 &NxContactStreamIterator::getPoint() const { return nx::stream_of(data).pairs[pair].patches[patch].points[point]; }
NxReal NxContactStreamIterator::getSeparation() const { return nx::stream_of(data).pairs[pair].patches[patch].separations[point]; }
NxU32 NxContactStreamIterator::getFeatureIndex0() const { return nx::stream_of(data).pairs[pair].patches[patch].features0[point]; }
NxU32 NxContactStreamIterator::getFeatureIndex1() const { return nx::stream_of(data).pairs[pair].patches[patch].features1[point]; }
// The normal force alone; friction is reported only as the pair's sum.
NxReal NxContactStreamIterator::getPointNormalForce() const { return nx::stream_of(data).pairs[pair].patches[patch].forces[point]; }
