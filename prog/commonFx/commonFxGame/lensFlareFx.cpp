/*
 * Runs a flare's life and draws its elements as screen-space quads along the line through the
 * light. Update moves the age and starts or repeats a life; render works out the angle and
 * distance fade, measures how much of the light is visible, builds the quads and draws them. The
 * occlusion points and their material are shared by all instances, while each instance owns its
 * query and carries it from frame to frame. elements, states and quads run in parallel, one entry
 * per element.
 */
#include "lensFlareFx.h"

#include "fxBlob.h"
#include "fxColor.h"
#include "stdEmitter.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <shaders/mvu_dynShaderBuf.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_vertexChannels.h>

#include <float.h>
#include <math.h>
#include <string.h>

namespace
{
constexpr float PI = 3.14159265f, TWO_PI = 6.2831853f;
const char *const DECL = "prog/commonFx/commonFxGame/LensFlareFx_decl";
const char *const SOURCE = "prog/commonFx/commonFxGame/LensFlareFx";

// Shared by every instance. points is set once the buffer is filled, and it serves as the sign
// that the resources exist.
struct Occlusion
{
  Vbuffer *points = nullptr;
  DynamicShaderHelper *material = nullptr;
  int boxVars[4] = {-1, -1, -1, -1};
} occlusion;

[[noreturn]] void driver_fatal() { MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error()); }
} // namespace

// The reads follow the order of the fields in the blob, so neither they nor the list of scalars in
// the loop can be reordered.
void LensFlareParams::load(FxBlobReader &blob)
{
  const FxLoaderScope scope = blob.version(1, {DECL, 198, "LensFlareParams::load"});
  {
    const FxLoaderScope colorScope = blob.version(1, {DECL, 117, "LensFlareColor::load"});
    color = blob.color();
    alpha.load(blob, LENS_FLARE_CURVES);
    alphaTime.load(blob, LENS_FLARE_CURVES);
    brightness.load(blob, LENS_FLARE_CURVES);
    brightnessTime.load(blob, LENS_FLARE_CURVES);
    rgb.load(blob, LENS_FLARE_CURVES);
    rgbTime.load(blob, LENS_FLARE_CURVES);
  }
  for (AnimPlaneScalar *s : {&size, &width, &height, &spin, &position})
    s->load(blob, LENS_FLARE_CURVES);
  {
    const FxLoaderScope tcScope = blob.version(1, {DECL, 140, "LensFlareTc::load"});
    u = blob.f32();
    v = blob.f32();
    du = blob.f32();
    dv = blob.f32();
  }
  startAngle = blob.f32();
  startAngleVar = blob.f32();
  randomSpinDir = blob.flag();
}

// The local generator with its fixed seed gives the same points on every call.
void LensFlareFx::occlusion_points(Point3 out[OCCLUSION_POINTS])
{
  FxRandom r;
  r.seed = 1234567;
  for (int i = 0; i < 5; i++)
    for (int j = 0; j < 10; j++)
    {
      const float p = float(r.next()), q = float(r.next());
      // Five rings of ten sectors, one jittered point in each cell. Ring 2 with q = 16384 gives a
      // radius of 0.1 + 0.4 = 0.5; sector 3 with p = 16384 gives 3.5 tenths of a turn, 126
      // degrees.
      const float angle = (float(j) + p / 32768.f) * TWO_PI / 10, radius = q / 32768.f * 0.2f + float(i) * 0.2f;
      out[i * 10 + j] = Point3(radius * cosf(angle), radius * sinf(angle), 0);
    }
}

// Calls after the first return at once. A missing shader variable or a failed buffer is fatal, so
// no half-made set is left in use.
void LensFlareFx::createClassResources()
{
  if (occlusion.points)
    return;
  static const char *const names[4] = {"box_matrix_line0", "box_matrix_line1", "box_matrix_line2", "box_matrix_line3"};
  for (int k = 0; k < 4; k++)
    if ((occlusion.boxVars[k] = get_shader_variable_id(names[k])) < 0)
      MVU_FATAL("Shader variable '%s' not found.", names[k]);
  const ShaderChannel channel = {CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0};
  DynamicShaderHelper *material = new DynamicShaderHelper;
  material->init("occlusion_box", &channel, 1, "LensFlareFx_occlusion");
  Point3 pts[OCCLUSION_POINTS];
  occlusion_points(pts);
  Vbuffer *vb = Driver3d::create_vb(0, sizeof(pts), 0);
  if (!vb)
    driver_fatal();
  void *v = nullptr;
  if (!vb->lock(0, 0, &v, 0))
    driver_fatal();
  memcpy(v, pts, sizeof(pts));
  if (!vb->unlock())
    driver_fatal();
  occlusion.points = vb;
  occlusion.material = material;
}

void LensFlareFx::freeClassResources()
{
  if (occlusion.material)
    delete occlusion.material;
  if (occlusion.points)
    occlusion.points->destroy();
  // Back to the defaults, so that createClassResources can build everything again and
  // measureVisibility meanwhile answers 1.
  occlusion = Occlusion();
}

// query and queryFrames are left out: the clone begins a query of its own, and two instances never
// release the same one.
LensFlareFx::LensFlareFx(const LensFlareFx &o) :
  EmitterEffect(o), life(o.life), occlusionSize(o.occlusionSize), size(o.size), rotation(o.rotation),
  brightness(o.brightness), brightnessTime(o.brightnessTime), fadeAngle(o.fadeAngle), angleFade(o.angleFade),
  fadeStartDist(o.fadeStartDist), maxDist(o.maxDist), rnd(o.rnd), shader(o.shader), elements(o.elements),
  cosFadeAngle(o.cosFadeAngle), tmScale(o.tmScale), colorMult(o.colorMult), visibility(o.visibility), age(o.age),
  lifeTime(o.lifeTime), lifeRnd(o.lifeRnd), lightPos(o.lightPos), states(o.states), quads(o.quads)
{
}

LensFlareFx::~LensFlareFx() { releaseQuery(); }

void LensFlareFx::releaseQuery()
{
  if (query)
    Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_RELEASE, &query, nullptr, nullptr);
  query = nullptr;
  // With the count at zero, the next measureVisibility begins a new query; until it answers, the
  // last visibility stays in use.
  queryFrames = 0;
}

void LensFlareFx::beforeDeviceReset() { releaseQuery(); }

void LensFlareFx::loadParamsData(const void *data, int blobSize, EffectRefResolver *resolver)
{
  FxBlobReader blob(data, blobSize, resolver);
  const FxLoaderScope effectScope = blob.version(1, {SOURCE, 257, "LensFlareFxEffect::loadParamsData"});
  {
    const FxLoaderScope paramsScope = blob.version(2, {DECL, 235, "LensFlareFxParams::load"});
    {
      const FxLoaderScope lifeScope = blob.version(1, {DECL, 166, "LensFlareLife::load"});
      life.lifeTime = blob.f32();
      life.lifeTimeVar = blob.f32();
      life.startDelay = blob.f32();
      life.startDelayVar = blob.f32();
      life.repeat = blob.flag();
      life.repeatDelay = blob.f32();
      life.repeatDelayVar = blob.f32();
    }
    occlusionSize = blob.f32();
    size.load(blob, LENS_FLARE_CURVES);
    brightness.load(blob, LENS_FLARE_CURVES);
    brightnessTime.load(blob, LENS_FLARE_CURVES);
    rotation.load(blob, LENS_FLARE_CURVES);
    fadeAngle = blob.f32();
    blob.cubic(angleFade.c);
    fadeStartDist = blob.f32();
    maxDist = blob.f32();
    rnd.seed = blob.i32();
    shader.load(blob);
    // The count is read against the byte size of one element, and the list is replaced as a whole.
    elements.assign(size_t(blob.count(LensFlareParams::BLOB_BYTES)), LensFlareParams());
    for (LensFlareParams &e : elements)
      e.load(blob);
  }
  fx_load_std_emitter(emitter, blob);
  // Resized together with elements, because start and buildQuads use one index for all three.
  states.assign(elements.size(), LensFlareState());
  quads.assign(elements.size(), FxQuad());
  age = 0;
  // A reload starts the flare's life over, including its start delay.
  lifeTime = NOT_STARTED;
  // The cap keeps 1 - cosFadeAngle above zero, since lightFade divides by it. An angle of 60
  // degrees gives 0.5.
  cosFadeAngle = fminf(cosf(fadeAngle * PI / 180), 0.999f);
}

void LensFlareFx::setParam(unsigned id, void *value)
{
  if (!setPlacement(id, value, tmScale))
    fx_set_color_or_seed(id, value, colorMult, rnd);
}

void *LensFlareFx::getParam(unsigned id, void *value)
{
  void *result = nullptr;
  if (getPlacement(id, value, result))
    return result;
  if (id == HUID_COLOR_MULT && value)
    memcpy(value, &colorMult, sizeof(colorMult));
  return nullptr;
}

void LensFlareFx::start()
{
  const float r = rnd.srand();
  // On a repeat, the time already past the end counts towards the delay: a life of 2 reached at
  // age 2.1 with a repeat delay of 1 leaves 0.9. This needs the old age and lifeTime, so it comes
  // before both are set.
  const float delay = lifeTime == NOT_STARTED ? life.startDelay + r * life.startDelayVar
                                               : life.repeatDelay + r * life.repeatDelayVar + (lifeTime - age);
  // Without an emitter the state stays as it was, so the next update tries again.
  if (!emitter)
    return;
  Point3 pos, normal, vel;
  const float r1 = rnd.urand(), r2 = rnd.urand(), r3 = rnd.urand();
  emitter->getEmitData(pos, normal, vel, r1, r2, r3);
  lightPos = pos;
  // The delay is a negative age: update counts it up, and lightFade draws nothing before zero.
  age = -delay;
  lifeTime = life.lifeTime + rnd.srand() * life.lifeTimeVar;
  lifeRnd = rnd.urand();
  for (size_t i = 0; i < elements.size(); i++)
  {
    LensFlareState &s = states[i];
    for (float &v : s.rnd)
      v = rnd.urand();
    s.startAngle = elements[i].startAngle + rnd.srand() * elements[i].startAngleVar;
    // The generator is drawn on only when the element asks for a random direction, so that flag
    // shifts all later draws.
    s.spinDir = elements[i].randomSpinDir && !(rnd.next() & 2) ? -1.f : 1.f;
  }
}

// A positive lifeTime means a life is running or waiting out its delay. NOT_STARTED is assigned as
// a constant, so the exact comparison holds. FINISHED matches neither branch and stays until a
// reload.
void LensFlareFx::update(float dt)
{
  if (lifeTime > 0)
  {
    age += dt;
    if (age >= lifeTime)
    {
      if (life.repeat)
        start();
      else
        lifeTime = FINISHED;
    }
  }
  else if (lifeTime == NOT_STARTED)
    start();
}

bool LensFlareFx::lightFade(Point3 &light, float &fade) const
{
  if (!(lifeTime > 0 && age >= 0))
    return false;
  TMatrix cam;
  FxInterface::get_view_itm(cam);
  light = tm * lightPos;
  const Point3 toLight = light - cam.col[3];
  // g is the cosine between the view axis and the direction to the light, so larger means nearer
  // the centre of the view.
  const float g = fx_fast_normalize(toLight) * cam.col[2];
  if (!(g > cosFadeAngle))
    return false;
  // Maps the cone to 0 at its edge and 1 at its centre: with cosFadeAngle 0.5, g = 0.75 looks up
  // the curve at 0.5.
  const float fa = angleFade.value((g - cosFadeAngle) / (1 - cosFadeAngle));
  if (!(fa > 0))
    return false;
  float fd = 1;
  // A start distance of zero or less turns off the distance fade and the maxDist limit with it.
  // From 100 to 200, a light at 150 gets 0.5.
  if (fadeStartDist > 0)
  {
    const float d = toLight.length();
    if (d > maxDist)
      return false;
    if (d >= fadeStartDist)
      fd = (maxDist - d) / (maxDist - fadeStartDist);
  }
  fade = fminf(fa, 1) * fd;
  return true;
}

// Zero queryFrames means no query is pending, so one is begun and the points are drawn. Each call
// then polls once: an answer is stored and sets the count back to zero, while a negative result
// leaves the previous visibility in use.
float LensFlareFx::measureVisibility(const Point3 &light)
{
  if (!occlusion.points)
    return 1;
  if (queryFrames == 0)
  {
    // The query counts what is drawn between its begin and end, so the cache is flushed first and
    // the element cache is off while the points are rendered.
    shadermesh_flush_cache();
    Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_BEGIN, &query, nullptr, nullptr);
    if (query)
    {
      TMatrix cam;
      FxInterface::get_view_itm(cam);
      Matrix44 vp;
      FxInterface::get_view_proj_tm(vp);
      Matrix44 box = Matrix44::IDENT;
      // These rows scale the unit disk by occlusionSize, turn it to face the camera and centre it
      // on the light.
      const Point3 axes[4] = {cam.col[0] * occlusionSize, cam.col[1] * occlusionSize, cam.col[2] * occlusionSize, light};
      for (int r = 0; r < 4; r++)
        for (int c = 0; c < 3; c++)
          box.m[r][c] = axes[r][c];
      const Matrix44 m = box * vp;
      // Each variable gets one column of the matrix, so its dot product with a point (x, y, z, 1)
      // is one clip coordinate.
      for (int k = 0; k < 4; k++)
        set_shader_global_color4(occlusion.boxVars[k], Color4{m.m[0][k], m.m[1][k], m.m[2][k], m.m[3][k]});
      const bool cached = RElemCache::setEnabled(false);
      Driver3d::set_fvf_vdecl(2);
      // The stride of 12 bytes is the three floats of a Point3.
      Driver3d::setvsrc(0, occlusion.points, 12);
      // The points only count pixels, whatever the occlusion class writes; colour comes back after.
      Driver3d::set_write_mask(0);
      if (occlusion.material->element)
        occlusion.material->element->render(0, OCCLUSION_POINTS, -1, OCCLUSION_POINTS, Driver3d::PRIM_POINTLIST);
      Driver3d::set_write_mask(0xF);
      RElemCache::setEnabled(cached);
      Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_END, query, nullptr, nullptr);
    }
  }
  // With no query to ask, the light counts as fully visible.
  if (!query)
    return visibility = 1;
  queryFrames++;
  const int visible = Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_RESULT, query,
    reinterpret_cast<void *>(intptr_t(queryFrames > 3)), nullptr);
  if (visible >= 0)
  {
    // 20 points counted out of 50 give 0.4.
    visibility = float(visible) / float(OCCLUSION_POINTS);
    queryFrames = 0;
  }
  return visibility;
}

// Call it after lightFade has returned true, which ensures a positive lifeTime for the division
// and an age of at least zero.
bool LensFlareFx::buildQuads(const Point3 &light, float fade, float visible)
{
  if (!(visible > 0))
    return false;
  Matrix44 vp, proj;
  FxInterface::get_view_proj_tm(vp);
  Driver3d::gettm(Driver3d::TM_PROJ, &proj);
  const float px = proj.m[0][0], py = proj.m[1][1];
  // The light as a row vector times the view-projection matrix. A cw of zero or less means it is
  // not in front of the camera, and the loop then hides every element.
  const float cw = light.x * vp.m[0][3] + light.y * vp.m[1][3] + light.z * vp.m[2][3] + vp.m[3][3];
  const float cx = light.x * vp.m[0][0] + light.y * vp.m[1][0] + light.z * vp.m[2][0] + vp.m[3][0];
  const float cy = light.x * vp.m[0][1] + light.y * vp.m[1][1] + light.z * vp.m[2][1] + vp.m[3][1];
  const Point2 s(cx / cw, cy / cw);
  const float t = age / lifeTime;
  const float eSize = size.eval(t, lifeRnd), eBright = brightnessTime.eval(brightness.curve, t, lifeRnd);
  const float eRot = rotation.eval(t, lifeRnd);
  const float mult[3] = {colorMult.x, colorMult.y, colorMult.z};
  for (size_t i = 0; i < elements.size(); i++)
  {
    const LensFlareParams &p = elements[i];
    const LensFlareState &st = states[i];
    FxQuad &q = quads[i];
    const float h = p.size.eval(t, st.rnd[0]) * 0.5f * tmScale * eSize;
    if (!(h > 0) || !(cw > 0))
    {
      // The lowest key marks an element that is not shown; the rest of its quad keeps old values.
      q.sortKey = -FLT_MAX;
      continue;
    }
    const float k = p.position.eval(t, st.rnd[8]);
    // k places the element on the line through the screen centre: 1 is on the light, 0 the centre,
    // and -0.5 with the light at (0.4, -0.2) gives (-0.2, 0.1).
    q.pos = Point3(s.x * k, s.y * k, 1);
    q.sortKey = 1;
    const float b = p.brightnessTime.eval(p.brightness.curve, t, st.rnd[2]) * visible * fade * eBright *
                    FxInterface::get_fx_scale();
    const CubicCurve *curves[3] = {&p.rgb.r, &p.rgb.g, &p.rgb.b};
    const uint8_t bytes[3] = {p.color.r(), p.color.g(), p.color.b()};
    float rgb[3];
    for (int c = 0; c < 3; c++)
    {
      // The colour is clamped before the brightness, so b can lift it above 1. Visibility and fade
      // act through b on the colour alone and leave alpha as it is.
      rgb[c] = fx_clamp01(p.rgbTime.eval(*curves[c], t, st.rnd[3]) * float(bytes[c]) / 255.f) * b;
      if (shader.useColorMult)
        rgb[c] *= mult[c];
    }
    const float a = fx_clamp01(p.alphaTime.eval(p.alpha.curve, t, st.rnd[1]) * float(p.color.a()) / 255.f);
    q.color = fx_argb(rgb[0], rgb[1], rgb[2], a);
    // The angles add up in turns: a sum of 0.25 is a quarter turn.
    const float sigma = (st.startAngle + eRot + p.spin.eval(t, st.rnd[5]) * st.spinDir) * TWO_PI;
    const float cs = cosf(sigma), sn = sinf(sigma);
    // The projection scales are applied after the rotation, so a turning element keeps its shape
    // on a screen that is not square.
    q.axisA = Point3(px * cs * h, py * sn * h, 0) * p.width.eval(t, st.rnd[6]);
    q.axisB = Point3(px * sn * h, -py * cs * h, 0) * p.height.eval(t, st.rnd[7]);
    // Texture coordinates are stored in 1024ths: u = 256 with du = 512 covers 0.25 to 0.75.
    q.tcOrigin = Point2(p.u / 1024.f, p.v / 1024.f);
    q.tcStepA = Point2(p.du / 1024.f, 0);
    q.tcStepB = Point2(0, p.dv / 1024.f);
  }
  return true;
}

void LensFlareFx::render(int stage)
{
  Point3 light;
  float fade;
  // The fade is tested first, so a light outside the cone or too far away issues no query and
  // polls none.
  if (stage != FX_STAGE_TRANSPARENT || !lightFade(light, fade))
    return;
  if (!buildQuads(light, fade, measureVisibility(light)))
    return;
  // Set after the measurement, which draws with a material of its own.
  FxInterface::set_blend_mode_2d(shader.shader);
  FxInterface::set_texture(shader.texture, 0);
  FxInterface::render_quads(quads.data(), int(quads.size()), nullptr);
}
