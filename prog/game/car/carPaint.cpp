#include "carPaint.h"
#include "vehicleAttachments.h"
#include <worldRenderer.h>
#include <3d/mvu_texMgr.h>
#include <dynPaint/mvu_dynPaint.h>
#include <image/mvu_image.h>
#include <osApiWrappers/mvu_strCase.h>
#include <phys/mvu_physResource.h>
#include <sqplus/mvu_sqplus.h>
#include <string.h>
#include <sys/stat.h>

namespace
{
void make_folders_of(const std::string &path)
{
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (slash > 0)
      mkdir(path.substr(0, slash).c_str(), 0755); // an existing folder is no failure worth telling
}
} // namespace

bool is_confined_paint_path(const char *path)
{
  if (!path || !*path || strlen(path) >= CarPaint::MAX_PATH_LEN || path[0] == '/' || path[0] == '\\' || strchr(path, ':'))
    return false;
  std::string p(path);
  for (char &c : p)
    if (c == '\\')
      c = '/';
  for (size_t start = 0; start <= p.size();)
  {
    size_t end = p.find('/', start);
    if (end == std::string::npos)
      end = p.size();
    if (p.compare(start, end - start, "..") == 0)
      return false;
    start = end + 1;
  }
  return true;
}

std::string paint_file_name(const char *path, int slot) { return std::string(path) + "." + std::to_string(slot) + ".tga"; }

DynPaintResource *paintable_resource(PhysRenderInstance *model)
{
  DynamicRenderableSceneInstance *inst = dynamic_cast<DynamicRenderableSceneInstance *>(model);
  DynamicRenderableSceneLodsResource *lods = inst ? inst->getLods() : nullptr;
  return lods && lods->isSubOf(DynPaintResource::classId) ? static_cast<DynPaintResource *>(lods) : nullptr;
}

PhysRenderInstance *CarPaint::slotModel(int slot) const
{
  if (!target)
    return nullptr;
  if (slot == 0)
    return target->getBodyModel(0);
  VehicleAttachments *set = VehicleAttachments::of(target);
  return set && slot >= 2 ? set->getModel(slot - 2) : nullptr;
}

DynPaintTexture *CarPaint::slotTexture(int slot) const
{
  DynPaintResource *r = paintable_resource(slotModel(slot));
  return r && r->paintTextures.size() > 0 ? r->paintTextures[0] : nullptr;
}

void CarPaint::setPartColor(const char *part, const char *variable, const Color3 &color)
{
  if (!target || !part || !variable)
    return;
  PhysRenderInstance *model = nullptr;
  VehicleAttachments *set = VehicleAttachments::of(target);
  if (!compare_strings_nocase(part, "body"))
    model = target->getBodyModel(0);
  else if (!compare_strings_nocase(part, "wheels"))
    model = target->getWheelModel(0);
  else if (!compare_strings_nocase(part, "bumper"))
    model = set ? set->getModel(0) : nullptr;
  else if (!compare_strings_nocase(part, "spoiler"))
    model = set ? set->getModel(1) : nullptr;
  DynPaintResource *r = paintable_resource(model);
  if (!r)
    return;
  Color4 c{color.r, color.g, color.b, 1.0f};
  if (!compare_strings_nocase(variable, "min_reflect") || !compare_strings_nocase(variable, "max_reflect"))
    c.r *= paint_reflect_scale, c.g *= paint_reflect_scale, c.b *= paint_reflect_scale;
  r->setColorParam(variable, c);
}

void CarPaint::startVinylPaint(const char *name, float size, float angle, const Color4 &color)
{
  if (!target)
    return;
  if (name && vinylName != name)
  {
    vinylTexId = int(texmgr_add(name));
    vinylName = name;
  }
  vinylSize = size, vinylAngle = angle, vinylColor = color;
}

void CarPaint::vinylPaintFlags(bool c, bool s, bool m, bool f) { colorMode = c, spray = s, mirror = m, flip = f; }

void CarPaint::endVinylPaint()
{
  for (int slot = 0; slot < SLOTS; slot++)
    if (DynPaintTexture *t = slotTexture(slot))
      t->readImage(!spray);
}

void CarPaint::endPaint()
{
  for (int slot = 0; slot < SLOTS; slot++)
    if (DynPaintTexture *t = slotTexture(slot))
      t->updateTexture();
}

bool CarPaint::saveDiffuse(const char *path)
{
  if (!target || !is_confined_paint_path(path))
    return false;
  bool any = false;
  for (int slot = 0; slot < SLOTS; slot++)
  {
    DynPaintTexture *t = slotTexture(slot);
    if (!t || !t->image)
      continue;
    std::string name = paint_file_name(path, slot);
    make_folders_of(name);
    any |= save_tga32(name.c_str(), t->image);
  }
  return any;
}

bool CarPaint::loadDiffuse(const char *path)
{
  if (!target || !is_confined_paint_path(path))
    return false;
  bool any = false;
  for (int slot = 0; slot < SLOTS; slot++)
  {
    DynPaintTexture *t = slotTexture(slot);
    // The file must have the paint image's own size: it is read into it.
    if (t && t->image)
      any |= load_tga32_into(t->image, paint_file_name(path, slot).c_str());
  }
  if (any)
    endPaint();
  return any;
}

namespace
{
void start_paint(CarPaint &p, IPhysCar *car) { p.startPaint(car); }
void set_part_color(CarPaint &p, const char *part, const char *var, Color3 &c) { p.setPartColor(part, var, c); }
void start_vinyl_paint(CarPaint &p, const char *name, float size, float angle, Color4 &c) { p.startVinylPaint(name, size, angle, c); }
void vinyl_paint_flags(CarPaint &p, bool c, bool s, bool m, bool f) { p.vinylPaintFlags(c, s, m, f); }
void end_vinyl_paint(CarPaint &p) { p.endVinylPaint(); }
void end_paint(CarPaint &p) { p.endPaint(); }
bool save_diffuse(CarPaint &p, const char *path) { return p.saveDiffuse(path); }
bool load_diffuse(CarPaint &p, const char *path) { return p.loadDiffuse(path); }
} // namespace

void register_car_paint()
{
  SqPlus::SQClassDef<CarPaint>("CarPaint")
    .func(&start_paint, "startPaint")
    .func(&set_part_color, "setPartColor")
    .func(&start_vinyl_paint, "startVinylPaint")
    .func(&vinyl_paint_flags, "vinylPaintFlags")
    .func(&end_vinyl_paint, "endVinylPaint")
    .func(&end_paint, "endPaint")
    .func(&save_diffuse, "saveDiffuse")
    .func(&load_diffuse, "loadDiffuse");
}
