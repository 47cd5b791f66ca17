// Writes "Effect" game-resource data: the packed parameter blobs of the effect classes (field by
// field, in the order their loaders read them) and the resource form around a blob. Used by tests,
// the fuzz corpus of the effect loaders and the demo's effect pack.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

struct FxShaderBlock
{
  int32_t texture = -1; // reference index
  int32_t shader = 0;   // 0 alpha blend, 1 additive, 2 additive-smooth
  bool sorted = false, useColorMult = false;
};

struct FxEmitterBlock
{
  float radius = 0, height = 0, width = 0, depth = 0;
  bool volume = false;
  int32_t geometry = 0; // 0 sphere, 1 cylinder, 2 box
};

struct FlareFxDesc
{
  float size = 1;
  uint32_t color = 0xFFFFFFFF; // 0xAARRGGBB
  float innerAngle = 360, outerAngle = 360; // full angles, degrees
  float cameraOffset = 0;
  FxShaderBlock shader;
};

struct FxCubic
{
  float c[4] = {0, 1, 0, 0};
};
inline FxCubic fx_const(float v) { return {{v, 0, 0, 0}}; }
inline FxCubic fx_line(float from, float to) { return {{from, to - from, 0, 0}}; }

struct FxCurveTime
{
  float timeScale = 1, offsetMin = 0, offsetMax = 0;
  int32_t mode = 1; // 0 wrap, 1 clamp, 2 wrap and accumulate
};

struct FxScalar
{
  float scale = 1;
  FxCubic curve = fx_const(1);
  FxCurveTime time;
};

struct AnimPlaneDesc
{
  float lifeTime = 1, lifeTimeVar = 0, startDelay = 0, startDelayVar = 0;
  bool repeat = false;
  float repeatDelay = 0, repeatDelayVar = 0;
  uint32_t color = 0xFFFFFFFF;
  float additiveAlphaMult = 4;
  FxCubic alpha = fx_const(1);
  FxCurveTime alphaTime;
  FxCubic brightness = fx_const(1);
  FxCurveTime brightnessTime;
  FxCubic red = fx_const(1), green = fx_const(1), blue = fx_const(1);
  FxCurveTime rgbTime;
  // size, width, height, rotX, rotZ, spin, offsetX, offsetY, offsetZ
  FxScalar size, width, height, rotX = zero(), rotZ = zero(), spin = zero(), offsetX = zero(), offsetY = zero(),
                                offsetZ = zero();
  float u = 0, v = 0, du = 1024, dv = 1024;
  bool posFromEmitter = false, orientByNormal = false, moveWithEmitter = false;
  float startAngle = 0, startAngleVar = 0;
  bool randomSpinDir = false;
  float offsetBase[3] = {0, 0, 0};
  int32_t orientation = 0;
  float cameraOffset = 0;

  static FxScalar zero() { return {0, fx_const(0), {}}; }
};

struct AnimPlanesFxDesc
{
  int32_t seed = 1;
  FxShaderBlock shader;
  std::vector<AnimPlaneDesc> planes;
  FxEmitterBlock emitter;
};

Bytes flare_fx_blob(const FlareFxDesc &d);
Bytes anim_planes_fx_blob(const AnimPlanesFxDesc &d);
// The data of an "Effect" resource: uint16 class-name length, the name, int32 blob size, the blob.
Bytes effect_resource_data(const std::string &className, const Bytes &blob);

// Byte offsets of the version fields the loaders check, for tests that change them.
inline constexpr int FLARE_FX_SHADER_OFFSET = 28;
inline constexpr int ANIM_PLANES_FIRST_PLANE = 30;
inline constexpr int ANIM_PLANE_BYTES = 645;

// Sample blobs of every class written here, as the starting corpus of the effect-loader fuzz
// target (one file per blob, the class name's first byte telling the class); the file count.
int write_effect_corpus(const char *folder);
