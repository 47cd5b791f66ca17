// CarPaint: the garage's painter of one car: colour variables of the paintable parts, and the paint
// images of the body and the two bolted-on body-kit models committed, discarded, saved to and loaded
// from "%s.%d.tga" files (slots 0, 2 and 3) under a relative path the script names.
#pragma once
#include <math/mvu_math3d.h>
#include <memory>
#include <string>

class IPhysCar;
class DynPaintTexture;
class DynPaintResource;
class PhysRenderInstance;
class BaseTexture;
struct Bitarray;

class CarPaint
{
public:
  static constexpr int SLOTS = 4;
  // Paths of this length or more are refused (the file names must fit the format's 512 characters).
  static constexpr size_t MAX_PATH_LEN = 500;

  void startPaint(IPhysCar *car) { target = car; }
  // part: "body", "wheels", "bumper", "spoiler" (case ignored); the reflect variables are scaled.
  void setPartColor(const char *part, const char *variable, const Color3 &color);
  // On the body's window nodes (names beginning "window"): a material of their own when the rest of
  // the body shares theirs, then its glass colour, opacity and least reflection.
  void setWindowsColor(const Color3 &color, float opacity, float minReflect);
  void startVinylPaint(const char *name, float size, float angle, const Color4 &color);
  void vinylPaintFlags(bool colorMode, bool spray, bool mirror, bool flip);
  // One dab of the vinyl at the world point, projected along direction onto every paint slot (and,
  // with mirror on, a second one mirrored across the car's centre plane); true when anything was painted.
  bool vinylPaint(const Point3 &point, const Point3 &direction, bool flag);
  void endVinylPaint();
  void endPaint();
  // False for a path outside the game folder (absolute, or with a ".." part) or too long.
  bool saveDiffuse(const char *path);
  bool loadDiffuse(const char *path);

  // The model of a paint slot (0 body, 2 and 3 the attached models; 1 never) and its paint texture.
  PhysRenderInstance *slotModel(int slot) const;
  DynPaintTexture *slotTexture(int slot) const;

  IPhysCar *target = nullptr;
  bool colorMode = false;
  float vinylSize = 0.1f, vinylAngle = 0;
  Color4 vinylColor{1, 1, 1, 1};
  std::string vinylName;
  int vinylTexId = -1;
  bool spray = false, mirror = false, flip = false;

private:
  bool paintSlot(int slot, const Point3 &point, const Point3 &direction, bool flag, BaseTexture *vinyl);
  // The texels the slot's paint mask lets the vinyl reach, built once per paint texture.
  const Bitarray *paintMask(int slot, DynPaintTexture *t);
  struct Mask
  {
    DynPaintTexture *of = nullptr;
    std::shared_ptr<Bitarray> bits;
  };
  Mask masks[SLOTS];
};

// A script path that stays inside the game folder: relative, no "..", shorter than the limit.
bool is_confined_paint_path(const char *path);
// "%s.%d.tga" of the path and the slot.
std::string paint_file_name(const char *path, int slot);

DynPaintResource *paintable_resource(PhysRenderInstance *model);
// The paint textures of every paintable model of the car (its body parts, then its attachments'
// models) compressed (toDxt) or restored (DynPaintResource::compressTextures).
void compress_car_paint(IPhysCar *car, bool toDxt);

// The script class "CarPaint".
void register_car_paint();
