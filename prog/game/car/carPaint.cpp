/*
 * Paints the car chosen by startPaint: it sets shader colours on its parts and manages the paint
 * images of its slots. Calls that work on images go from slot to model to paint texture, and a
 * slot lacking any of these is skipped. Colour changes go straight to the model's resource or
 * material, while images are read from or written to numbered files. Script wrappers at the end
 * expose the painter.
 */
#include "carPaint.h"
#include "vehicleAttachments.h"
#include <worldRenderer.h>
#include <3d/mvu_texMgr.h>
#include <dynPaint/mvu_dynPaint.h>
#include <image/mvu_image.h>
#include <osApiWrappers/mvu_strCase.h>
#include <debug/mvu_fatal.h>
#include <nameMap/mvu_nameMap.h>
#include <phys/mvu_physResource.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_shadersRes.h>
#include <algorithm>
#include <strings.h>
#include <vector>
#include <sqplus/mvu_sqplus.h>
#include <string.h>
#include <sys/stat.h>

namespace
{
// Creates the parent folders from the outermost inwards, since mkdir makes one level at a time:
// for "a/b/c.tga" it makes "a", then "a/b". The part after the last slash is taken as the file
// name.
void make_folders_of(const std::string &path)
{
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (slash > 0)
      mkdir(path.substr(0, slash).c_str(), 0755); // an existing folder is no failure worth telling
}
// The pointers lead into the model's own element lists, so they hold only while the model lives
// and those lists are not resized.
struct BodyElems
{
  std::vector<ShaderMesh::RElem *> window, other;
};

// The render elements of every level of the model, split by whether their node is a window.
BodyElems body_elems(DynPaintResource &model)
{
  BodyElems out;
  for (DynSceneLod &lod : model.lods)
  {
    if (!lod.scene)
      continue;
    for (DynSceneNode &node : lod.scene->nodes)
    {
      const char *name = model.nodeNames ? model.nodeNames->getName(node.nodeId) : nullptr;
      // The first six letters decide, in any case, so "Window_left" is a window. A node without a
      // name counts as the rest of the body.
      std::vector<ShaderMesh::RElem *> &to = name && strncasecmp(name, "window", 6) == 0 ? out.window : out.other;
      for (DynSceneMeshRef<ShaderMeshResource> &m : node.meshes)
        if (ShaderMesh *mesh = m.resource ? m.resource->getMesh() : nullptr)
          for (Tab<ShaderMesh::RElem> *list : {&mesh->elems, &mesh->transElems})
            for (ShaderMesh::RElem &e : *list)
              to.push_back(&e);
    }
  }
  return out;
}

// A missing variable is reported as a fatal error, since the window colours cannot be set without
// it.
int window_variable(const char *name)
{
  int id = get_shader_variable_id(name);
  if (id < 0)
  {
    set_fatal_location("car/CarPaint", __LINE__);
    fatal_error("Shader variable '%s' not found.", name);
  }
  return id;
}
} // namespace

bool is_confined_paint_path(const char *path)
{
  if (!path || !*path || strlen(path) >= CarPaint::MAX_PATH_LEN || path[0] == '/' || path[0] == '\\' || strchr(path, ':'))
    return false;
  std::string p(path);
  // Backslashes count as separators too, so the check for ".." sees the same parts whichever slash
  // the script used.
  for (char &c : p)
    if (c == '\\')
      c = '/';
  for (size_t start = 0; start <= p.size();)
  {
    size_t end = p.find('/', start);
    if (end == std::string::npos)
      end = p.size();
    // Whole parts are compared: "skins/../x" is refused, while "skins/a..b" passes.
    if (p.compare(start, end - start, "..") == 0)
      return false;
    start = end + 1;
  }
  return true;
}

// For example, "skins/red" and slot 2 give "skins/red.2.tga".
std::string paint_file_name(const char *path, int slot) { return std::string(path) + "." + std::to_string(slot) + ".tga"; }

// Null for a null model or one whose resource is not paintable, so callers can pass on whatever
// they looked up. The class id test is what permits the static_cast.
DynPaintResource *paintable_resource(PhysRenderInstance *model)
{
  DynamicRenderableSceneInstance *inst = dynamic_cast<DynamicRenderableSceneInstance *>(model);
  DynamicRenderableSceneLodsResource *lods = inst ? inst->getLods() : nullptr;
  return lods && lods->isSubOf(DynPaintResource::classId) ? static_cast<DynPaintResource *>(lods) : nullptr;
}

void compress_car_paint(IPhysCar *car, bool toDxt)
{
  auto compress = [&](PhysRenderInstance *model) {
    if (DynPaintResource *r = paintable_resource(model))
      r->compressTextures(toDxt);
  };
  // The first null body model ends the walk, so part numbers are taken to run without gaps.
  for (int i = 0; PhysRenderInstance *model = car->getBodyModel(i); i++)
    compress(model);
  if (VehicleAttachments *set = VehicleAttachments::of(car))
    for (int i = 0; i < set->getModelCount(); i++)
      compress(set->getModel(i));
}

// Slots 2 and 3 are attached models 0 and 1. Slot 1 falls through to null, which lets loops over
// the slots pass it by.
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
  // Only the first paint texture of a model is used for its slot.
  return r && r->paintTextures.size() > 0 ? r->paintTextures[0] : nullptr;
}

void CarPaint::setPartColor(const char *part, const char *variable, const Color3 &color)
{
  if (!target || !part || !variable)
    return;
  PhysRenderInstance *model = nullptr;
  VehicleAttachments *set = VehicleAttachments::of(target);
  // The comparison gives 0 for equal names. An unknown part leaves the model null, and the call
  // then does nothing.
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
  // Only the two reflect variables are scaled; the fourth component stays 1.
  if (!compare_strings_nocase(variable, "min_reflect") || !compare_strings_nocase(variable, "max_reflect"))
    c.r *= paint_reflect_scale, c.g *= paint_reflect_scale, c.b *= paint_reflect_scale;
  r->setColorParam(variable, c);
}

// Splits the windows from the body's material when needed, then sets the variables. After a split
// the windows no longer share with the body, so the next call finds nothing to split and changes
// the same copy.
void CarPaint::setWindowsColor(const Color3 &color, float opacity, float minReflect)
{
  DynPaintResource *model = target ? paintable_resource(target->getBodyModel(0)) : nullptr;
  if (!model)
    return;
  BodyElems elems = body_elems(*model);
  if (elems.window.empty())
    return;
  ShaderMaterial *mat = elems.window[0]->mat;
  // Without this test, setting glass variables on a shared material would tint the bodywork as
  // well.
  if (std::any_of(elems.other.begin(), elems.other.end(), [&](ShaderMesh::RElem *e) { return e->mat == mat; }))
  {
    // The rest of the body keeps the shared material; the windows get a copy with an element of its own.
    ShaderMaterial *copy = mat->clone();
    ShaderElement *elem = copy->makeElem();
    for (ShaderMesh::RElem *e : elems.window)
    {
      // Each element holds its own reference to the material and shader element, so every switch
      // adds one to the new and drops one from the old.
      copy->addRef();
      if (e->mat)
        e->mat->delRef();
      e->mat = copy;
      if (elem)
        elem->addRef();
      if (e->e)
        e->e->delRef();
      e->e = elem;
    }
    mat = copy;
  }
  const int opacityId = window_variable("opacity"), glassId = window_variable("glass_color_multiply"),
            minReflectId = window_variable("min_reflect");
  mat->setColor4Variable(glassId, Color4{color.r, color.g, color.b, 1.0f});
  mat->setRealVariable(opacityId, opacity);
  mat->setRealVariable(minReflectId, minReflect);
}

void CarPaint::startVinylPaint(const char *name, float size, float angle, const Color4 &color)
{
  if (!target)
    return;
  // The texture is looked up only when the name changes. A null name keeps the current vinyl and
  // updates just size, angle and colour.
  if (name && vinylName != name)
  {
    vinylTexId = int(texmgr_add(name));
    vinylName = name;
  }
  vinylSize = size, vinylAngle = angle, vinylColor = color;
}

void CarPaint::vinylPaintFlags(bool c, bool s, bool m, bool f) { colorMode = c, spray = s, mirror = m, flip = f; }

// Reads the spray flag at this moment, so vinylPaintFlags must not be changed for the next vinyl
// before this call.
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

// True when at least one slot was written. Slots without an image are skipped, and a failed write
// does not stop the later ones.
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
    // The |= always runs the save; a short-circuiting || would stop after the first success.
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
  // The textures are refreshed only if some image was loaded, as loading alone changes just the
  // image.
  if (any)
    endPaint();
  return any;
}

namespace
{
// Free functions that take the painter first, in the form the class registration below binds, with
// colours and points received by reference.
void start_paint(CarPaint &p, IPhysCar *car) { p.startPaint(car); }
void set_part_color(CarPaint &p, const char *part, const char *var, Color3 &c) { p.setPartColor(part, var, c); }
void set_windows_color(CarPaint &p, Color3 &c, float opacity, float minReflect) { p.setWindowsColor(c, opacity, minReflect); }
void start_vinyl_paint(CarPaint &p, const char *name, float size, float angle, Color4 &c) { p.startVinylPaint(name, size, angle, c); }
void vinyl_paint_flags(CarPaint &p, bool c, bool s, bool m, bool f) { p.vinylPaintFlags(c, s, m, f); }
bool vinyl_paint(CarPaint &p, Point3 &point, Point3 &dir, bool flag) { return p.vinylPaint(point, dir, flag); }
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
    .func(&set_windows_color, "setWindowsColor")
    .func(&start_vinyl_paint, "startVinylPaint")
    .func(&vinyl_paint_flags, "vinylPaintFlags")
    .func(&vinyl_paint, "vinylPaint")
    .func(&end_vinyl_paint, "endVinylPaint")
    .func(&end_paint, "endPaint")
    .func(&save_diffuse, "saveDiffuse")
    .func(&load_diffuse, "loadDiffuse");
}
