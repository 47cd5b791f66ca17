// The tiler: one picture repeated over the rectangle at its scaled pixel size, turned by quarter
// turns, the last column and row cut.
#include "guiVisuals_local.h"
#include <guiBase/mvu_guiPictures.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <cmath>
#include <utility>

namespace
{
// The accessors address these as 5, 6 and 7, in this order.
const GuiVisualProp tiler_props[] = {{"picture", PROPTYPE_TEXT}, {"angle", PROPTYPE_INT}, {"color", PROPTYPE_E3DCOLOR}};

class GuiTilerVisualPropertiesAccess final : public GuiOwnPropsAccess<GuiTilerVisual>
{
public:
  explicit GuiTilerVisualPropertiesAccess(GuiTilerVisual *t) : GuiOwnPropsAccess(t, tiler_props) {}
  const char *getText(int i) override { return i == 5 ? v().picture.c_str() : GuiOwnPropsAccess::getText(i); }
  bool setText(int i, const char *s) override
  {
    if (i != 5)
      return GuiOwnPropsAccess::setText(i, s);
    v().setPicture(s);
    return true;
  }
  int getInt(int i) override { return i == 6 ? int(v().angle) : 0; }
  bool setInt(int i, int a) override { return i == 6 && (v().setAngle(a), true); }
  E3DCOLOR getColor(int i) override { return i == 7 ? v().color : defaultGetColor(i); }
  bool setColor(int i, E3DCOLOR c) override
  {
    if (i != 7)
      return false;
    v().color = c;
    // The color is stored in each vertex, so a new one needs the geometry rebuilt.
    v().dirty = true;
    return true;
  }
  // The rectangle may change through the accessor handed out.
  PropertiesAccess *getSubProp(int i) override
  {
    if (i == 1)
      v().dirty = true;
    return GuiOwnPropsAccess::getSubProp(i);
  }
};
} // namespace

GuiTilerVisual::~GuiTilerVisual() { release_gui_picture(pictureIndex); }

// Gives back the old picture, looks up the new one and works out the tile's size in pixels: a
// picture covering 0.25 of a texture 256 wide is 64 wide before scaling. The lookup also resets
// corners to the unturned picture, which setAngle() relies on. On failure the index becomes -1 and
// the tile size 0, and nothing is tiled.
void GuiTilerVisual::fetchPicture()
{
  release_gui_picture(pictureIndex);
  pictureIndex = find_gui_picture(picture.c_str(), texture, corners);
  Point2 texSize, extent;
  if (scale.L && pictureIndex != -1 && get_gui_picture_size(pictureIndex, texSize, extent))
  {
    const Point2 size = scale.apply(Point2(extent.x * texSize.x, extent.y * texSize.y));
    tileWidth = size.x;
    tileHeight = size.y;
    return;
  }
  release_gui_picture(pictureIndex);
  pictureIndex = -1;
  tileWidth = tileHeight = 0;
}

void GuiTilerVisual::setPicture(const char *name)
{
  // Null, empty and unchanged names are ignored, so a picture can be replaced here but not
  // removed.
  if (!name || !*name || picture == name)
    return;
  picture = name;
  fetchPicture();
  dirty = true;
}

// Turns the picture by exchanging its texture corners. Angles between quarter turns use the one
// below: 100 is kept as the angle but drawn as 90.
void GuiTilerVisual::setAngle(int degrees)
{
  if (float(degrees) == angle)
    return;
  // Starts again from unturned corners and size; the exchanges below work in place, so going from
  // 90 to 180 would otherwise end at 270.
  fetchPicture();
  int a = degrees % 360;
  // The remainder keeps the sign of degrees: -90 becomes 270.
  if (a < 0)
    a += 360;
  angle = float(a);
  dirty = true;
  quarterTurned = false;
  Point2 *c = corners; // left-top, left-bottom, right-bottom, right-top
  if (a >= 90 && a < 180)
  {
    // The left-top of the tile now shows the picture's right-top, so the picture's top edge stands
    // on the left.
    const Point2 lt = c[0], lb = c[1], rb = c[2], rt = c[3];
    c[0] = rt, c[1] = lt, c[2] = lb, c[3] = rb;
  }
  else if (a >= 180 && a < 270)
  {
    std::swap(c[0], c[2]);
    std::swap(c[1], c[3]);
  }
  else if (a >= 270)
  {
    const Point2 lt = c[0], lb = c[1], rb = c[2], rt = c[3];
    c[0] = lb, c[1] = rb, c[2] = rt, c[3] = lt;
  }
  if ((a >= 90 && a < 180) || a >= 270)
  {
    // A picture of 64 by 32 covers 32 by 64 once it lies on its side. quarterTurned tells
    // buildGeometry() that screen x then runs along the texture's y.
    std::swap(tileWidth, tileHeight);
    quarterTurned = true;
  }
}

void GuiTilerVisual::recalcRect(const GuiScreenInfo *screen, const GuiRect *parent_rect)
{
  GuiVisual::recalcRect(screen, parent_rect);
  // Only marks the geometry; render() builds it, so several layout passes cost one build.
  dirty = true;
}

void GuiTilerVisual::buildGeometry()
{
  dirty = false;
  vertices.clear();
  indices.clear();
  // Tiles of no size would never cover the rectangle.
  if (pictureIndex == -1 || !(tileWidth > 0) || !(tileHeight > 0))
    return;
  // A rectangle 100 wide with tiles of 40 gives 2.5 columns: two whole ones and a third cut to 20.
  // An exact fit of 80 gives fx 0 and a third column of no width.
  const float cols = rect.width / tileWidth, rows = rect.height / tileHeight;
  const float fx = cols - std::floor(cols), fy = rows - std::floor(rows);
  const float u = corners[0].x, v = corners[0].y;
  // Signed distances: after a turn they may be negative, and the cut coordinates below still move
  // from corner 0 toward corner 2.
  const float du = corners[2].x - u, dv = corners[2].y - v;
  // The partial coordinates of the last row (along the screen's y) and column (along x).
  const float rowEnd = quarterTurned ? u + du * fy : v + dv * fy;
  const float colEnd = quarterTurned ? v + dv * fx : u + du * fx;
  const int nx = int(std::floor(cols + 1)), ny = int(std::floor(rows + 1));
  // Neighbouring tiles share no vertices, as the picture starts anew at each joint and one
  // position needs two texture coordinates.
  vertices.reserve(size_t(nx) * size_t(ny) * 4);
  indices.reserve(size_t(nx) * size_t(ny) * 6);
  for (int j = 0; j < ny; j++)
    for (int i = 0; i < nx; i++)
    {
      const bool lastCol = i == nx - 1, lastRow = j == ny - 1;
      const float x0 = rect.left + tileWidth * float(i), y0 = rect.top + tileHeight * float(j);
      const float x1 = x0 + tileWidth * (lastCol ? fx : 1.f), y1 = y0 + tileHeight * (lastRow ? fy : 1.f);
      const Point2 pos[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
      const int first = int(vertices.size());
      for (int k = 0; k < 4; k++)
      {
        Point2 tc = corners[k];
        // Corners 1 and 2 lie on the tile's bottom edge, 2 and 3 on its right one.
        float &alongY = quarterTurned ? tc.x : tc.y;
        float &alongX = quarterTurned ? tc.y : tc.x;
        if (lastRow && (k == 1 || k == 2))
          alongY = rowEnd;
        if (lastCol && (k == 2 || k == 3))
          alongX = colEnd;
        vertices.push_back({pos[k].x, pos[k].y, color, tc.x, tc.y});
      }
      // Two triangles over the diagonal from corner 0 to corner 2, both wound the same way.
      for (int idx : {1, 0, 2, 3, 2, 0})
        indices.push_back(first + idx);
    }
}

void GuiTilerVisual::render(Event &event)
{
  if (isHidden())
    return;
  if (dirty)
    buildGeometry();
  StdGuiRender::set_color(color);
  StdGuiRender::set_texture(texture);
  if (!indices.empty())
  {
    // Draws from a copy, so whatever the call does to the vertices leaves those kept for later
    // frames as built.
    scratch = vertices;
    StdGuiRender::render_faces(scratch.data(), int(scratch.size()), indices.data(), int(indices.size()) / 3);
  }
  GuiVisual::render(event);
}

PropertiesAccess *GuiTilerVisual::getPropertiesAccess() { return own_props_access<GuiTilerVisualPropertiesAccess>(properties, this); }
