// The GUI render state shared by the renderer, the render cache and the text functions.
#pragma once
#include <guiBase/mvu_guiFont.h>
#include <guiBase/mvu_stdGuiRender.h>

#include <vector>

class ShaderMaterial;

namespace guirender
{
// Texture codes of the render cache: -1 none, >= 0 a colour texture, <= -2 the font texture -2 - code.
inline int font_texture_code(TextureId id) { return -2 - id; }

struct RenderState
{
  float deviceRect[4] = {0, 0, 0, 0};
  Point2 screenSize{0, 0};
  Point2 scale{1, 1}, invScale{1, 1};
  std::vector<BBox2> viewports;
  BBox2 viewport;
  bool started = false;
  bool savedElemCache = false;
  E3DCOLOR color{0xFFFFFFFFu};
  int texture = -1;
  bool alphaBlend = false;
  bool textureHasAlpha = false;
  const char *shaderClass = nullptr; // the material's own name; null when none
  bool defaultShader = false; // "gui_default", whose font variant the white block suits

  // Text.
  int fontId = -1;
  int spacing = 0;
  Point2 pen{0, 0};
};
RenderState &state();

// The empty rectangle {0, 0, 0, 0}.
bool is_empty_viewport(const BBox2 &r);
// Whether the rectangle touches the current viewport (inclusive).
bool touches_viewport(float left, float top, float right, float bottom);
// render_faces of the quad with corners (l, t), (l, b), (r, b), (r, t), whose colours and texture
// coordinates are set: the same vertices and box, each side converted once.
void render_axis_quad(GuiVertex *quad, float l, float t, float r, float b);
// render_faces of vertices the caller keeps in logical pixels, whose box it knows: they go to the
// batch converted.
void render_logical_faces(GuiVertex *verts, int count, const int *indices, int faces, const BBox2 &box);
// The current texture becomes a code the caller knows (font textures carry alpha).
void select_texture_code(int code, bool hasAlpha);

// The render cache (guiRenderCache.cpp).
void cache_set_material(ShaderMaterial *material);
// Both add the indices to the chosen batch and return where the caller writes its vertices in clip
// space; null when nothing is drawn.
GuiVertex *cache_add_faces(int vertexCount, const int *indices, int faceCount, const BBox2 &box, int texture, bool blend);
GuiVertex *cache_add_to_open(int vertexCount, const int *indices, int faceCount);
void cache_set_open_blend();
bool cache_mode();
void cache_release();

// Fonts (font.cpp).
int font_count();
const GuiFont *font(int id);
} // namespace guirender
