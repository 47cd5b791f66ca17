// The garage editor: the cursor ray, the pick on the local car's models, the vinyl passes and strokes,
// totem placement and erasing, each step told to the Squirrel scripts in its order.
#include "shopCamera.h"
#include "shopMode.h"
#include <carPaint.h>
#include <gameMode.h>
#include <gameScene.h>
#include <vehicleAttachments.h>
#include <3d/mvu_drv3d.h>
#include <dynPaint/mvu_dynPaint.h>
#include <phys/mvu_physResource.h>
#include <shaders/mvu_dynSceneRes.h>
#include <sqplus/mvu_sqplus.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <cmath>
#include <vector>

namespace
{
constexpr float PASS_PERIOD = 0.05f, ACT_STEP = 0.01f, CENTRE_PLANE_LIMIT = 0.5f;

float paint_timer = 0;
Point2 last_painted{0, 0};
// Only compared with the current car, never dereferenced, so it may outlast the car it points to.
IPhysCar *last_picked = nullptr;

Point3 unit(const Point3 &v)
{
  const float len = v.length();
  return len > 0 ? v * (1.0f / len) : Point3(0, 0, 0);
}

// Alpha sits in the top byte but goes last: 0x80FF0000 gives red 1, green 0, blue 0, alpha about
// 0.502.
Color4 color4_of(uint32_t c)
{
  return Color4{float(c >> 16 & 0xFF) / 255.f, float(c >> 8 & 0xFF) / 255.f, float(c & 0xFF) / 255.f, float(c >> 24) / 255.f};
}

// The car's own models, then its attached ones, empty entries left out.
std::vector<DynamicRenderableSceneInstance *> car_models(IPhysCar *car)
{
  std::vector<DynamicRenderableSceneInstance *> out;
  // The first null body model ends the list, whereas an empty attachment below is merely skipped.
  // The order matters to pickCar, which takes the first or the last hit.
  for (int i = 0; PhysRenderInstance *m = car->getBodyModel(i); i++)
    if (auto *inst = dynamic_cast<DynamicRenderableSceneInstance *>(m))
      out.push_back(inst);
  if (VehicleAttachments *set = VehicleAttachments::of(car))
    for (int i = 0; i < set->getModelCount(); i++)
      if (auto *inst = dynamic_cast<DynamicRenderableSceneInstance *>(set->getModel(i)))
        out.push_back(inst);
  return out;
}

void stop_camera()
{
  if (ShopCamera *cam = get_active_shop_camera())
    cam->stop();
}

// The three turns leave an exact identity at angle 0. A positive angle turns x toward -y here, y
// toward -z in rot_x and z toward -x in rot_y.
TMatrix rot_z(float a)
{
  TMatrix m = TMatrix::IDENT;
  if (a != 0)
    m.col[0] = Point3(cosf(a), -sinf(a), 0), m.col[1] = Point3(sinf(a), cosf(a), 0);
  return m;
}
TMatrix rot_x(float a)
{
  TMatrix m = TMatrix::IDENT;
  if (a != 0)
    m.col[1] = Point3(0, cosf(a), -sinf(a)), m.col[2] = Point3(0, sinf(a), cosf(a));
  return m;
}
TMatrix rot_y(float a)
{
  TMatrix m = TMatrix::IDENT;
  if (a != 0)
    m.col[0] = Point3(cosf(a), 0, sinf(a)), m.col[2] = Point3(-sinf(a), 0, cosf(a));
  return m;
}

// The script hears of the end first, then the vinyl pass is closed before the paint. The object is
// not deleted, and it may be null when a setting dropped it during the stroke.
void end_stroke_paint(CarPaint *paint)
{
  SquirrelFunction<void>("guicb_end_vinyl_paint")();
  if (paint)
  {
    paint->endVinylPaint();
    paint->endPaint();
  }
}
} // namespace

TMatrix totem_matrix(const Point3 &anchor, const Point3 &n, float fi, float teta, float gamma)
{
  // The helper axis must not be parallel to n, or the cross product would vanish. For n = (0, 1,
  // 0) it is -x, giving c = (0, 0, 1) and d = (1, 0, 0).
  const Point3 h = std::fabs(n.x) > 0.7f ? Point3(0, 0, 1) : Point3(-1, 0, 0);
  const Point3 c = unit(n % h), d = unit(n % c);
  TMatrix t;
  t.col[0] = d, t.col[1] = c, t.col[2] = n, t.col[3] = anchor;
  // Multiplied on the right, the turns act in the totem's own axes; fi turns about the third
  // column, which is the normal.
  return t * rot_z(fi) * rot_x(teta) * rot_y(gamma);
}

void ShopMode::screenRay(const Point2 &at, Point3 &origin, Point3 &direction)
{
  int w = 1, h = 1;
  Driver3d::get_target_size(w, h);
  // Pixels become -1 to 1 with y upward: in a 1280 wide target, x = 640 gives 0 and x = 0 gives
  // -1.
  const float ndcX = 2 * at.x / float(w > 0 ? w : 1) - 1, ndcY = 1 - 2 * at.y / float(h > 0 ? h : 1);
  TMatrix cam = TMatrix::IDENT, proj = TMatrix::IDENT;
  getCameraTm(cam);
  Driver3d::gettm43(Driver3d::TM_PROJ, proj);
  const float p11 = proj.col[0].x != 0 ? proj.col[0].x : 1, p22 = proj.col[1].y != 0 ? proj.col[1].y : 1;
  origin = cam.col[3];
  // Dividing by the projection's scales undoes the field of view; with a scale of 1, the right
  // edge looks 45 degrees aside.
  direction = unit(cam.col[0] * (ndcX / p11) + cam.col[1] * (ndcY / p22) + cam.col[2]);
}

DynamicRenderableSceneInstance *ShopMode::pickCar(const Point2 &at, Point3 &point, Point3 &normal, bool pickLast)
{
  Point3 origin, dir;
  screenRay(at, origin, dir);
  IPhysCar *car = get_local_car();
  if (!car)
    return nullptr;
  if (car != last_picked)
  {
    // The paint state was started on the previous car and must not be used on this one.
    dropPaint();
    last_picked = car;
  }
  DynamicRenderableSceneInstance *result = nullptr;
  for (DynamicRenderableSceneInstance *model : car_models(car))
  {
    DynamicRenderableSceneLodsResource *lods = model->getLods();
    DynamicRenderableSceneResource *lod = lods ? lods->getLod(0) : nullptr;
    // Reset for each model, so the choice between models goes by list order and not by distance.
    float t = 1e10f;
    if (!lod || !lod->traceRay(*model, origin, dir, t, normal))
      continue;
    point = origin + dir * t;
    if (!pickLast)
      return model;
    result = model;
  }
  return result;
}

void ShopMode::paintAtCursor(const Point2 &at)
{
  IPhysCar *car = get_local_car();
  if (!car)
    return;
  cursorOverCar = false;
  for (DynamicRenderableSceneInstance *model : car_models(car))
  {
    DynamicRenderableSceneLodsResource *lods = model->getLods();
    if (!lods || !lods->isSubOf(DynPaintResource::classId))
      continue;
    DynPaintResource *res = static_cast<DynPaintResource *>(lods);
    if (res->paintTextures.size() == 0 || !res->paintTextures[0])
      continue;
    if (!stroke)
      res->paintTextures[0]->updateTexture();
    // Tests the whole car, not just this model; the loop only makes sure that a paintable model
    // exists. pickCar may drop the paint, so paint is looked at after the loop.
    if (pickCar(at, paintPoint, paintNormal, false))
      cursorOverCar = true;
  }
  if (!cursorOverCar)
    return;
  if (!paint)
  {
    // Made on demand with the settings of the moment. The setters in the shop table drop the
    // paint, and the next pass over the car builds it anew here.
    paint = new CarPaint;
    paint->startPaint(car);
    paint->startVinylPaint(vinylName.c_str(), vinylSize, vinylAngle, color4_of(vinylColor));
    paint->vinylPaintFlags(colorVinylsMode, sprayMode, mirrorMode, flipMode);
  }
  paint->vinylPaint(paintPoint, paintNormal, false);
}

void ShopMode::update(float, float)
{
  if (ShopCamera *cam = get_active_shop_camera())
    if (cam->fov > 0) // a camera not yet moved has no field of view
      camera_fov = cam->fov;
  if (vinylName.empty() || state == 2)
    return;
  paint_timer += ACT_STEP;
  if (paint_timer < PASS_PERIOD)
    return;
  paint_timer = 0;
  const bool moved = !(cursor.x == last_painted.x && cursor.y == last_painted.y);
  // A resting cursor needs no new pass while paint exists, except in an autorepeat stroke with a
  // colour whose alpha is below 255.
  if (!moved && paint && !(autorepeat && stroke && (vinylColor >> 24) != 255))
    return;
  // Without a stroke this is the preview under the cursor. A stroke without autorepeat paints
  // nothing here.
  if (!stroke)
    paintAtCursor(cursor);
  else if (autorepeat)
  {
    paintAtCursor(cursor);
    SquirrelFunction<void>("guicb_vinyl_paint")(paintPoint, paintNormal);
  }
  last_painted = cursor;
}

void ShopMode::onEditorMouse(const Point2 &at, int buttons, int previousButtons)
{
  state = 0;
  // Right or middle button means the camera is being dragged: the stroke is closed before its
  // paint is deleted, and state 2 keeps update from painting until a later event without these
  // buttons.
  if (buttons & 6)
  {
    if (stroke)
    {
      stroke = false;
      end_stroke_paint(paint);
    }
    if (paint)
    {
      paint->endPaint();
      dropPaint();
    }
    previewVisible = false;
    cursor = at;
    state = 2;
    return;
  }
  const bool leftDown = buttons & 1, leftWasDown = previousButtons & 1;
  if (leftDown && !leftWasDown)
  {
    // Relies on the last paint pass, which also set paintPoint and paintNormal; the press does no
    // pick of its own.
    if (!cursorOverCar)
      return;
    stop_camera();
    IPhysCar *car = get_local_car();
    auto *body = car ? dynamic_cast<DynamicRenderableSceneInstance *>(car->getBodyModel(0)) : nullptr;
    if (!body)
      return;
    const TMatrix bodyTm = body->getNodeTm(0);
    // The script decides whether a stroke begins; if it answers false, the coming release is not
    // taken as the end of one.
    stroke = SquirrelFunction<bool>("guicb_start_vinyl_paint")(vinylName.c_str(), vinylSize, vinylAngle, color4_of(vinylColor), bodyTm);
    if (stroke)
    {
      SquirrelFunction<void>("guicb_vinyl_paint_flags")(sprayMode, mirrorMode, flipMode);
      SquirrelFunction<void>("guicb_vinyl_paint")(paintPoint, paintNormal);
    }
    return;
  }
  // A release without a stroke falls through, so that placeStep can add the totem.
  if (!leftDown && leftWasDown && stroke)
  {
    stroke = false;
    end_stroke_paint(paint);
    return;
  }
  cursor = at;
  if (leftDown && stroke)
    return;
  if (!totemPreview)
    return;
  // Hidden by default; placeStep shows it again on a hit, and in eraser mode it stays hidden.
  previewVisible = false;
  if (eraserMode)
    eraseStep(buttons);
  else
    placeStep(buttons, previousButtons);
}

void ShopMode::eraseStep(int buttons)
{
  // Attached models come after the body in the list, so taking the last hit prefers them.
  DynamicRenderableSceneInstance *hit = pickCar(cursor, totemAnchor, totemNormal, true);
  if (!hit || !(buttons & 1))
    return;
  stop_camera();
  IPhysCar *car = get_local_car();
  if (!car)
    return;
  // World to car frame, so the matrix handed to the script does not depend on where the car
  // stands.
  const TMatrix m = inverse(car->getTm()) * hit->getNodeTm(0);
  SquirrelFunction<void>("guicb_totem_erase")(m);
}

void ShopMode::placeStep(int buttons, int previousButtons)
{
  if (!pickCar(cursor, totemAnchor, totemNormal, false))
    return;
  previewVisible = true;
  IPhysCar *car = get_local_car();
  if (!car)
    return;
  const TMatrix carTm = car->getTm(), toCar = inverse(carTm);
  // pickCar answers in world space; from here on the anchor and normal are in the car's frame, as
  // preparePreview expects.
  totemAnchor = toCar * totemAnchor;
  totemNormal = toCar.transformDir(totemNormal);
  if (totemCentered)
  {
    // With centring, a hit at x = 0.3 moves to 0, while one at 0.6 hides the preview and places
    // nothing.
    if (std::fabs(totemAnchor.x) > CENTRE_PLANE_LIMIT)
    {
      previewVisible = false;
      return;
    }
    totemAnchor.x = 0;
    totemNormal.x = 0;
    // Dropping x shortened the normal, and totem_matrix uses it unscaled as a column.
    totemNormal = unit(totemNormal);
  }
  const TMatrix totem = totem_matrix(totemAnchor, totemNormal, totemFi, totemTeta, totemGamma);
  const TMatrix world = carTm * totem;
  totemPreview->setNodeTm(0, world);
  totemPreview->setNodeTm(1, world);
  // Places on release, not on press. The script gets the car-frame matrix; the world one serves
  // the preview only.
  if (!(buttons & 1) && (previousButtons & 1))
  {
    stop_camera();
    SquirrelFunction<void>("guicb_totem_add")(totemName.c_str(), totem);
  }
}
