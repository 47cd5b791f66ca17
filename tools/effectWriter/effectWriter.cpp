/*
 * Turns effect descriptions into the byte streams stored as effect resources. Small helpers append
 * the shared parts (curves, shader, emitter, splash), and the blob functions string them together
 * with the fields of one effect class. The bytes carry no field names or offsets, so the order of
 * the calls is the format: moving, dropping or widening one write shifts whatever follows it. The
 * constant words ahead of many parts belong to the layout and must stay in place.
 * effect_resource_data wraps a blob with its class name, and write_effect_corpus saves such
 * resources for sample descriptions.
 */
#include "effectWriter.h"

#include <byteWriter.h>

#include <cstdio>
#include <filesystem>

namespace
{
// One byte with no padding after it, so the fields that follow a flag are often not on a 4-byte
// boundary.
void put_u8(Bytes &out, bool v) { out.push_back(v ? 1 : 0); }
void put_cubic(Bytes &out, const FxCubic &c)
{
  for (float v : c.c)
    put_f32(out, v);
}
// Takes 20 bytes: the constant, three floats and the mode.
void put_curve_time(Bytes &out, const FxCurveTime &t)
{
  put_i32(out, 1);
  put_f32(out, t.timeScale);
  put_f32(out, t.offsetMin);
  put_f32(out, t.offsetMax);
  put_i32(out, t.mode);
}
// Nested parts keep their own leading constants, so the curve time written here brings a second
// one after the curve.
void put_norm_scalar(Bytes &out, const FxCubic &c, const FxCurveTime &t)
{
  put_i32(out, 1);
  put_cubic(out, c);
  put_curve_time(out, t);
}
void put_scalar(Bytes &out, const FxScalar &s)
{
  put_i32(out, 1);
  put_f32(out, s.scale);
  put_cubic(out, s.curve);
  put_curve_time(out, s.time);
}
// Takes 14 bytes: three words and two flag bytes. Some blobs below write texture, shader and
// sorted by hand instead; those have neither the constant nor, in most cases, the colour flag, so
// this helper cannot replace them.
void put_shader(Bytes &out, const FxShaderBlock &s)
{
  put_i32(out, 1);
  put_i32(out, s.texture);
  put_i32(out, s.shader);
  put_u8(out, s.sorted);
  put_u8(out, s.useColorMult);
}
// Takes 25 bytes, the single volume byte sitting between the sizes and the geometry word.
void put_emitter(Bytes &out, const FxEmitterBlock &e)
{
  put_i32(out, 1);
  put_f32(out, e.radius);
  put_f32(out, e.height);
  put_f32(out, e.width);
  put_f32(out, e.depth);
  put_u8(out, e.volume);
  put_i32(out, e.geometry);
}
void put_plane(Bytes &out, const AnimPlaneDesc &p)
{
  put_i32(out, 2);
  put_i32(out, 1);
  for (float v : {p.lifeTime, p.lifeTimeVar, p.startDelay, p.startDelayVar})
    put_f32(out, v);
  put_u8(out, p.repeat);
  put_f32(out, p.repeatDelay);
  put_f32(out, p.repeatDelayVar);
  put_i32(out, 2);
  // The cast keeps the bit pattern, so a colour with its top bit set is stored unchanged.
  put_i32(out, int32_t(p.color));
  put_f32(out, p.additiveAlphaMult);
  put_norm_scalar(out, p.alpha, p.alphaTime);
  put_norm_scalar(out, p.brightness, p.brightnessTime);
  put_i32(out, 1);
  put_cubic(out, p.red);
  put_cubic(out, p.green);
  put_cubic(out, p.blue);
  put_curve_time(out, p.rgbTime);
  // The order of this list is the stored order of the nine curves, and each is written in full
  // even when it holds defaults.
  for (const FxScalar *s : {&p.size, &p.width, &p.height, &p.rotX, &p.rotZ, &p.spin, &p.offsetX, &p.offsetY, &p.offsetZ})
    put_scalar(out, *s);
  put_i32(out, 1);
  for (float v : {p.u, p.v, p.du, p.dv})
    put_f32(out, v);
  put_u8(out, p.posFromEmitter);
  put_u8(out, p.orientByNormal);
  put_u8(out, p.moveWithEmitter);
  put_f32(out, p.startAngle);
  put_f32(out, p.startAngleVar);
  put_u8(out, p.randomSpinDir);
  for (float v : p.offsetBase)
    put_f32(out, v);
  put_i32(out, p.orientation);
  put_f32(out, p.cameraOffset);
}
// The version changes just the first word; the fields after it are the same for both callers,
// flow_ps_blob with 2 and trail_flow_fx_blob with 1.
void put_flow_color(Bytes &out, int version, const FxFlowColor &c)
{
  put_i32(out, version);
  put_i32(out, int32_t(c.color));
  put_f32(out, c.brightness);
  put_f32(out, c.intensity);
  for (const FxCubic *f : {&c.red, &c.green, &c.blue, &c.alpha})
    put_cubic(out, *f);
}
void put_floats(Bytes &out, std::initializer_list<float> values)
{
  for (float v : values)
    put_f32(out, v);
}
// Shares the colour and curve layout of put_plane but has no life times, and its last curve is
// position where a plane has rotations and offsets.
void put_lens_flare_element(Bytes &out, const LensFlareElementDesc &e)
{
  put_i32(out, 1);
  put_i32(out, 1);
  put_i32(out, int32_t(e.color));
  put_norm_scalar(out, e.alpha, e.alphaTime);
  put_norm_scalar(out, e.brightness, e.brightnessTime);
  put_i32(out, 1);
  put_cubic(out, e.red);
  put_cubic(out, e.green);
  put_cubic(out, e.blue);
  put_curve_time(out, e.rgbTime);
  for (const FxScalar *s : {&e.size, &e.width, &e.height, &e.spin, &e.position})
    put_scalar(out, *s);
  put_i32(out, 1);
  put_floats(out, {e.u, e.v, e.du, e.dv, e.startAngle, e.startAngleVar});
  put_u8(out, e.randomSpinDir);
}
void put_size(Bytes &out, const FxSizeCurve &c)
{
  put_i32(out, 1);
  put_f32(out, c.scale);
  put_cubic(out, c.func);
}
void put_color_curves(Bytes &out, const FxColorCurves &c)
{
  put_i32(out, 1);
  put_i32(out, int32_t(c.color));
  for (const FxCubic *f : {&c.red, &c.green, &c.blue, &c.alpha})
    put_cubic(out, *f);
}
// The splash part common to the blood and rain blobs: colour curves, then size, then three floats,
// with a constant ahead of the whole as well as inside the first two.
void put_splash(Bytes &out, const FxColorCurves &color, const FxSizeCurve &size, float offset, float life, float var)
{
  put_i32(out, 1);
  put_color_curves(out, color);
  put_size(out, size);
  put_floats(out, {offset, life, var});
}
// Writes both blood layouts from one description. The second one has a different second word, adds
// the floor and wall frame counts, and stores maxSlope early.
Bytes blood_blob(const BloodPsDesc &d, bool second)
{
  Bytes out;
  put_i32(out, 1);
  put_i32(out, second ? 1 : 2);
  put_i32(out, d.framesX);
  put_i32(out, d.framesY);
  if (second)
  {
    put_i32(out, d.floorFrames);
    put_i32(out, d.wallFrames);
    put_f32(out, d.maxSlope);
  }
  put_i32(out, 1);
  put_i32(out, int32_t(d.dropColor));
  put_size(out, d.dropLength);
  put_size(out, d.dropWidth);
  put_floats(out, {d.gravity, d.speed, d.speedVar, d.spread, d.fallDist, d.splashLead});
  put_splash(out, d.splashColor, d.splashSize, d.splashOffset, d.splashLife, d.splashLifeVar);
  put_f32(out, d.density);
  // maxSlope is written once in either layout: here for the first, after the frame counts for the
  // second.
  if (!second)
    put_f32(out, d.maxSlope);
  put_i32(out, d.maxDrops);
  put_i32(out, d.maxSplashes);
  put_i32(out, d.seed);
  put_shader(out, d.shader);
  return out;
}
} // namespace

// floorFrames and wallFrames have no place in this layout and are dropped.
Bytes blood_ps_blob(const BloodPsDesc &d) { return blood_blob(d, false); }
Bytes blood2_ps_blob(const BloodPsDesc &d) { return blood_blob(d, true); }

Bytes rain_ps_blob(const RainPsDesc &d)
{
  Bytes out;
  put_i32(out, 1);
  put_i32(out, 1);
  put_i32(out, d.framesX);
  put_i32(out, d.framesY);
  put_i32(out, 1);
  put_i32(out, int32_t(d.dropColor));
  put_size(out, d.dropLength);
  put_size(out, d.dropWidth);
  put_f32(out, d.gravity);
  // Velocity and its variation go out as three floats each, with fallDist directly behind them.
  // Unlike blood, rain stores no density or slope, and it ends with an emitter.
  put_floats(out, {d.velocity[0], d.velocity[1], d.velocity[2], d.velocityVar[0], d.velocityVar[1], d.velocityVar[2],
                    d.fallDist});
  put_splash(out, d.splashColor, d.splashSize, d.splashOffset, d.splashLife, d.splashLifeVar);
  put_i32(out, d.maxDrops);
  put_i32(out, d.maxSplashes);
  put_i32(out, d.seed);
  put_shader(out, d.shader);
  put_emitter(out, d.emitter);
  return out;
}

Bytes baked_scripted_fx_blob(const BakedFxDesc &d)
{
  Bytes out;
  put_i32(out, 2);
  put_i32(out, 1);
  put_i32(out, int32_t(d.names.size()));
  for (const std::string &n : d.names)
  {
    // The length is one byte and leaves out the closing zero: "abc" is stored as 03 61 62 63 00. A
    // name must therefore have at most 255 characters, or the byte wraps and disagrees with the
    // text.
    out.push_back(uint8_t(n.size()));
    out.insert(out.end(), n.begin(), n.end());
    out.push_back(0);
  }
  put_i32(out, 1);
  put_i32(out, int32_t(d.meshes.size()));
  for (const BakedFxDesc::Mesh &m : d.meshes)
  {
    // Both counts come before the data of their mesh, so vertices and indices can be read in one
    // pass.
    put_i32(out, int32_t(m.verts.size()));
    put_i32(out, int32_t(m.indices.size()));
    for (const auto &v : m.verts)
    {
      put_floats(out, {v[0], v[1], v[2]});
      // A zero word sits between the first three and the last two values, which makes a stored
      // vertex 24 bytes although the description holds five floats.
      put_i32(out, 0);
      put_floats(out, {v[3], v[4]});
    }
    for (int32_t i : m.indices)
      put_i32(out, i);
  }
  put_i32(out, 2);
  put_i32(out, int32_t(d.tracks.size()));
  for (const BakedFxDesc::Track &t : d.tracks)
  {
    put_i32(out, int32_t(t.flags));
    put_i32(out, t.mesh);
    for (int32_t tex : t.textures)
      put_i32(out, tex);
    put_floats(out, {t.startTime, t.endTime});
    // All four key counts come first, in the same order as the key lists below. The lists differ
    // in width: four floats for pos and scale, five for rot, a colour word and a float for color.
    for (size_t n : {t.pos.size(), t.rot.size(), t.scale.size(), t.color.size()})
      put_i32(out, int32_t(n));
    for (const auto &k : t.pos)
      put_floats(out, {k[0], k[1], k[2], k[3]});
    for (const auto &k : t.rot)
      put_floats(out, {k[0], k[1], k[2], k[3], k[4]});
    for (const auto &k : t.scale)
      put_floats(out, {k[0], k[1], k[2], k[3]});
    for (const auto &k : t.color)
    {
      put_i32(out, int32_t(k.first));
      put_f32(out, k.second);
    }
  }
  return out;
}

Bytes shells_ps_blob(const ShellsPsDesc &d)
{
  Bytes out;
  put_i32(out, 2);
  put_i32(out, 1);
  put_i32(out, d.seed);
  // The literal 0 fills a slot between lifeTime and segmentTime that the description does not
  // offer; without it the last two floats would move up.
  put_floats(out, {d.spread, d.speed, d.gravity, d.restitution, d.friction, d.lifeTime, 0, d.segmentTime, d.radius});
  put_i32(out, d.texture);
  put_i32(out, 0);
  put_u8(out, false);
  put_i32(out, int32_t(d.verts.size()));
  put_i32(out, int32_t(d.indices.size()));
  for (const auto &v : d.verts)
  {
    put_floats(out, {v[0], v[1], v[2]});
    put_i32(out, 0);
    put_floats(out, {v[3], v[4]});
  }
  for (int32_t i : d.indices)
    put_i32(out, i);
  // No count is stored for the normals, so their number has to suit the mesh. The corpus sample
  // has three, matching both its vertices and its indices.
  for (const auto &n : d.normals)
    put_floats(out, {n[0], n[1], n[2]});
  return out;
}

Bytes insects_ps_blob(const InsectsPsDesc &d)
{
  Bytes out;
  put_i32(out, 1);
  put_i32(out, 2);
  put_floats(out, {d.speed, d.speedVar, d.size, d.sizeVar});
  put_i32(out, d.count);
  put_i32(out, d.seed);
  put_i32(out, int32_t(d.color));
  put_f32(out, d.intensity);
  // Texture, shader and sorted go out bare here, without the constant and the colour flag of
  // put_shader.
  put_i32(out, d.texture);
  put_i32(out, d.shader);
  put_u8(out, d.sorted);
  put_emitter(out, d.emitter);
  return out;
}

Bytes leaves_ps_blob(const LeavesPsDesc &d)
{
  Bytes out;
  put_i32(out, 1);
  put_i32(out, 1);
  put_i32(out, d.framesX);
  put_i32(out, d.framesY);
  // Fourteen floats whose list order is the stored order; each variation follows the value it
  // belongs to.
  put_floats(out, {d.size, d.sizeVar, d.lift, d.lifeTime, d.fadeIn, d.fadeOut, d.swingDist, d.swingDistVar, d.drop,
                    d.dropVar, d.swingTime, d.swingTimeVar, d.turn, d.minHitTimeFactor});
  put_i32(out, d.count);
  put_i32(out, d.seed);
  put_cubic(out, d.swingCurve);
  put_i32(out, d.texture);
  put_i32(out, d.shader);
  put_u8(out, d.sorted);
  put_emitter(out, d.emitter);
  return out;
}

Bytes lens_flare_fx_blob(const LensFlareFxDesc &d)
{
  Bytes out;
  put_i32(out, 1);
  put_i32(out, 2);
  put_i32(out, 1);
  put_floats(out, {d.lifeTime, d.lifeTimeVar, d.startDelay, d.startDelayVar});
  put_u8(out, d.repeat);
  put_floats(out, {d.repeatDelay, d.repeatDelayVar, d.occlusionSize});
  put_scalar(out, d.size);
  put_norm_scalar(out, d.brightness, d.brightnessTime);
  put_scalar(out, d.rotation);
  put_f32(out, d.fadeAngle);
  put_cubic(out, d.angleFade);
  put_floats(out, {d.fadeStartDist, d.maxDist});
  put_i32(out, d.seed);
  put_shader(out, d.shader);
  // The emitter comes after this list of variable length, so a count that disagreed with the
  // elements would misplace it too.
  put_i32(out, int32_t(d.elements.size()));
  for (const LensFlareElementDesc &e : d.elements)
    put_lens_flare_element(out, e);
  put_emitter(out, d.emitter);
  return out;
}

Bytes flow_ps_blob(const FlowPsDesc &d)
{
  Bytes out;
  put_i32(out, 1);
  put_i32(out, 2);
  put_i32(out, d.framesX);
  put_i32(out, d.framesY);
  // The colour part starts with 2 here, while the trail flow blob writes 1 in the same place.
  put_flow_color(out, 2, d.color);
  put_i32(out, 1);
  put_f32(out, d.scale);
  put_f32(out, d.stretch);
  put_cubic(out, d.size);
  put_floats(out, {d.particleLife, d.particleLifeVar, d.randomVel, d.normalVel, d.velocity[0], d.velocity[1],
                    d.velocity[2], d.gravity, d.drag, d.rotation, d.spin, d.spinDrag, d.randomPhase, d.animSpeed});
  put_i32(out, d.maxParticles);
  put_i32(out, d.seed);
  put_i32(out, d.texture);
  put_i32(out, d.shader);
  // Three flag bytes in a row push spawnScale and the emitter off 4-byte alignment.
  put_u8(out, d.sorted);
  put_u8(out, d.useColorMult);
  put_u8(out, d.burst);
  put_f32(out, d.spawnScale);
  put_emitter(out, d.emitter);
  return out;
}

Bytes trail_flow_fx_blob(const TrailFlowFxDesc &d)
{
  Bytes out;
  put_i32(out, 1);
  put_i32(out, 2);
  put_i32(out, d.maxTrails);
  put_i32(out, d.segments);
  put_f32(out, d.duration);
  put_i32(out, d.stripes);
  put_f32(out, d.texRepeat);
  put_f32(out, d.scrollSpeed);
  put_flow_color(out, 1, d.color);
  put_i32(out, 1);
  put_f32(out, d.scale);
  put_cubic(out, d.width);
  put_floats(out, {d.headLife, d.headLifeVar, d.emitterVelScale, d.wanderSpeed, d.wanderFreq, d.normalVel,
                    d.velocity[0], d.velocity[1], d.velocity[2], d.gravity, d.drag});
  put_i32(out, d.seed);
  put_shader(out, d.shader);
  put_u8(out, d.burst);
  put_f32(out, d.spawnScale);
  put_emitter(out, d.emitter);
  return out;
}

// Ends at the shader part; this layout has no emitter.
Bytes trail_fx_blob(const TrailFxDesc &d)
{
  Bytes out;
  put_i32(out, 1);
  put_i32(out, 4);
  put_i32(out, d.maxTrails);
  put_i32(out, d.maxPoints);
  put_f32(out, d.length);
  put_i32(out, d.frames);
  put_floats(out, {d.uScale, d.uScrollSpeed, d.intensity});
  put_shader(out, d.shader);
  return out;
}

Bytes compound_ps_blob(const CompoundPsDesc &d)
{
  Bytes out;
  put_i32(out, 1);
  put_i32(out, 1);
  // The references are written without a count, so the length of d.fx is part of the layout.
  for (int32_t r : d.fx)
    put_i32(out, r);
  put_u8(out, d.shareEmitter);
  put_emitter(out, d.emitter);
  return out;
}

// Has no lists, so the blob is always 42 bytes: seven words and the 14-byte shader part.
Bytes flare_fx_blob(const FlareFxDesc &d)
{
  Bytes out;
  put_i32(out, 1);
  put_i32(out, 1);
  put_f32(out, d.size);
  put_i32(out, int32_t(d.color));
  put_f32(out, d.innerAngle);
  put_f32(out, d.outerAngle);
  put_f32(out, d.cameraOffset);
  put_shader(out, d.shader);
  return out;
}

Bytes anim_planes_fx_blob(const AnimPlanesFxDesc &d)
{
  Bytes out;
  put_i32(out, 1);
  put_i32(out, 1);
  put_i32(out, d.seed);
  put_shader(out, d.shader);
  // An empty plane list is valid output: the count is 0 and the emitter follows at once. The
  // corpus includes that case.
  put_i32(out, int32_t(d.planes.size()));
  for (const AnimPlaneDesc &p : d.planes)
    put_plane(out, p);
  put_emitter(out, d.emitter);
  return out;
}

// The name has a 16-bit length and no closing zero, the blob a 32-bit length. "FlareFx" with its
// 42-byte blob gives 2 + 7 + 4 + 42 = 55 bytes, starting with 07 00.
Bytes effect_resource_data(const std::string &className, const Bytes &blob)
{
  Bytes out;
  put_u16(out, uint16_t(className.size()));
  out.insert(out.end(), className.begin(), className.end());
  put_i32(out, int32_t(blob.size()));
  out.insert(out.end(), blob.begin(), blob.end());
  return out;
}

int write_effect_corpus(const char *folder)
{
  // This overload reports failure by throwing std::filesystem::filesystem_error, not through the
  // return value.
  std::filesystem::create_directories(folder);
  FlareFxDesc flare;
  flare.innerAngle = 30;
  flare.outerAngle = 90;
  flare.cameraOffset = 0.5f;
  AnimPlanesFxDesc planes;
  planes.shader.sorted = true;
  // The first plane keeps its defaults and the second is changed below, so one sample covers both.
  planes.planes.resize(2);
  planes.planes[1].repeat = true;
  planes.planes[1].orientation = 2;
  planes.planes[1].orientByNormal = true;
  planes.emitter.geometry = 1;
  FlowPsDesc flow;
  flow.framesX = flow.framesY = 2;
  flow.sorted = true;
  flow.stretch = 0.5f;
  flow.randomVel = 1;
  flow.gravity = 2;
  flow.spin = 1;
  // Copied after flow is filled in, so the burst sample differs just in the burst flag and the
  // emitter geometry.
  FlowPsDesc flowBurst = flow;
  flowBurst.burst = true;
  flowBurst.emitter.geometry = 2;
  LensFlareFxDesc lens;
  lens.elements.resize(2);
  lens.elements[1].position = {-1, fx_line(1, 0), {}};
  lens.elements[1].randomSpinDir = true;
  lens.repeat = true;
  lens.fadeStartDist = 5;
  lens.maxDist = 50;
  // Feeds both blood writers, so it sets the frame counts that only the second layout stores.
  BloodPsDesc blood;
  blood.framesX = 4;
  blood.framesY = 2;
  blood.floorFrames = 3;
  blood.wallFrames = 2;
  blood.spread = 0.5f;
  blood.shader.sorted = true;
  RainPsDesc rain;
  rain.gravity = 9.8f;
  rain.velocityVar[0] = 0.5f;
  rain.framesX = 2;
  rain.emitter.geometry = 2;
  rain.emitter.width = rain.emitter.depth = 4;
  InsectsPsDesc insects;
  insects.sorted = true;
  insects.shader = 1;
  LeavesPsDesc leaves;
  leaves.framesX = 2;
  leaves.turn = 0.5f;
  leaves.fadeIn = leaves.fadeOut = 0.5f;
  leaves.sorted = true;
  leaves.emitter.radius = 1;
  BakedFxDesc baked; // no shader names: the fuzz target has no shader dump
  baked.meshes.push_back({{{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}}, {0, 1, 2}});
  baked.tracks.resize(2);
  // Track 0 has position, rotation and colour keys but no mesh set here; track 1 names mesh 0 and
  // adds no keys, so its four counts are written without key data.
  baked.tracks[0].pos = {{0, 0, 0, 0}, {1, 0, 0, 1}};
  baked.tracks[0].rot = {{0, 0, 0, 1, 0}, {0, 0, 1, 0, 1}};
  baked.tracks[0].color = {{0xFFFF0000, 0}, {0x00FFFFFF, 1}};
  baked.tracks[0].flags = 0x101;
  baked.tracks[1].mesh = 0;
  baked.tracks[1].flags = 0x202;
  ShellsPsDesc shells; // its mesh is read before the material the fuzz target cannot make
  shells.verts = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
  shells.indices = {0, 1, 2};
  shells.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  TrailFlowFxDesc trailFlow;
  trailFlow.stripes = 4;
  trailFlow.wanderSpeed = 1;
  trailFlow.wanderFreq = 3;
  trailFlow.emitter.radius = 0.5f;
  // The class name must match the function that made the blob, because nothing else in the data
  // tells the layouts apart. The list order gives the file numbers, so an entry added in the
  // middle renumbers the later files.
  const Bytes samples[] = {effect_resource_data("FlareFx", flare_fx_blob(flare)),
    effect_resource_data("AnimPlanesFx", anim_planes_fx_blob(planes)),
    effect_resource_data("AnimPlanesFx", anim_planes_fx_blob(AnimPlanesFxDesc())),
    effect_resource_data("FlowPs", flow_ps_blob(flow)), effect_resource_data("FlowPs", flow_ps_blob(flowBurst)),
    effect_resource_data("TrailFlowFx", trail_flow_fx_blob(trailFlow)),
    effect_resource_data("TrailFx", trail_fx_blob(TrailFxDesc())),
    effect_resource_data("CompoundPs", compound_ps_blob(CompoundPsDesc())),
    effect_resource_data("LensFlareFx", lens_flare_fx_blob(lens)),
    effect_resource_data("BloodPs", blood_ps_blob(blood)), effect_resource_data("Blood2Ps", blood2_ps_blob(blood)),
    effect_resource_data("RainPs", rain_ps_blob(rain)), effect_resource_data("InsectsPs", insects_ps_blob(insects)),
    effect_resource_data("LeavesPs", leaves_ps_blob(leaves)),
    effect_resource_data("BakedScriptedFx", baked_scripted_fx_blob(baked)),
    effect_resource_data("ShellsPs", shells_ps_blob(shells))};
  int n = 0;
  for (const Bytes &b : samples)
  {
    char path[4096];
    snprintf(path, sizeof(path), "%s/effect%d.bin", folder, n);
    // The first failed write ends the run with -1; files written before it stay in the folder.
    if (!write_bytes_file(path, b))
      return -1;
    n++;
  }
  return n;
}
