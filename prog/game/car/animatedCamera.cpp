/*
 * Plays the camera track of an animation clip relative to a target and turns it into a camera
 * matrix and its inverse, the view matrix. A camera is made only from a clip with both a position
 * and a rotation track for a camera node. Each step advances the play time, samples both tracks,
 * carries the sample into the target's frame, then eases the orientation and springs the eye
 * towards it. Velocity, orientation and the last camera matrix carry over between steps, and
 * setting a target restarts them. Camera settings are read from a data block, and scripts create
 * cameras they then own.
 */
#include "animatedCamera.h"
#include <anim/mvu_animData.h>
#include <bindSquirrel/mvu_sqBind.h>
#include <dataBlock/mvu_dataBlock.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <gameScene.h>
#include <worldTraces.h>
#include <ctype.h>
#include <math.h>
#include <string.h>

namespace
{
struct KindName
{
  const char *name;
  uint16_t code;
};
// The "_back" kinds have the code of the plain kind with 0x8000 added.
const KindName camera_kinds[] = {{"fps", 0}, {"fps_back", 0x8000}, {"tps", 1}, {"tps_back", 0x8001}};

// The match is exact and case-sensitive. Null or an unknown name gives 0xFFFF, since 0 is already
// the code of "fps".
uint16_t camera_kind(const char *text)
{
  for (const KindName &k : camera_kinds)
    if (text && !strcmp(text, k.name))
      return k.code;
  return 0xFFFF;
}

Point3 negated_x(const Point3 &p) { return Point3(-p.x, p.y, p.z); }
Point3 mul(const Point3 &a, const Point3 &b) { return Point3(a.x * b.x, a.y * b.y, a.z * b.z); }
// Dot products with the axes undo to_world only while the axes are perpendicular and of unit
// length. The translation in col[3] plays no part, so this is for directions, not positions.
Point3 to_local(const TMatrix &m, const Point3 &v) { return Point3(v * m.col[0], v * m.col[1], v * m.col[2]); }
Point3 to_world(const TMatrix &m, const Point3 &v) { return m.col[0] * v.x + m.col[1] * v.y + m.col[2] * v.z; }

// The clip's rotations turn the other way about y and z than the camera's frame.
Quat converted(const Quat &q) { return Quat(q.x, -q.y, -q.z, q.w); }

Quat normalized(const Quat &q)
{
  const float len = sqrtf(q.dot(q));
  return len > 0 ? Quat(q.x / len, q.y / len, q.z / len, q.w / len) : Quat();
}

// The sum is not of unit length; quat_slerp normalizes it afterwards.
Quat blend(const Quat &a, float ka, const Quat &b, float kb)
{
  return Quat(a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.w * ka + b.w * kb);
}

bool is_camera_node(const char *name) { return name && !strncasecmp(name, "camera", 6); }

// The track of the last node named "camera..." in the view; null when none.
const AnimKeyTrack *camera_track(const AnimDataChannel &view)
{
  const AnimKeyTrack *found = nullptr;
  // There is no early exit, so the last matching node wins. If its track has no keys the result is
  // null, even when an earlier camera node had some.
  for (int i = 0; i < view.nodeCount; i++)
    if (is_camera_node(view.nodeNames[i]))
      found = &view.tracks[i];
  return found && found->keyCount > 0 ? found : nullptr;
}

float last_key_time(const AnimKeyTrack *t) { return t ? float(t->keyTimes[t->keyCount - 1]) : 0.f; }

// The key at or around key time k: exact (lo == hi) or the pair around it with the fraction s.
void locate(const AnimKeyTrack &t, int k, int &lo, int &hi, float &s)
{
  const int32_t *times = t.keyTimes;
  const int n = t.keyCount;
  s = 0;
  // Times before the first key or after the last are held at that end key, never extrapolated.
  if (n == 1 || k <= times[0])
  {
    lo = hi = 0;
    return;
  }
  if (k >= times[n - 1])
  {
    lo = hi = n - 1;
    return;
  }
  lo = 0, hi = n - 1;
  // Keeps times[lo] <= k < times[hi]. With times 0, 10, 20, 40 and k 25, lo goes 0, 1, 2 while hi
  // stays 3, and s below is (25 - 20) / (40 - 20) = 0.25.
  while (hi - lo > 1)
  {
    const int mid = (lo + hi) / 2;
    (times[mid] <= k ? lo : hi) = mid;
  }
  if (times[lo] == k)
  {
    hi = lo;
    return;
  }
  s = float(k - times[lo]) / float(times[hi] - times[lo]);
}

// Cameras handed to scripts are owned by their instance.
SQInteger release_camera(SQUserPointer p, SQInteger)
{
  // The instance holds an ICarCamera pointer, so the cast goes back through that type to reach the
  // start of the object.
  delete static_cast<AnimatedCamera *>(static_cast<ICarCamera *>(p));
  return 1;
}

SQInteger create_animated_camera(HSQUIRRELVM v)
{
  using SqPlus::Arg;
  // Slot 1 is the call's "this", so the three arguments sit in slots 2 to 4.
  if (sq_gettop(v) < 4 || !Arg<const char *>::match(v, 2) || sq_gettype(v, 3) != OT_BOOL || !Arg<float>::match(v, 4))
    return sq_throwerror(v, "Incorrect function argument");
  AnimatedCamera *cam = AnimatedCamera::create(Arg<const char *>::get(v, 2), Arg<bool>::get(v, 3), Arg<float>::get(v, 4));
  if (!cam)
  {
    sq_pushnull(v);
    return 1;
  }
  // With no target the reset returns at once, and the camera stands still until update brings a
  // car.
  cam->setTarget(nullptr);
  if (!SqPlus::push_new_instance(v, "ICarCamera"))
  {
    // No instance owns the camera yet, so it has to be freed here.
    delete cam;
    SqPlus::sq_plus_fatal("Push(): could not create INSTANCE (check registration name)");
  }
  sq_setinstanceup(v, -1, static_cast<ICarCamera *>(cam));
  sq_setreleasehook(v, -1, &release_camera);
  return 1;
}
} // namespace

int camera_use_mode(const char *text)
{
  char low[64] = {};
  // Stops at 63 characters, so the zeroed buffer keeps its terminator. Null leaves it empty and
  // the mode comes out as 0.
  for (int i = 0; text && text[i] && i < 63; i++)
    low[i] = char(tolower((unsigned char)text[i]));
  // 3 is control and tv together; replay has to be named.
  if (!strcmp(low, "def") || !strcmp(low, "all"))
    return 3;
  if (!strcmp(low, "off"))
    return 0;
  // The words are found anywhere in the text, with any separator: "control,replay" gives 1 + 4 =
  // 5.
  return (strstr(low, "control") ? 1 : 0) + (strstr(low, "tv") ? 2 : 0) + (strstr(low, "replay") ? 4 : 0);
}

void CameraDescription::load(const DataBlock &blk)
{
  useMode = camera_use_mode(blk.getStr("use_mode", "def"));
  kind = camera_kind(blk.getStr("camera", nullptr));
  backKind = camera_kind(blk.getStr("back_cam", nullptr));
  targetOffset = negated_x(blk.getPoint3("target_offset", Point3(0, 1.5f, -1)));
  cameraOffset = negated_x(blk.getPoint3("camera_offset", Point3(0, 2.5f, -6)));
  clip = blk.getBool("clip", true);
  timediv = blk.getReal("timediv", 10);
  collRadius = blk.getReal("coll_radius", 0.25f);
  linearSpring = blk.getReal("linear_spring", 2);
  springef = blk.getPoint3("springef", Point3(30000, 10000, 500000));
  vfric = blk.getPoint3("vfric", Point3(0.2f, 0.8f, 0.2f));
  wheelAngleK = blk.getReal("wheel_angle_k", 0.2f);
  boundToChar = blk.getBool("bound_to_char", false);
  shakes.clear();
  // Gaps in the numbering are allowed: shake_0 and shake_3 alone become entries 0 and 1.
  for (int i = 0; i < 16; i++)
  {
    char key[16];
    snprintf(key, sizeof(key), "shake_%d", i);
    if (blk.paramExists(key))
      shakes.append(blk.getPoint4(key, Point4()));
  }
  rotK = blk.getReal("rot_k", 0);
  rotThres = blk.getReal("rot_thres", 0);
  fov = blk.getReal("fov", 90);
}

// The right factor acts first: the product turns by b, then by a.
Quat quat_mul(const Quat &a, const Quat &b)
{
  return Quat(a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y, a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
    a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// The axes must be unit, perpendicular and right-handed. When the trace is not positive, the
// largest diagonal element picks the component to divide by, which keeps the divisor away from
// zero. A half turn about y has diagonal -1, 1, -1: s is 2 * sqrt(4) = 4 and the result is (0, 1,
// 0, 0).
Quat quat_of_axes(const Point3 &x, const Point3 &y, const Point3 &z)
{
  const float m00 = x.x, m11 = y.y, m22 = z.z, tr = m00 + m11 + m22;
  if (tr > 0)
  {
    const float s = 0.5f / sqrtf(tr + 1);
    return Quat((y.z - z.y) * s, (z.x - x.z) * s, (x.y - y.x) * s, 0.25f / s);
  }
  if (m00 > m11 && m00 > m22)
  {
    const float s = 2 * sqrtf(1 + m00 - m11 - m22);
    return Quat(0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s);
  }
  if (m11 > m22)
  {
    const float s = 2 * sqrtf(1 + m11 - m00 - m22);
    return Quat((y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s);
  }
  const float s = 2 * sqrtf(1 + m22 - m00 - m11);
  return Quat((z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s);
}

// Expects a unit quaternion and leaves col[3] alone; setMatrix fills that in.
void axes_of_quat(const Quat &q, TMatrix &tm)
{
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  tm.col[0] = Point3(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y));
  tm.col[1] = Point3(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x));
  tm.col[2] = Point3(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y));
}

Quat quat_slerp(const Quat &a, const Quat &b, float t)
{
  const float c = a.dot(b);
  // Nearly equal rotations are blended linearly, because sin(theta) below would be close to zero.
  // The next case does the same for nearly opposite signs, since q and -q are the same rotation.
  if (c >= 0.9999f)
    return normalized(blend(a, 1 - t, b, t));
  if (c <= -0.9999f)
    return normalized(blend(a, -(1 - t), b, t));
  // Flipping the sign makes the turn go the short way round.
  const Quat from = c < 0 ? -a : a;
  const float theta = acosf(c < 0 ? -c : c);
  const float st = sinf(theta);
  return normalized(blend(from, sinf((1 - t) * theta) / st, b, sinf(t * theta) / st));
}

AnimatedCamera *AnimatedCamera::create(const char *anim, bool loop, float duration)
{
  // The class is checked before the cast, as a resource of another class is not an AnimData.
  if (!anim || get_game_resource_class_id_by_name(anim) != ANIM2DATA_GAMERES_CLASS)
    return nullptr;
  return make(reinterpret_cast<AnimData *>(get_game_resource(anim, false)), loop, duration);
}

AnimatedCamera *AnimatedCamera::make(AnimData *clip, bool loop, float duration)
{
  // Written as a negation so that NaN is refused too. Sampling divides by the duration, and the
  // loop in step would not end with zero.
  if (!(duration > 0))
    return nullptr;
  const AnimKeyTrack *pos = clip ? camera_track(clip->posView()) : nullptr;
  const AnimKeyTrack *rot = clip ? camera_track(clip->rotView()) : nullptr;
  if (!pos || !rot)
    return nullptr;
  AnimatedCamera *cam = new AnimatedCamera(clip, pos, rot);
  cam->loop = loop;
  cam->duration = duration;
  return cam;
}

AnimatedCamera::AnimatedCamera(AnimData *anim, const AnimKeyTrack *pos, const AnimKeyTrack *rot) :
  clip(anim), posTrack(pos), rotTrack(rot), posLast(last_key_time(pos)), rotLast(last_key_time(rot))
{
  // The tracks point into the clip's data, so the camera holds a reference for as long as it
  // lives.
  clip->addRef();
}

AnimatedCamera::~AnimatedCamera() { clip->delRef(); }

bool AnimatedCamera::getITm(TMatrix &out)
{
  out = camTm;
  return true;
}

bool AnimatedCamera::getViewTm(TMatrix &out)
{
  out = viewTm;
  return true;
}

void AnimatedCamera::update(IPhysCar *car, float dt)
{
  // Changing the car here does not restart the clip or the spring; setTarget does.
  target = car;
  step(dt);
}

void AnimatedCamera::setTarget(ICameraTarget *t)
{
  target = t;
  resetToTarget();
}

Point3 AnimatedCamera::samplePosition() const
{
  int lo, hi;
  float s;
  // Scales the track so that its last key falls at the end of the duration: with a last key at
  // 4800 and a duration of 10, play time 2.5 samples key time 1200.
  locate(*posTrack, int(posLast * (playTime / duration)), lo, hi, s);
  const AnimKeyPoint3 &k = static_cast<const AnimKeyPoint3 *>(posTrack->keys)[lo];
  // The key at lo holds the cubic's coefficients up to the next key, so hi is needed only for the
  // fraction.
  return lo == hi ? k.c0 : ((k.c3 * s + k.c2) * s + k.c1) * s + k.c0;
}

Quat AnimatedCamera::sampleRotation() const
{
  int lo, hi;
  float s;
  locate(*rotTrack, int(rotLast * (playTime / duration)), lo, hi, s);
  const AnimKeyQuat *keys = static_cast<const AnimKeyQuat *>(rotTrack->keys);
  return lo == hi ? keys[lo].q : quat_corrected_nlerp(keys[lo].q, keys[hi].q, s);
}

Point3 AnimatedCamera::offset(const Point3 &o, const TMatrix &t)
{
  // The side axis is level, made from world up and the target's forward, so the target's roll does
  // not swing the camera. When forward is nearly vertical that product vanishes and a fixed up
  // axis takes over.
  const Point3 f = t.col[2], c = Point3(0, 1, 0) % f;
  Point3 side, up;
  if (c * c < 0.001f)
    side = Point3(-f.y, f.x, 0), up = Point3(0, 0, 1);
  else
    side = c.normalized(), up = (f % side).normalized();
  return t.col[3] - side * o.x + up * o.y + f * o.z;
}

Point3 AnimatedCamera::spring(const Point3 &p, const Point3 &goal, float dt)
{
  const float k = dt / desc.timediv;
  // Friction works along the camera's own axes and once per call, whatever dt is. With the default
  // 0.2 a sideways velocity of 10 drops to 2.
  velocity = to_world(camTm, mul(to_local(camTm, velocity), desc.vfric));
  const Point3 d = goal - p;
  Point3 a = to_world(camTm, mul(to_local(camTm, d), desc.springef) * k);
  const float dist = d.length();
  // Beyond linearSpring the pull grows faster than the distance: at distance 5 with linearSpring 2
  // it is multiplied by 4. At the threshold the factor is 1, so there is no jump.
  if (dist > desc.linearSpring)
    a = a * (dist + 1 - desc.linearSpring);
  // Caps the velocity gained in one call. Since timediv cancels out in k, that gain moves the eye
  // at most 100 * dt in this call.
  const float limit = 100 * desc.timediv, len = a.length();
  if (len > limit)
    a = a * (limit / len);
  velocity = velocity + a;
  return p + velocity * k;
}

void AnimatedCamera::desired(const TMatrix &t, Point3 &eye, Quat &q) const
{
  Point3 z = t.col[2];
  // quat_of_axes needs a right-handed frame, so a mirrored one gets its z turned round.
  if ((t.col[0] % t.col[1]) * z < 0) // a mirrored frame
    z = -z;
  const Quat qt = quat_of_axes(t.col[0], t.col[1], z);
  // Read from the right: the clip's rotation, then the target's, then a half turn about y.
  q = quat_mul(quat_mul(Quat(0, 1, 0, 0), qt), converted(sampleRotation()));
  eye = offset(samplePosition(), t);
}

void AnimatedCamera::setMatrix(const Quat &q, const Point3 &eye)
{
  axes_of_quat(q, camTm);
  camTm.col[3] = eye;
  viewTm = inverse(camTm);
}

void AnimatedCamera::step(float dt)
{
  if (!target)
    return;
  playTime += dt;
  if (playTime >= duration)
  {
    if (loop)
      while (playTime >= duration)
        playTime -= duration;
    else
      playTime = duration;
  }
  if (boundToWorld)
  {
    orientation = converted(sampleRotation());
    setMatrix(orientation, samplePosition());
    return;
  }
  Point3 goal;
  Quat q;
  desired(target->getTm(), goal, q);
  // Covers a twentieth of the way per call regardless of dt, so the easing speed follows the call
  // rate.
  orientation = quat_slerp(orientation, q, 0.05f);
  Point3 eye = camTm.col[3];
  // More than 100 away the eye jumps to the goal instead of flying there.
  if ((goal - eye) * (goal - eye) > 10000)
    eye = goal;
  else
  {
    eye = spring(eye, goal, dt);
    clip_sphere_to_scene(eye, goal, desc.collRadius);
    get_last_clipped_position(eye);
  }
  // Comes last because spring measures in the camera matrix of the step before.
  setMatrix(orientation, eye);
}

void AnimatedCamera::resetToTarget()
{
  if (!target)
    return;
  // Motion towards the old target must not push the eye away from the new one, which it takes up
  // at once without the spring.
  velocity = Point3(0, 0, 0);
  camTm = TMatrix::IDENT;
  playTime = 0;
  Point3 eye;
  if (boundToWorld)
    orientation = sampleRotation(), eye = samplePosition();
  else
    desired(target->getTm(), eye, orientation);
  setMatrix(orientation, eye);
  // The shared field of view is set on a reset only; step does not touch it.
  camera_fov = fov;
}

void register_animated_camera()
{
  SqPlus::RegisterVarArgs(get_or_create_script_table("game"), &create_animated_camera, "createAnimatedCamera");
}
