// The GUI render state shared by the renderer, the render cache and the text functions.
#pragma once
#include <guiBase/mvu_guiFont.h>
#include <guiBase/mvu_stdGuiRender.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <xmmintrin.h>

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
  bool cacheMode = false; // the render cache's, kept here for the primitives that ask it every time

  // Text.
  int fontId = -1;
  int spacing = 0;
  Point2 pen{0, 0};
};
// One for the program (stdGuiRender.cpp); inline, since every primitive reads it.
extern RenderState the_state;
inline RenderState &state() { return the_state; }

// Logical pixels to clip space of a viewport, the half-pixel offset being half a logical pixel.
struct ClipMap
{
  float left, top, width, height;
  explicit ClipMap(const BBox2 &vp)
    : left(vp.lim[0].x), top(vp.lim[0].y), width(vp.lim[1].x - vp.lim[0].x), height(vp.lim[1].y - vp.lim[0].y)
  {
  }
  float x(float v) const { return ((v - 0.5f - left) / width) * 2 - 1; }
  float y(float v) const { return ((v - 0.5f - top) / height) * -2 + 1; }
  // x(l), x(r), y(t), y(b) in one go: lane by lane the same operations, so the same values, for one
  // division's wait instead of four.
  void sides(float l, float t, float r, float b, float &cl, float &ct, float &cr, float &cb) const
  {
    sides_lrtb(_mm_setr_ps(l, r, t, b), cl, ct, cr, cb);
  }
  // The same of a box {left, top, right, bottom} in one register (box_sides).
  void sides(__m128 box, float &cl, float &ct, float &cr, float &cb) const
  {
    sides_lrtb(_mm_shuffle_ps(box, box, _MM_SHUFFLE(3, 1, 2, 0)), cl, ct, cr, cb);
  }

private:
  void sides_lrtb(__m128 lrtb, float &cl, float &ct, float &cr, float &cb) const
  {
    const __m128 from = _mm_sub_ps(_mm_sub_ps(lrtb, _mm_set1_ps(0.5f)), _mm_setr_ps(left, left, top, top));
    const __m128 q = _mm_div_ps(from, _mm_setr_ps(width, width, height, height));
    alignas(16) float c[4];
    _mm_store_ps(c, _mm_add_ps(_mm_mul_ps(q, _mm_setr_ps(2, 2, -2, -2)), _mm_setr_ps(-1, -1, 1, 1)));
    cl = c[0], cr = c[1], ct = c[2], cb = c[3];
  }
};

// The empty rectangle {0, 0, 0, 0}.
inline bool is_empty_viewport(const BBox2 &r)
{
  return r.lim[0].x == 0 && r.lim[0].y == 0 && r.lim[1].x == 0 && r.lim[1].y == 0;
}
// Whether the rectangle touches the viewport (inclusive).
inline bool touches(const BBox2 &vp, float left, float top, float right, float bottom)
{
  return right >= vp.lim[0].x && bottom >= vp.lim[0].y && left <= vp.lim[1].x && top <= vp.lim[1].y;
}
// The same of a box {left, top, right, bottom} in one register (box_sides): its right and bottom
// against the viewport's left and top, the viewport's right and bottom against its left and top.
inline bool touches(const BBox2 &vp, __m128 box)
{
  const __m128 v = _mm_setr_ps(vp.lim[0].x, vp.lim[0].y, vp.lim[1].x, vp.lim[1].y);
  const __m128 high = _mm_shuffle_ps(box, v, _MM_SHUFFLE(3, 2, 3, 2)), low = _mm_shuffle_ps(v, box, _MM_SHUFFLE(1, 0, 1, 0));
  return _mm_movemask_ps(_mm_cmpge_ps(high, low)) == 15;
}
inline bool touches_viewport(float left, float top, float right, float bottom)
{
  return touches(state().viewport, left, top, right, bottom);
}
// Grows the box by the corners (l, t) and (r, b) of a quad that touches the viewport: no side is NaN
// or infinite towards the inside, so this is the box the two corners give one by one (zeros aside,
// whose sign no overlap test sees).
inline void grow_by_quad(BBox2 &box, float l, float t, float r, float b)
{
  box.lim[0] = Point2(std::min(box.lim[0].x, std::min(l, r)), std::min(box.lim[0].y, std::min(t, b)));
  box.lim[1] = Point2(std::max(box.lim[1].x, std::max(l, r)), std::max(box.lim[1].y, std::max(t, b)));
}
// render_faces of the quad with corners (l, t), (l, b), (r, b), (r, t) in the current colour with
// the texture coordinates uv[0..3]: the same vertices and box, each side converted once.
void render_axis_quad(float l, float t, float r, float b, const Point2 *uv);
// render_faces of vertices the caller converted to clip space of the current viewport (ClipMap),
// whose logical box it knows (their texture coordinates may change, as in render_faces).
void render_clip_faces(GuiVertex *verts, int count, const int *indices, int faces, const BBox2 &box);
// render_clip_faces of quads on the current texture, which is not -1, before their vertices exist:
// where the caller writes them in clip space (four a quad, drawn as render_axis_quad draws one), or
// null. The viewport is not empty.
GuiVertex *reserve_textured_quads(int quads, __m128 box);
// Blending as the colour's alpha and the texture's alpha ask (update_alpha_blend).
inline void refresh_alpha_blend()
{
  RenderState &s = state();
  s.alphaBlend = s.color.a() != 255 || s.textureHasAlpha;
}
// The current texture becomes a code the caller knows (font textures carry alpha); inline, since
// text changes it for every string drawn after a rectangle.
inline void select_texture_code(int code, bool hasAlpha)
{
  state().textureHasAlpha = hasAlpha;
  state().texture = code;
  refresh_alpha_blend();
}

// The render cache (guiRenderCache.cpp).
void cache_set_material(ShaderMaterial *material);
// A box as the render cache takes it: {left, top, right, bottom} in one register.
inline __m128 box_sides(const BBox2 &b) { return _mm_setr_ps(b.lim[0].x, b.lim[0].y, b.lim[1].x, b.lim[1].y); }
// Both add the indices (null ones: quads, four vertices each, as render_axis_quad draws one) to the
// chosen batch and return where the caller writes its vertices in clip space; null when nothing is
// drawn. The box (box_sides) is passed in a register: read whole from memory the caller has just
// written, it would wait for those stores.
GuiVertex *cache_add_faces(int vertexCount, const int *indices, int faceCount, __m128 box, int texture, bool blend);
// Quads of one state, each a primitive of its own with its box, in call order: to[i] receives where
// quad i's four vertices go, as cache_add_faces would give them one by one.
void cache_add_quads(const __m128 *boxes, int count, int texture, bool blend, GuiVertex **to);
GuiVertex *cache_add_to_open(int vertexCount, const int *indices, int faceCount);
void cache_set_open_blend();
inline bool cache_mode() { return state().cacheMode; }
void cache_release();

// Fonts (font.cpp): the loaded fonts by id; inline, since every rectangle asks for the white block.
extern std::vector<std::unique_ptr<GuiFont>> the_fonts;
inline int font_count() { return int(the_fonts.size()); }
inline const GuiFont *font(int id) { return id >= 0 && id < font_count() ? the_fonts[size_t(id)].get() : nullptr; }
} // namespace guirender
