// Writes "Effect" game-resource data: the packed parameter blobs of the effect classes (field by
// field, in the order their loaders read them) and the resource form around a blob. Used by tests,
// the fuzz corpus of the effect loaders and the demo's effect pack.
#pragma once
#include <array>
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

// The colour block of flow particles and trail flows (versions 2 and 1).
struct FxFlowColor
{
  uint32_t color = 0xFFFFFFFF;
  float brightness = 1, intensity = 4;
  FxCubic red = fx_const(1), green = fx_const(1), blue = fx_const(1), alpha = fx_const(1);
};

struct FlowPsDesc
{
  int32_t framesX = 1, framesY = 1;
  FxFlowColor color;
  float scale = 0.1f, stretch = 0;
  FxCubic size = fx_const(1);
  float particleLife = 1, particleLifeVar = 0, randomVel = 0, normalVel = 0;
  float velocity[3] = {0, 0, 0};
  float gravity = 0, drag = 0, rotation = 0, spin = 0, spinDrag = 0, randomPhase = 0, animSpeed = 1;
  int32_t maxParticles = 10, seed = 1, texture = -1, shader = 0;
  bool sorted = false, useColorMult = false, burst = false;
  float spawnScale = 1;
  FxEmitterBlock emitter;
};

struct TrailFlowFxDesc
{
  int32_t maxTrails = 2, segments = 8;
  float duration = 1;
  int32_t stripes = 1;
  float texRepeat = 1, scrollSpeed = 0;
  FxFlowColor color;
  float scale = 0.1f;
  FxCubic width = fx_const(1);
  float headLife = 1, headLifeVar = 0, emitterVelScale = 1, wanderSpeed = 0, wanderFreq = 0, normalVel = 0;
  float velocity[3] = {0, 0, 0};
  float gravity = 0, drag = 0;
  int32_t seed = 1;
  FxShaderBlock shader;
  bool burst = false;
  float spawnScale = 1;
  FxEmitterBlock emitter;
};

struct TrailFxDesc
{
  int32_t maxTrails = 4, maxPoints = 16;
  float length = 1;
  int32_t frames = 1;
  float uScale = 1, uScrollSpeed = 0, intensity = 4;
  FxShaderBlock shader;
};

struct CompoundPsDesc
{
  int32_t fx[4] = {-1, -1, -1, -1}; // reference indices
  bool shareEmitter = true;
  FxEmitterBlock emitter;
};

struct LensFlareElementDesc
{
  uint32_t color = 0xFFFFFFFF;
  FxCubic alpha = fx_const(1);
  FxCurveTime alphaTime;
  FxCubic brightness = fx_const(1);
  FxCurveTime brightnessTime;
  FxCubic red = fx_const(1), green = fx_const(1), blue = fx_const(1);
  FxCurveTime rgbTime;
  FxScalar size, width, height, spin = {0, fx_const(0), {}}, position;
  float u = 0, v = 0, du = 1024, dv = 1024;
  float startAngle = 0, startAngleVar = 0;
  bool randomSpinDir = false;
};

struct LensFlareFxDesc
{
  float lifeTime = 100, lifeTimeVar = 0, startDelay = 0, startDelayVar = 0;
  bool repeat = false;
  float repeatDelay = 0, repeatDelayVar = 0;
  float occlusionSize = 0.05f;
  FxScalar size, rotation = {0, fx_const(0), {}};
  FxCubic brightness = fx_const(1);
  FxCurveTime brightnessTime;
  float fadeAngle = 90;
  FxCubic angleFade = fx_const(1);
  float fadeStartDist = 0, maxDist = 0;
  int32_t seed = 1;
  FxShaderBlock shader;
  std::vector<LensFlareElementDesc> elements;
  FxEmitterBlock emitter;
};

struct FxSizeCurve
{
  float scale = 0.1f;
  FxCubic func = fx_const(1);
};

struct FxColorCurves
{
  uint32_t color = 0xFFFFFFFF;
  FxCubic red = fx_const(1), green = fx_const(1), blue = fx_const(1), alpha = fx_const(1);
};

// Both blood classes; floorFrames and wallFrames are written only for the second, maxSlope in the
// place each one reads it.
struct BloodPsDesc
{
  int32_t framesX = 1, framesY = 1, floorFrames = 1, wallFrames = 1;
  float maxSlope = 30;
  uint32_t dropColor = 0xFFFFFFFF;
  FxSizeCurve dropLength = {0.05f, fx_const(1)}, dropWidth = {0.02f, fx_const(1)};
  float gravity = 10, speed = 1, speedVar = 0, spread = 0, fallDist = 1, splashLead = 0.05f;
  FxColorCurves splashColor;
  FxSizeCurve splashSize = {0.2f, fx_const(1)};
  float splashOffset = 0.01f, splashLife = 1, splashLifeVar = 0, density = 1;
  int32_t maxDrops = 8, maxSplashes = 8, seed = 1;
  FxShaderBlock shader;
};

struct RainPsDesc
{
  int32_t framesX = 1, framesY = 1;
  uint32_t dropColor = 0xFFFFFFFF;
  FxSizeCurve dropLength = {0.1f, fx_const(1)}, dropWidth = {0.02f, fx_const(1)};
  float gravity = 0;
  float velocity[3] = {0, -1, 0}, velocityVar[3] = {0, 0, 0};
  float fallDist = 1;
  FxColorCurves splashColor;
  FxSizeCurve splashSize = {0.2f, fx_const(1)};
  float splashOffset = 0.01f, splashLife = 0.5f, splashLifeVar = 0;
  int32_t maxDrops = 10, maxSplashes = 10, seed = 1;
  FxShaderBlock shader;
  FxEmitterBlock emitter;
};

struct InsectsPsDesc
{
  float speed = 1, speedVar = 0, size = 0.05f, sizeVar = 0;
  int32_t count = 8, seed = 1;
  uint32_t color = 0xFFFFFFFF;
  float intensity = 4;
  int32_t texture = -1, shader = 0;
  bool sorted = false;
  FxEmitterBlock emitter = {1, 0, 0, 0, true, 0};
};

struct LeavesPsDesc
{
  int32_t framesX = 1, framesY = 1;
  float size = 0.1f, sizeVar = 0, lift = 0.01f, lifeTime = 4, fadeIn = 0, fadeOut = 0;
  float swingDist = 0.5f, swingDistVar = 0, drop = 0.2f, dropVar = 0, swingTime = 0.5f, swingTimeVar = 0, turn = 0;
  float minHitTimeFactor = 0.5f;
  int32_t count = 8, seed = 1;
  FxCubic swingCurve;
  int32_t texture = -1, shader = 0;
  bool sorted = false;
  FxEmitterBlock emitter;
};

struct BakedFxDesc
{
  struct Mesh
  {
    std::vector<std::array<float, 5>> verts; // x, y, z, u, v
    std::vector<int32_t> indices;
  };
  struct Track
  {
    uint32_t flags = 0; // low byte: 0..2 blend materials, 3 + k the k-th name
    int32_t mesh = -1;
    int32_t textures[4] = {-1, -1, -1, -1};
    float startTime = 0, endTime = 1;
    std::vector<std::array<float, 4>> pos, scale; // x, y, z, time
    std::vector<std::array<float, 5>> rot;        // x, y, z, w, time
    std::vector<std::pair<uint32_t, float>> color; // 0xAARRGGBB, time
  };
  std::vector<std::string> names;
  std::vector<Mesh> meshes;
  std::vector<Track> tracks;
};

struct ShellsPsDesc
{
  int32_t seed = 1;
  float spread = 0, speed = 1, gravity = -10, restitution = 0.3f, friction = 0.7f, lifeTime = 5, segmentTime = 0.1f;
  float radius = 0.01f;
  int32_t texture = -1;
  std::vector<std::array<float, 5>> verts; // x, y, z, u, v
  std::vector<int32_t> indices;
  std::vector<std::array<float, 3>> normals; // none: the blob ends after the indices
};

Bytes flare_fx_blob(const FlareFxDesc &d);
Bytes shells_ps_blob(const ShellsPsDesc &d);
Bytes baked_scripted_fx_blob(const BakedFxDesc &d);
Bytes insects_ps_blob(const InsectsPsDesc &d);
Bytes leaves_ps_blob(const LeavesPsDesc &d);
Bytes blood_ps_blob(const BloodPsDesc &d);
Bytes blood2_ps_blob(const BloodPsDesc &d);
Bytes rain_ps_blob(const RainPsDesc &d);
Bytes lens_flare_fx_blob(const LensFlareFxDesc &d);
Bytes flow_ps_blob(const FlowPsDesc &d);
Bytes trail_flow_fx_blob(const TrailFlowFxDesc &d);
Bytes trail_fx_blob(const TrailFxDesc &d);
Bytes compound_ps_blob(const CompoundPsDesc &d);
Bytes anim_planes_fx_blob(const AnimPlanesFxDesc &d);
// The data of an "Effect" resource: uint16 class-name length, the name, int32 blob size, the blob.
Bytes effect_resource_data(const std::string &className, const Bytes &blob);

// Byte offsets of the version fields the loaders check, for tests that change them.
inline constexpr int FLARE_FX_SHADER_OFFSET = 28;
inline constexpr int ANIM_PLANES_FIRST_PLANE = 30;
inline constexpr int ANIM_PLANE_BYTES = 645;
inline constexpr int FLOW_PS_EMITTER_OFFSET = 203;
inline constexpr int LENS_FLARE_FIRST_ELEMENT = 219;
inline constexpr int LENS_FLARE_ELEMENT_BYTES = 413;
inline constexpr int TRAIL_FLOW_FX_SHADER_OFFSET = 184;

// Sample blobs of every class written here, as the starting corpus of the effect-loader fuzz
// target (one file per blob, the class name's first byte telling the class); the file count.
int write_effect_corpus(const char *folder);
