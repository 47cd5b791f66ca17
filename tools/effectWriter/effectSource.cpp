/*
 * Parses the text source and walks its top-level blocks in order, adding one data record and one
 * resource to the pack for each. A texture block gets a sprite computed here; an effect block goes
 * through effect_blob, which fills a description struct and hands it to the blob writer of its
 * class. The readers mostly pass the struct's current value as the default, so a source names just
 * what it changes. The first bad block ends the run, and the pack is saved after the last one, so
 * a rejected source writes no pack.
 */
#include "effectSource.h"

#include "effectWriter.h"

#include <dataBlock/mvu_dataBlock.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResFactories.h>
#include <grpWriter.h>
#include <texWriters.h>
#include <toolInput.h>

#include <cmath>
#include <cstring>

namespace
{
// A white sprite whose alpha falls from the centre: "puff" softly to the rim, "spark" as a small
// bright core with a faint halo.
Bytes sprite_texture(const char *shape, int size)
{
  std::vector<uint8_t> pixels;
  const bool spark = strcmp(shape, "spark") == 0;
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++)
    {
      // Samples at pixel centres and maps them to -1..1, which keeps the sprite symmetric: with
      // size 32 the first column is at -0.96875 and the last at 0.96875.
      const float dx = (float(x) + 0.5f) / float(size) * 2 - 1, dy = (float(y) + 0.5f) / float(size) * 2 - 1;
      // The corners lie farther than 1 from the centre; clamping gives them zero alpha instead of
      // letting the squared falloff rise again.
      const float r = std::min(1.f, std::sqrt(dx * dx + dy * dy));
      // The spark's core is gone at a third of the radius, leaving the halo. Halfway out a puff
      // has alpha 0.25 (stored as 64) and a spark 0.15 (stored as 38).
      const float a = spark ? std::max(0.f, 1 - r * 3) + 0.3f * (1 - r) : (1 - r) * (1 - r);
      // The spark formula reaches 1.3 at the centre, so it is cut to 1 before it is scaled to a
      // byte.
      pixels.insert(pixels.end(), {0xFF, 0xFF, 0xFF, uint8_t(std::lround(std::min(1.f, a) * 255))});
    }
  return size_prefixed(dds_argb_bytes(pixels.data(), size, size, 0));
}

uint32_t argb(E3DCOLOR c) { return c.u; }

FxCubic cubic(const DataBlock *b, const char *name, const FxCubic &def)
{
  const Point4 p = b->getPoint4(name, Point4(def.c[0], def.c[1], def.c[2], def.c[3]));
  return {{p.x, p.y, p.z, p.w}};
}

// Starts from a fresh FxCurveTime, so a key missing from the block takes that type's default and
// not the value the caller held before.
FxCurveTime curve_time(const DataBlock *b)
{
  FxCurveTime t;
  t.timeScale = b->getReal("timeScale", t.timeScale);
  t.offsetMin = b->getReal("offsetMin", t.offsetMin);
  t.offsetMax = b->getReal("offsetMax", t.offsetMax);
  t.mode = b->getInt("mode", t.mode);
  return t;
}

// Without a block of that name s keeps what it had. With one, the scale, the curve and its timing
// are all read from that same block.
void scalar(const DataBlock *plane, const char *name, FxScalar &s)
{
  if (const DataBlock *b = plane->getBlockByName(name))
  {
    s.scale = b->getReal("scale", s.scale);
    s.curve = cubic(b, "curve", s.curve);
    s.time = curve_time(b);
  }
}

// Like scalar, but for curves that have no scale of their own.
void norm_scalar(const DataBlock *plane, const char *name, FxCubic &c, FxCurveTime &t)
{
  if (const DataBlock *b = plane->getBlockByName(name))
  {
    c = cubic(b, "curve", c);
    t = curve_time(b);
  }
}

FxShaderBlock shader_block(const DataBlock *b, int textureRef)
{
  FxShaderBlock s;
  s.texture = textureRef;
  s.shader = b->getInt("shader", s.shader);
  s.sorted = b->getBool("sorted", s.sorted);
  s.useColorMult = b->getBool("useColorMult", s.useColorMult);
  return s;
}

AnimPlaneDesc plane_desc(const DataBlock *b)
{
  AnimPlaneDesc p;
  p.lifeTime = b->getReal("lifeTime", p.lifeTime);
  p.lifeTimeVar = b->getReal("lifeTimeVar", p.lifeTimeVar);
  p.startDelay = b->getReal("startDelay", p.startDelay);
  p.startDelayVar = b->getReal("startDelayVar", p.startDelayVar);
  p.repeat = b->getBool("repeat", p.repeat);
  p.repeatDelay = b->getReal("repeatDelay", p.repeatDelay);
  p.repeatDelayVar = b->getReal("repeatDelayVar", p.repeatDelayVar);
  p.color = argb(b->getColor("color", E3DCOLOR(p.color)));
  p.additiveAlphaMult = b->getReal("additiveAlphaMult", p.additiveAlphaMult);
  norm_scalar(b, "alpha", p.alpha, p.alphaTime);
  norm_scalar(b, "brightness", p.brightness, p.brightnessTime);
  if (const DataBlock *rgb = b->getBlockByName("rgb"))
  {
    p.red = cubic(rgb, "r", p.red);
    p.green = cubic(rgb, "g", p.green);
    p.blue = cubic(rgb, "b", p.blue);
    p.rgbTime = curve_time(rgb);
  }
  const char *names[9] = {"size", "width", "height", "rotX", "rotZ", "spin", "offsetX", "offsetY", "offsetZ"};
  // Paired with names by index, so both lists must change together.
  FxScalar *scalars[9] = {&p.size, &p.width, &p.height, &p.rotX, &p.rotZ, &p.spin, &p.offsetX, &p.offsetY, &p.offsetZ};
  for (int k = 0; k < 9; k++)
    scalar(b, names[k], *scalars[k]);
  // One Point4 holds the texture rectangle: u and v in x and y, du and dv in z and w.
  const Point4 tc = b->getPoint4("tc", Point4(p.u, p.v, p.du, p.dv));
  p.u = tc.x, p.v = tc.y, p.du = tc.z, p.dv = tc.w;
  p.posFromEmitter = b->getBool("posFromEmitter", p.posFromEmitter);
  p.orientByNormal = b->getBool("orientByNormal", p.orientByNormal);
  p.moveWithEmitter = b->getBool("moveWithEmitter", p.moveWithEmitter);
  p.startAngle = b->getReal("startAngle", p.startAngle);
  p.startAngleVar = b->getReal("startAngleVar", p.startAngleVar);
  p.randomSpinDir = b->getBool("randomSpinDir", p.randomSpinDir);
  const Point3 base = b->getPoint3("offsetBase", Point3());
  p.offsetBase[0] = base.x, p.offsetBase[1] = base.y, p.offsetBase[2] = base.z;
  p.orientation = b->getInt("orientation", p.orientation);
  p.cameraOffset = b->getReal("cameraOffset", p.cameraOffset);
  return p;
}

// A null block is accepted and gives the default emitter, so callers can pass the result of
// getBlockByName directly.
FxEmitterBlock emitter_block(const DataBlock *b)
{
  FxEmitterBlock e;
  if (!b)
    return e;
  e.radius = b->getReal("radius", e.radius);
  e.height = b->getReal("height", e.height);
  e.width = b->getReal("width", e.width);
  e.depth = b->getReal("depth", e.depth);
  e.volume = b->getBool("volume", e.volume);
  e.geometry = b->getInt("geometry", e.geometry);
  return e;
}

// The blob of the effect block's class; false for a class the tool does not write.
bool effect_blob(const DataBlock *b, const char *cls, Bytes &blob)
{
  // An index into the resource's reference list, not a texture id. write_effect_pack lists the
  // texture as the sole reference, hence 0, or -1 when the effect names none.
  const int textureRef = b->getStr("texture", nullptr) ? 0 : -1;
  if (strcmp(cls, "FlareFx") == 0)
  {
    FlareFxDesc d;
    d.size = b->getReal("size", d.size);
    d.color = argb(b->getColor("color", E3DCOLOR(d.color)));
    d.innerAngle = b->getReal("innerAngle", d.innerAngle);
    d.outerAngle = b->getReal("outerAngle", d.outerAngle);
    d.cameraOffset = b->getReal("cameraOffset", d.cameraOffset);
    d.shader = shader_block(b, textureRef);
    blob = flare_fx_blob(d);
    return true;
  }
  if (strcmp(cls, "FlowPs") == 0)
  {
    // Fields of FlowPsDesc that are not read here, such as framesX and stretch, keep their
    // defaults and cannot be set from a source.
    FlowPsDesc d;
    d.seed = b->getInt("seed", d.seed);
    d.texture = textureRef;
    d.shader = b->getInt("shader", d.shader);
    d.sorted = b->getBool("sorted", d.sorted);
    d.burst = b->getBool("burst", d.burst);
    d.maxParticles = b->getInt("maxParticles", d.maxParticles);
    d.spawnScale = b->getReal("spawnScale", d.spawnScale);
    d.color.color = argb(b->getColor("color", E3DCOLOR(d.color.color)));
    d.color.alpha = cubic(b, "alpha", d.color.alpha);
    d.scale = b->getReal("scale", d.scale);
    // Here "size" is a Point4 curve on the effect block itself, with "scale" beside it. FlareFx
    // reads a plain real under that name, and a plane reads a nested block.
    d.size = cubic(b, "size", d.size);
    d.particleLife = b->getReal("particleLife", d.particleLife);
    d.particleLifeVar = b->getReal("particleLifeVar", d.particleLifeVar);
    d.randomVel = b->getReal("randomVel", d.randomVel);
    d.normalVel = b->getReal("normalVel", d.normalVel);
    const Point3 v = b->getPoint3("velocity", Point3(d.velocity[0], d.velocity[1], d.velocity[2]));
    d.velocity[0] = v.x, d.velocity[1] = v.y, d.velocity[2] = v.z;
    d.gravity = b->getReal("gravity", d.gravity);
    d.drag = b->getReal("drag", d.drag);
    d.spin = b->getReal("spin", d.spin);
    d.emitter = emitter_block(b->getBlockByName("emitter"));
    blob = flow_ps_blob(d);
    return true;
  }
  if (strcmp(cls, "AnimPlanesFx") == 0)
  {
    AnimPlanesFxDesc d;
    d.seed = b->getInt("seed", d.seed);
    d.shader = shader_block(b, textureRef);
    // Planes are stored in source order. Blocks of other names are passed over, and an effect
    // without planes still gets a blob.
    for (int k = 0; k < b->blockCount(); k++)
      if (strcmp(block_name_text(*b->getBlock(k)), "plane") == 0)
        d.planes.push_back(plane_desc(b->getBlock(k)));
    d.emitter = emitter_block(b->getBlockByName("emitter"));
    blob = anim_planes_fx_blob(d);
    return true;
  }
  return false;
}
} // namespace

bool write_effect_pack(const char *sourcePath, const char *packPath, std::string &error)
{
  std::string text;
  if (!read_tool_input(sourcePath, text, error))
  {
    // The right side is built from the reader's message before error is overwritten, so the cause
    // stays at the end of the text.
    error = std::string("cannot read ") + sourcePath + ": " + error;
    return false;
  }
  DataBlock src;
  if (!src.loadTextCopy(text.data(), int(text.size()), sourcePath))
  {
    error = std::string("cannot read ") + sourcePath;
    return false;
  }
  GrpWriter w;
  for (int k = 0; k < src.blockCount(); k++)
  {
    const DataBlock *b = src.getBlock(k);
    const std::string kind = block_name_text(*b), name = b->getStr("name", "");
    // The name is the key for both the data record and the resource, so it is checked before the
    // kind. The block number in the message counts from 0 over all top-level blocks.
    if (name.empty())
    {
      error = kind + " block " + std::to_string(k) + " has no name";
      return false;
    }
    if (kind == "texture")
    {
      w.addData(TEXTURE_GAMERES_CLASS, name, sprite_texture(b->getStr("shape", "puff"), b->getInt("size", 32)));
      w.addResource(name, TEXTURE_GAMERES_CLASS, name);
      continue;
    }
    const char *cls = b->getStr("class", "");
    Bytes blob;
    // The kind is tested first, so effect_blob runs just for effects. A wrong kind and an
    // unwritten class share one message, which shows both.
    if (kind != "effect" || !effect_blob(b, cls, blob))
    {
      error = "unknown " + kind + " '" + name + "' of class '" + cls + "'";
      return false;
    }
    w.addData(EFFECT_GAMERES_CLASS, name, effect_resource_data(cls, blob));
    // Holds at most one entry, in the slot that the blob's texture index 0 points to.
    std::vector<std::string> refs;
    if (const char *tex = b->getStr("texture", nullptr))
      refs.push_back(tex);
    w.addResource(name, EFFECT_GAMERES_CLASS, name, refs);
  }
  if (!w.save(packPath))
  {
    error = std::string("cannot write ") + packPath;
    return false;
  }
  return true;
}
