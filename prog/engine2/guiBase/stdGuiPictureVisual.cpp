// The picture visual: a GUI picture on a quad, coloured, turned about a pivot, mirrored and cropped.
#include "guiVisuals_local.h"
#include <guiBase/mvu_guiPictures.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <cmath>
#include <utility>

namespace
{
// Shows one picture as a quad sent to StdGuiRender, with its settings reachable by property index.
// Changes to layout, angle, crop or flips mark the geometry dirty, and the next visible render
// works out the corners and texture coordinates once and reuses them until the next change. Colour
// and opacity are applied at each draw and need no rebuild.
const GuiVisualProp picture_props[] = {{"picture", PROPTYPE_TEXT}, {"color", PROPTYPE_E3DCOLOR},
  {"xPivot", PROPTYPE_SUBPROP}, {"yPivot", PROPTYPE_SUBPROP}, {"angle", PROPTYPE_REAL}, {"flipX", PROPTYPE_BOOL},
  {"flipY", PROPTYPE_BOOL}, {"cropX", PROPTYPE_REAL}, {"cropY", PROPTYPE_REAL}, {"cropLeft", PROPTYPE_REAL},
  {"cropTop", PROPTYPE_REAL}, {"cropWidth", PROPTYPE_REAL}, {"cropHeight", PROPTYPE_REAL}, {"autosize", PROPTYPE_BOOL}};

// Indices are positions in picture_props plus 5: picture is 5, cropX, the eighth entry, is 12, and
// autosize is 18. The numbers in these methods depend on that order, so an entry inserted in the
// middle shifts all those after it.
class StdGuiPictureVisualPropertiesAccess final : public GuiOwnPropsAccess<StdGuiPictureVisual>
{
public:
  explicit StdGuiPictureVisualPropertiesAccess(StdGuiPictureVisual *p) : GuiOwnPropsAccess(p, picture_props) {}
  const char *getText(int i) override { return i == 5 ? v().picture.c_str() : GuiOwnPropsAccess::getText(i); }
  bool setText(int i, const char *s) override
  {
    if (i != 5)
      return GuiOwnPropsAccess::setText(i, s);
    v().setPicture(s);
    return true;
  }
  E3DCOLOR getColor(int i) override { return i == 6 ? v().color : defaultGetColor(i); }
  bool setColor(int i, E3DCOLOR c) override { return i == 6 && (v().color = c, true); }
  PropertiesAccess *getSubProp(int i) override
  {
    if (i == 7 || i == 8)
      return (i == 7 ? v().xPivot : v().yPivot).getPropertiesAccess();
    return GuiOwnPropsAccess::getSubProp(i);
  }
  float getReal(int i) override
  {
    float *f = real(i);
    return i == 9 ? v().angle : f ? *f : defaultGetReal(i);
  }
  bool setReal(int i, float x) override
  {
    if (i == 9)
      v().setAngle(x);
    else if (float *f = real(i))
    {
      *f = x;
      // From the first crop value written, updateGeometry computes croppedTc instead of copying
      // the picture's whole texture rectangle.
      v().cropOn = true;
      v().dirty = true;
    }
    else
      return false;
    return true;
  }
  bool getBool(int i) override
  {
    switch (i)
    {
      case 10: return v().flipX;
      case 11: return v().flipY;
      case 18: return v().autosize;
      default: return GuiOwnPropsAccess::getBool(i);
    }
  }
  bool setBool(int i, bool b) override
  {
    if (i == 18)
      v().setAutosize(b);
    else if (i == 10 || i == 11)
    {
      (i == 10 ? v().flipX : v().flipY) = b;
      v().dirty = true;
    }
    else
      return GuiOwnPropsAccess::setBool(i, b);
    return true;
  }

private:
  // The crop values, 12 to 17.
  float *real(int i)
  {
    StdGuiPictureVisual &p = v();
    float *f[] = {&p.cropX, &p.cropY, &p.cropLeft, &p.cropTop, &p.cropWidth, &p.cropHeight};
    return i >= 12 && i <= 17 ? f[i - 12] : nullptr;
  }
};

// A crop edge or extent kept when it lies inside the picture, else the fallback.
float clamp_crop(float value, float limit, float fallback) { return value >= 0.0001f && value + 0.0001f <= limit ? value : fallback; }
} // namespace

StdGuiPictureVisual::StdGuiPictureVisual() : GuiClassVisual(CLSID_StdGuiPictureVisual, "StdGuiPictureVisual")
{
  for (int i = 0; i < 4; i++)
    croppedTc[i] = texCorners[i];
}

StdGuiPictureVisual::~StdGuiPictureVisual() { release_gui_picture(pictureIndex); }

bool StdGuiPictureVisual::getPictureSize(Point2 &size) const
{
  Point2 texSize, extent;
  if (pictureIndex == -1 || !get_gui_picture_size(pictureIndex, texSize, extent))
  {
    size = Point2(0, 0);
    return false;
  }
  // An extent of 0.25 on a texture 256 wide gives 64, before scale is applied.
  size = scale.apply(Point2(extent.x * texSize.x, extent.y * texSize.y));
  return true;
}

void StdGuiPictureVisual::setPicture(const char *name)
{
  picture = name ? name : "";
  release_gui_picture(pictureIndex);
  pictureIndex = find_gui_picture(picture.c_str(), texture, texCorners);
  if (pictureIndex == -1)
    texture = BAD_TEXTUREID;
  // Takes the size of the new picture if autosize was on. It must follow the lookup, which
  // supplies the index; if the lookup failed, autosize goes off and stays off for later pictures
  // too.
  setAutosize(autosize);
  updateGeometry();
}

void StdGuiPictureVisual::setAutosize(bool on)
{
  // Cleared first, so that it ends up on only when a picture size was really found.
  autosize = false;
  Point2 size;
  if (on && pictureIndex != -1 && getPictureSize(size))
  {
    autosize = true;
    rect.xSize.zero();
    rect.ySize.zero();
    rect.xSize.pixels = size.x;
    rect.ySize.pixels = size.y;
  }
  dirty = true;
}

void StdGuiPictureVisual::setAngle(float degrees)
{
  angle = degrees;
  angleRad = degrees * 3.1415927f / 180.f;
  dirty = true;
}

void StdGuiPictureVisual::recalcRect(const GuiScreenInfo *screen, const GuiRect *parent_rect)
{
  GuiVisual::recalcRect(screen, parent_rect);
  // The pivot is evaluated against this visual's own rect, so the base call comes first.
  pivot = Point2(xPivot.evalX(screen, &rect), yPivot.evalY(screen, &rect));
  dirty = true;
}

void StdGuiPictureVisual::updateGeometry()
{
  if (!cropOn)
  {
    for (int i = 0; i < 4; i++)
      croppedTc[i] = texCorners[i];
    return;
  }
  Point2 size;
  getPictureSize(size);
  // The clamped values are written back to the members, so the property getters return them
  // afterwards. The left and top edges go first because the room left for width and height depends
  // on them.
  cropLeft = clamp_crop(cropLeft, size.x, 0.f);
  cropTop = clamp_crop(cropTop, size.y, 0.f);
  cropWidth = clamp_crop(cropWidth, size.x - cropLeft, size.x - cropLeft);
  cropHeight = clamp_crop(cropHeight, size.y - cropTop, size.y - cropTop);
  const Point2 lt = texCorners[0], rb = texCorners[2];
  const float du = rb.x - lt.x, dv = rb.y - lt.y;
  // For a picture 64 wide spanning u 0.25 to 0.5, cropLeft 16 gives leftU 0.3125; cropWidth 32
  // with cropX 0.5 then gives rightU 0.375.
  const float leftU = cropLeft / size.x * du + lt.x, topV = cropTop / size.y * dv + lt.y;
  const float bottomV = dv * (cropHeight / size.y) * cropY + topV;
  const float rightU = leftU + du * (cropWidth / size.x) * cropX;
  croppedTc[0] = Point2(leftU, topV);
  croppedTc[1] = Point2(leftU, bottomV);
  croppedTc[2] = Point2(rightU, bottomV);
  croppedTc[3] = Point2(rightU, topV);
}

void StdGuiPictureVisual::render(Event &event)
{
  if (isHidden() || opacity <= 0.f)
    return;
  if (dirty)
  {
    dirty = false;
    const float c = std::cos(angleRad), s = std::sin(angleRad);
    // The pivot is an offset from the centre of the rect, so (0, 0) turns the picture about its
    // middle.
    const float cx = pivot.x + rect.left + rect.width * 0.5f, cy = pivot.y + rect.top + rect.height * 0.5f;
    // cropX and cropY shorten the quad here and the texture range in updateGeometry by the same
    // factor, so the picture is cut off at the right and bottom, not squeezed.
    const float right = rect.left + rect.width * cropX, bottom = rect.top + rect.height * cropY;
    const Point2 plain[4] = {{rect.left, rect.top}, {rect.left, bottom}, {right, bottom}, {right, rect.top}};
    for (int i = 0; i < 4; i++)
    {
      const float x = plain[i].x - cx, y = plain[i].y - cy;
      // With y growing downwards, positive angles turn counterclockwise: at 90 degrees a point 10
      // to the right of the centre moves to 10 above it.
      corners[i] = Point2(c * x + s * y + cx, -s * x + c * y + cy);
    }
    // Only the positions are swapped while croppedTc keeps its order, so the picture is mirrored
    // within the quad already turned and cropped, and the quad's outline stays the same.
    if (flipX)
    {
      std::swap(corners[0], corners[3]);
      std::swap(corners[1], corners[2]);
    }
    if (flipY)
    {
      std::swap(corners[0], corners[1]);
      std::swap(corners[2], corners[3]);
    }
    updateGeometry();
  }
  // A picture that could not be found shows nothing.
  if (pictureIndex != -1)
  {
    StdGuiRender::set_color(gui_opacity_color(color, opacity));
    StdGuiRender::set_texture(texture);
    StdGuiRender::render_quad(corners[0], corners[1], corners[2], corners[3], croppedTc[0], croppedTc[1], croppedTc[2],
      croppedTc[3]);
  }
  GuiVisual::render(event);
}

PropertiesAccess *StdGuiPictureVisual::getPropertiesAccess() { return own_props_access<StdGuiPictureVisualPropertiesAccess>(properties, this); }
