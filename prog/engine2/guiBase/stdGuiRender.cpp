// The GUI render state: frames, the viewport stack, colour, texture and blending, the primitives and
// the triangle sink that turns logical pixels into clip space of the current viewport.
#include "guiRender_local.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>

#include <algorithm>
#include <math.h>
#include <string.h>

namespace
{
guirender::RenderState &render = guirender::the_state; // bound before any dynamic initialisation

constexpr float TINY = 5.421011e-20f; // 2^-64
constexpr int QUAD_INDICES[6] = {0, 2, 1, 2, 0, 3};
GuiVertex quad[4];

bool equal_rects(const BBox2 &a, const BBox2 &b)
{
  return a.lim[0].x == b.lim[0].x && a.lim[0].y == b.lim[0].y && a.lim[1].x == b.lim[1].x && a.lim[1].y == b.lim[1].y;
}

BBox2 rect(float l, float t, float r, float b)
{
  BBox2 box;
  box.lim[0] = Point2(l, t);
  box.lim[1] = Point2(r, b);
  return box;
}

void set_device_viewport(const BBox2 &vp)
{
  const BBox2 &r = vp;
  Driver3d::setview(int(r.lim[0].x * render.scale.x), int(r.lim[0].y * render.scale.y),
    int((r.lim[1].x - r.lim[0].x) * render.scale.x), int((r.lim[1].y - r.lim[0].y) * render.scale.y), 0, 1);
}

void clip_to_current(BBox2 &r)
{
  StdGuiRender::normalize_viewport_rect(r);
  const BBox2 &cur = render.viewport;
  const bool overlap = r.lim[1].x >= cur.lim[0].x && r.lim[1].y >= cur.lim[0].y && r.lim[0].x <= cur.lim[1].x &&
                       r.lim[0].y <= cur.lim[1].y;
  if (guirender::is_empty_viewport(cur) || !overlap)
  {
    r = rect(0, 0, 0, 0);
    return;
  }
  r = rect(std::max(r.lim[0].x, cur.lim[0].x), std::max(r.lim[0].y, cur.lim[0].y), std::min(r.lim[1].x, cur.lim[1].x),
    std::min(r.lim[1].y, cur.lim[1].y));
  if (r.lim[0].x >= r.lim[1].x || r.lim[0].y >= r.lim[1].y)
    r = rect(0, 0, 0, 0);
}

float scale_of(float device, float logical)
{
  return fabsf(logical) < TINY ? device : device / logical;
}

// Untextured triangles are drawn with the current font's white block instead, so that they join the
// text's batches: the same colours, since the font variant blends and opaque ones stay opaque.
const GuiFont *white_block_font()
{
  const GuiFont *f = render.defaultShader ? guirender::font(render.fontId) : nullptr;
  return f && f->whiteTexture >= 0 ? f : nullptr;
}

int white_block_code(const GuiFont &f) { return guirender::font_texture_code(f.textures[size_t(f.whiteTexture)].id); }

bool plain_on_white_block(GuiVertex *v, int count, int &texture)
{
  const GuiFont *f = white_block_font();
  if (!f)
    return false;
  if (!render.alphaBlend)
    for (int i = 0; i < count; i++)
      if (v[i].color.a() != 255)
        return false; // drawn unblended on purpose
  for (int i = 0; i < count; i++)
  {
    v[i].u = f->whiteU;
    v[i].v = f->whiteV;
  }
  texture = white_block_code(*f);
  return true;
}

void set_quad(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3, const Point2 &t0,
  const Point2 &t1, const Point2 &t2, const Point2 &t3)
{
  const Point2 *p[4] = {&p0, &p1, &p2, &p3}, *t[4] = {&t0, &t1, &t2, &t3};
  for (int i = 0; i < 4; i++)
    quad[i] = {p[i]->x, p[i]->y, render.color, t[i]->x, t[i]->y};
}

// The batch's room for the primitive's vertices, after the conversion's box; the box is unused in
// cache mode. The vertices' texture coordinates may change (the white block).
GuiVertex *send_faces(GuiVertex *v, int count, const int *indices, int faces, const BBox2 &box)
{
  if (guirender::cache_mode())
    return guirender::cache_add_to_open(count, indices, faces);
  int texture = render.texture;
  bool blend = render.alphaBlend;
  if (texture == -1 && plain_on_white_block(v, count, texture))
    blend = true;
  return guirender::cache_add_faces(count, indices, faces, guirender::box_sides(box), texture, blend);
}

BBox2 logical_box(const GuiVertex *v, int count)
{
  BBox2 box;
  for (int i = 0; i < count; i++)
    box += Point2(v[i].x, v[i].y);
  return box;
}

void deselect_texture()
{
  if (render.texture != -1)
    guirender::select_texture_code(-1, false);
}

// Sorted corners of a rectangle and whether each axis was swapped.
struct SortedRect
{
  float l, t, r, b;
  bool swapX, swapY;
};
SortedRect sort_rect(float x0, float y0, float x1, float y1)
{
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), x0 > x1, y0 > y1};
}

// The batch state of quads in the current colour: the current texture, or outside cache mode the
// white block for an untextured quad. The quad's vertices all have the current colour, so the white
// block's test is the colour's alpha.
struct QuadState
{
  bool cached;
  int texture;
  bool blend;
  const GuiFont *white; // the font whose white block replaces the texture coordinates
};
QuadState quad_state()
{
  QuadState q{guirender::cache_mode(), render.texture, render.alphaBlend, nullptr};
  if (!q.cached && q.texture == -1 && (q.blend || render.color.a() == 255))
    if (const GuiFont *f = white_block_font())
    {
      q.texture = white_block_code(*f);
      q.blend = true;
      q.white = f;
    }
  return q;
}

// The quad with corners (l, t), (l, b), (r, b), (r, t) in clip space of the viewport, each side
// converted once, in the colour, with the white block's texture coordinates or else uv[0..3].
void write_clip_quad(GuiVertex *to, float cl, float ct, float cr, float cb, E3DCOLOR c, const GuiFont *white, const Point2 *uv)
{
  if (white)
  {
    const float u = white->whiteU, v = white->whiteV;
    to[0] = {cl, ct, c, u, v};
    to[1] = {cl, cb, c, u, v};
    to[2] = {cr, cb, c, u, v};
    to[3] = {cr, ct, c, u, v};
    return;
  }
  to[0] = {cl, ct, c, uv[0].x, uv[0].y};
  to[1] = {cl, cb, c, uv[1].x, uv[1].y};
  to[2] = {cr, cb, c, uv[2].x, uv[2].y};
  to[3] = {cr, ct, c, uv[3].x, uv[3].y};
}

void write_axis_quad(GuiVertex *to, const guirender::ClipMap &clip, float l, float t, float r, float b, E3DCOLOR c,
  const GuiFont *white, const Point2 *uv)
{
  float cl, ct, cr, cb;
  clip.sides(l, t, r, b, cl, ct, cr, cb);
  write_clip_quad(to, cl, ct, cr, cb, c, white, uv);
}

// The quad with corners (l, t), (l, b), (r, b), (r, t) and the texture coordinates uv[0..3], on a
// viewport that is not empty: the same vertices and box as render_faces.
void add_axis_quad(const QuadState &q, const guirender::ClipMap &clip, float l, float t, float r, float b, const Point2 *uv)
{
  GuiVertex *to = nullptr;
  if (q.cached)
    to = guirender::cache_add_to_open(4, nullptr, 2);
  else
  {
    BBox2 box;
    guirender::grow_by_quad(box, l, t, r, b);
    to = guirender::cache_add_faces(4, nullptr, 2, guirender::box_sides(box), q.texture, q.blend);
  }
  if (to)
    write_axis_quad(to, clip, l, t, r, b, render.color, q.white, uv);
}

bool touches_viewport(const SortedRect &s) { return guirender::touches_viewport(s.l, s.t, s.r, s.b); }

// Untextured rectangles gathered as render_rect would draw them one by one (a box changes the colour
// between its fill and its frame), then sent to the cache in runs of one state: outside cache mode
// nothing the cache does changes the render state the next rectangle sees.
class PlainRects
{
public:
  // What render_rect does to each rectangle in turn, in the current colour: culling, the texture's
  // deselection, the state, which is therefore found once.
  void gather(const SortedRect *rects, int count)
  {
    int first = 0;
    while (first < count && !touches_viewport(rects[first]))
      first++;
    if (first == count)
      return;
    deselect_texture();
    if (guirender::is_empty_viewport(render.viewport))
      return;
    const QuadState q = quad_state();
    if (q.cached) // later colours change the open batch: in order, now
    {
      const guirender::ClipMap clip(render.viewport);
      for (int i = first; i < count; i++)
        if (touches_viewport(rects[i]))
          add_axis_quad(q, clip, rects[i].l, rects[i].t, rects[i].r, rects[i].b, NO_UV);
      return;
    }
    Part &p = parts[partCount++];
    p = {q, render.color, held, held};
    for (int i = first; i < count; i++)
      if (touches_viewport(rects[i]))
        boxes[held++] = _mm_setr_ps(rects[i].l, rects[i].t, rects[i].r, rects[i].b); // sorted: the box of its corners
    p.end = held;
  }
  void send() const
  {
    if (!held)
      return;
    const guirender::ClipMap clip(render.viewport);
    GuiVertex *to[MAX];
    for (int i = 0, next = 0; i < partCount; i = next)
    {
      // Neighbouring parts of one state, whatever their colours, in one run.
      const QuadState &q = parts[i].state;
      for (next = i + 1; next < partCount && parts[next].state.texture == q.texture && parts[next].state.blend == q.blend;)
        next++;
      const int from = parts[i].begin, end = parts[next - 1].end;
      guirender::cache_add_quads(boxes + from, end - from, q.texture, q.blend, to + from);
      for (int k = i; k < next; k++)
        for (int r = parts[k].begin; r < parts[k].end; r++)
          if (to[r])
          {
            float cl, ct, cr, cb;
            clip.sides(boxes[r], cl, ct, cr, cb);
            write_clip_quad(to[r], cl, ct, cr, cb, parts[k].color, q.white, NO_UV);
          }
    }
  }

private:
  static constexpr int MAX = 5; // a box: its fill and four strips
  static constexpr Point2 NO_UV[4] = {};
  // The rectangles one gather took, with its state and colour.
  struct Part
  {
    QuadState state;
    E3DCOLOR color;
    int begin, end;
  };
  __m128 boxes[MAX];
  Part parts[2];
  int held = 0, partCount = 0;
};

// The four strips of a frame, top and bottom across its width; none for a thickness of next to nothing.
void gather_frame(PlainRects &rects, float x0, float y0, float x1, float y1, float t)
{
  if (fabsf(t) < TINY)
    return;
  const SortedRect strips[4] = {sort_rect(x0, y0, x1, y0 + t), sort_rect(x0, y1 - t, x1, y1),
    sort_rect(x0, y0 + t, x0 + t, y1 - t), sort_rect(x1 - t, y0 + t, x1, y1 - t)};
  rects.gather(strips, 4);
}

// The quad of a sorted rectangle with the texture coordinate of fractions (fx, fy) of the caller's
// corners from tc(fx, fy).
template <class TC>
void emit_rect(const SortedRect &s, TC tc)
{
  const float fl = s.swapX ? 1.f : 0.f, fr = 1.f - fl, ft = s.swapY ? 1.f : 0.f, fb = 1.f - ft;
  const Point2 uv[4] = {tc(fl, ft), tc(fl, fb), tc(fr, fb), tc(fr, ft)};
  guirender::render_axis_quad(s.l, s.t, s.r, s.b, uv);
}
} // namespace

namespace guirender
{
RenderState the_state;

void render_axis_quad(float l, float t, float r, float b, const Point2 *uv)
{
  const BBox2 &vp = render.viewport;
  if (!is_empty_viewport(vp))
    add_axis_quad(quad_state(), ClipMap(vp), l, t, r, b, uv);
}

GuiVertex *reserve_textured_quads(int quads, __m128 box)
{
  if (cache_mode())
    return cache_add_to_open(quads * 4, nullptr, quads * 2);
  return cache_add_faces(quads * 4, nullptr, quads * 2, box, render.texture, render.alphaBlend);
}

void render_clip_faces(GuiVertex *v, int count, const int *indices, int faces, const BBox2 &box)
{
  if (is_empty_viewport(render.viewport) || count == 0)
    return;
  if (GuiVertex *to = send_faces(v, count, indices, faces, box))
    memcpy(to, v, size_t(count) * sizeof(GuiVertex));
}
} // namespace guirender

namespace StdGuiRender
{
const Point2 TC_LT(0, 0), TC_RB(1, 1), TC_RT(1, 0), TC_LB(0, 1);

void init()
{
  set_default_states();
  render.shaderClass = nullptr;
  set_shader(nullptr);
  render.pen = Point2(0, 0);
  render.fontId = guirender::font_count() ? 0 : -1;
  render.spacing = 0;
  render.viewports.clear();
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  set_device_size(float(w), float(h));
  render.scale = render.invScale = Point2(1, 1);
  render.savedElemCache = RElemCache::isEnabled();
  render.texture = -1;
  render.textureHasAlpha = false;
  render.alphaBlend = false;
  render.started = false;
}

void close_renderer()
{
  guirender::cache_release();
  render.started = false;
  render.shaderClass = nullptr;
  render.defaultShader = false;
}

void start_render(int width, int height)
{
  if (!render.viewports.empty())
    MVU_FATAL("you must call StdGuiRender::end_render() before new StdGuiRender::start_render()!");
  if (render.shaderClass)
  {
    render.savedElemCache = RElemCache::setEnabled(false);
    shadermesh_reset_state();
    Driver3d::set_fog_mode(0);
  }
  const float dw = device_width(), dh = device_height();
  render.screenSize = Point2(width ? float(width) : dw, height ? float(height) : dh);
  render.scale = Point2(scale_of(dw, render.screenSize.x), scale_of(dh, render.screenSize.y));
  render.invScale = Point2(render.scale.x < TINY ? 0 : 1 / render.scale.x, render.scale.y < TINY ? 0 : 1 / render.scale.y);
  render.viewport = rect(0, 0, render.screenSize.x, render.screenSize.y);
  render.viewports.push_back(render.viewport);
  render.fontId = guirender::font_count() ? 0 : -1;
  render.spacing = 0;
  render.started = true;
}

void end_render()
{
  render.started = false;
  flush_cache();
  if (render.shaderClass)
  {
    shadermesh_end_render();
    RElemCache::setEnabled(render.savedElemCache);
  }
  if (render.viewports.size() != 1)
    MVU_FATAL("set_viewport/restore_viewport mismatch! left %d viewports in the stack!", int(render.viewports.size()) - 1);
  render.viewports.clear();
  render.viewports.shrink_to_fit();
}

bool is_render_started() { return render.started; }
float screen_width() { return render.screenSize.x; }
float screen_height() { return render.screenSize.y; }
Point2 *get_screen_size() { return &render.screenSize; }
float device_width() { return render.deviceRect[2] - render.deviceRect[0]; }
float device_height() { return render.deviceRect[3] - render.deviceRect[1]; }
Point2 *get_scale() { return &render.scale; }

void set_device_size(float width, float height)
{
  render.deviceRect[0] = render.deviceRect[1] = 0;
  render.deviceRect[2] = width;
  render.deviceRect[3] = height;
  render.screenSize = Point2(width, height);
  render.viewport = rect(0, 0, width, height);
}

void set_viewport(const BBox2 &r)
{
  BBox2 entry = r;
  clip_to_current(entry);
  render.viewports.push_back(entry);
  if (equal_rects(entry, render.viewport))
    return;
  flush_cache();
  render.viewport = entry;
  if (entry.lim[1].x - entry.lim[0].x > 0 && entry.lim[1].y - entry.lim[0].y > 0)
    set_device_viewport(entry);
}

bool restore_viewport()
{
  if (render.viewports.size() <= 1)
    return false;
  render.viewports.pop_back();
  const BBox2 &top = render.viewports.back();
  if (equal_rects(top, render.viewport))
    return true;
  flush_cache();
  render.viewport = top;
  set_device_viewport(top);
  return true;
}

const BBox2 *get_viewport() { return &render.viewport; }

void normalize_viewport_rect(BBox2 &r)
{
  if (r.lim[0].x > r.lim[1].x)
    std::swap(r.lim[0].x, r.lim[1].x);
  if (r.lim[0].y > r.lim[1].y)
    std::swap(r.lim[0].y, r.lim[1].y);
}

void set_color(const E3DCOLOR &color)
{
  render.color = color;
  update_alpha_blend();
  if (guirender::cache_mode() && render.alphaBlend)
    guirender::cache_set_open_blend();
}

E3DCOLOR get_color() { return render.color; }

void set_texture(TextureId id)
{
  if (id == render.texture)
    return;
  if (id == -1)
  {
    guirender::select_texture_code(-1, false);
    return;
  }
  bool hasAlpha = false;
  if (BaseTexture *tex = texmgr_acquire(id))
  {
    TextureInfo info{};
    if (tex->restype() == RES3D_TEX && static_cast<Tex *>(tex)->getinfo(&info, 0))
      hasAlpha = (info.flags & TEXCF_ALPHAMASK) != 0;
    texmgr_release(id);
  }
  guirender::select_texture_code(id, hasAlpha);
}

int get_texture_code() { return render.texture; }
void set_alpha_blend(bool on) { render.alphaBlend = on; }
bool get_alpha_blend() { return render.alphaBlend; }
void update_alpha_blend() { guirender::refresh_alpha_blend(); }

void set_shader(const char *className)
{
  const char *name = className ? className : "gui_default";
  if (render.shaderClass && strcmp(name, render.shaderClass) == 0)
    return;
  flush_cache();
  MaterialData data;
  data.setClassName(name);
  ShaderMaterial *material = new_shader_material(data);
  if (!material)
    MVU_FATAL("StdGuiRender - shader '%s' not found!", name);
  guirender::cache_set_material(material);
  render.shaderClass = material->getShaderClassName();
  render.defaultShader = strcmp(render.shaderClass, "gui_default") == 0;
  set_color(render.color);
}

void render_rect(float x0, float y0, float x1, float y1)
{
  const SortedRect s = sort_rect(x0, y0, x1, y1);
  PlainRects rects;
  rects.gather(&s, 1);
  rects.send();
}

void render_rect_t(float x0, float y0, float x1, float y1, const Point2 &origin, const Point2 &du, const Point2 &dv)
{
  if (render.texture == -1)
    return render_rect(x0, y0, x1, y1);
  const SortedRect s = sort_rect(x0, y0, x1, y1);
  if (!guirender::touches_viewport(s.l, s.t, s.r, s.b))
    return;
  emit_rect(s, [&](float fx, float fy) { return origin + du * fx + dv * fy; });
}

void render_rect_tc(float x0, float y0, float x1, float y1, const Point2 &tc0, const Point2 &tc1)
{
  if (render.texture == -1)
    return render_rect(x0, y0, x1, y1);
  const SortedRect s = sort_rect(x0, y0, x1, y1);
  if (!guirender::touches_viewport(s.l, s.t, s.r, s.b))
    return;
  emit_rect(s, [&](float fx, float fy) { return Point2(fx ? tc1.x : tc0.x, fy ? tc1.y : tc0.y); });
}

void render_quad(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3, const Point2 &tc0,
  const Point2 &tc1, const Point2 &tc2, const Point2 &tc3)
{
  const float minX = std::min({p0.x, p1.x, p2.x, p3.x}), maxX = std::max({p0.x, p1.x, p2.x, p3.x});
  const float minY = std::min({p0.y, p1.y, p2.y, p3.y}), maxY = std::max({p0.y, p1.y, p2.y, p3.y});
  if (!guirender::touches_viewport(minX, minY, maxX, maxY))
    return;
  set_quad(p0, p1, p2, p3, tc0, tc1, tc2, tc3);
  render_faces(quad, 4, QUAD_INDICES, 2);
}

void draw_line(float x0, float y0, float x1, float y1, float thickness)
{
  if (fabsf(thickness) < TINY)
    return;
  const float h = thickness / 2;
  if (fabsf(x0 - x1) < TINY)
    return render_rect(x0 - h, y0, x0 + h, y1);
  if (fabsf(y0 - y1) < TINY)
    return render_rect(x0, y0 - h, x1, y0 + h);
  deselect_texture();
  Point2 n(y0 - y1, x1 - x0);
  const float len = sqrtf(n.x * n.x + n.y * n.y);
  n = len > 0 ? n * (h / len) : Point2(0, 0);
  render_quad(Point2(x0 - n.x, y0 - n.y), Point2(x1 - n.x, y1 - n.y), Point2(x1 + n.x, y1 + n.y),
    Point2(x0 + n.x, y0 + n.y), TC_LT, TC_LB, TC_RB, TC_RT);
}

void render_frame(float x0, float y0, float x1, float y1, float t)
{
  PlainRects rects;
  gather_frame(rects, x0, y0, x1, y1, t);
  rects.send();
}

void render_box(float x0, float y0, float x1, float y1, const E3DCOLOR &fill, const E3DCOLOR &border, float t)
{
  PlainRects rects;
  if (x0 + t < x1 - t)
  {
    set_color(fill);
    const SortedRect s = sort_rect(x0 + t, y0 + t, x1 - t, y1 - t);
    rects.gather(&s, 1);
  }
  if (t > 0)
  {
    set_color(border);
    gather_frame(rects, x0, y0, x1, y1, t);
  }
  rects.send();
}

void render_faces(GuiVertex *v, int count, const int *indices, int faces)
{
  const BBox2 &vp = render.viewport;
  if (guirender::is_empty_viewport(vp) || count == 0)
    return;
  const BBox2 box = guirender::cache_mode() ? BBox2() : logical_box(v, count);
  const guirender::ClipMap clip(vp);
  for (int i = 0; i < count; i++)
  {
    v[i].x = clip.x(v[i].x);
    v[i].y = clip.y(v[i].y);
  }
  guirender::render_clip_faces(v, count, indices, faces, box);
}
} // namespace StdGuiRender
