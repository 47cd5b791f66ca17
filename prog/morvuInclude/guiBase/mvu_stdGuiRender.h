// StdGuiRender: the immediate-mode 2-D drawing layer under the GUI, one set of functions over one
// global render state. Rectangles, quads, lines, raw triangles and bitmap text in logical pixels with
// a stack of clip viewports; everything ends in render_faces and the render cache, which batches by
// texture and blending and draws with the "gui_default" shader class. Main thread only.
#pragma once
#include <3d/mvu_texMgr.h>
#include <math/mvu_math3d.h>
#include <stdint.h>

class DataBlock;

// The vertex of all GUI geometry: logical pixels into render_faces, clip space after it.
struct GuiVertex
{
  float x, y;
  E3DCOLOR color;
  float u, v;
};
static_assert(sizeof(GuiVertex) == 20, "GUI vertex layout");

namespace StdGuiRender
{
// Frame and screen.
// Needs the 3-D device and the shader dump: the render target's size, the GUI material.
void init();
void close_renderer();
// Opens a frame with that logical size (0 on an axis: the device size). Frames do not nest.
void start_render(int width, int height);
void end_render();
bool is_render_started();
// The logical size of the current (or last) frame.
float screen_width();
float screen_height();
Point2 *get_screen_size();
// The render target in device pixels, {0, 0} until init reads the target.
float device_width();
float device_height();
// Sets the device rectangle without a device (layout code and its tests).
void set_device_size(float width, float height);
// Device pixels per logical pixel.
Point2 *get_scale();

// Viewports: the first stack entry is the whole logical screen.
void set_viewport(const BBox2 &rect);
bool restore_viewport();
const BBox2 *get_viewport();
void normalize_viewport_rect(BBox2 &rect);

// States.
void set_color(const E3DCOLOR &color);
inline void set_color(uint32_t argb) { set_color(E3DCOLOR(argb)); }
E3DCOLOR get_color();
void set_texture(TextureId id);
int get_texture_code();
void set_alpha_blend(bool on);
bool get_alpha_blend();
void update_alpha_blend();
// Makes a shader class the GUI's material (null: "gui_default"); a missing class is fatal.
void set_shader(const char *className);

// Texture coordinates passed to render_quad by callers.
extern const Point2 TC_LT, TC_RB, TC_RT, TC_LB;

// Primitives.
void render_rect(float x0, float y0, float x1, float y1);
void render_rect_t(float x0, float y0, float x1, float y1, const Point2 &origin, const Point2 &du, const Point2 &dv);
void render_rect_tc(float x0, float y0, float x1, float y1, const Point2 &tc0, const Point2 &tc1);
void render_quad(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3, const Point2 &tc0,
  const Point2 &tc1, const Point2 &tc2, const Point2 &tc3);
void draw_line(float x0, float y0, float x1, float y1, float thickness);
void render_frame(float x0, float y0, float x1, float y1, float thickness);
void render_box(float x0, float y0, float x1, float y1, const E3DCOLOR &fill, const E3DCOLOR &border, float thickness);
// Converts the vertices in place; indices are relative to them, three per triangle.
void render_faces(GuiVertex *vertices, int vertexCount, const int *indices, int faceCount);

// The render cache.
void start_cache();
void end_cache();
void flush_cache();
void set_default_states();
// The pending batches, for tests and statistics: {texture code, blend, triangles}.
struct BatchInfo
{
  int texture, blend, faces;
};
int get_batch_count();
BatchInfo get_batch_info(int index);
// Batches drawn since the start.
int get_drawn_batch_count();

// Fonts and text (8-bit characters).
void load_fonts(const DataBlock &fontList);
void close_fonts();
int get_font_count();
int set_font(int fontId, int spacing);
int get_spacing();
int get_font_id(const char *name);
const char *get_font_name(int fontId);
// {advance of the space, ascent}; {1, 1} for an id at or beyond the loaded fonts.
Point2 get_font_cell_size(int fontId);
float get_font_line_spacing(int fontId);
void goto_xy(const Point2 &pen);
Point2 get_pen();
void draw_char(unsigned char code);
void draw_str(const char *text, int length = -1);
BBox2 get_char_bbox(unsigned char code);
BBox2 get_str_bbox(const char *text, int length = -1);
} // namespace StdGuiRender

// On-screen messages: lines in the top-left corner that fade out a few seconds after they came.
typedef bool (*ScreenMessageKeepAlive)(bool query, void *message);
void add_screen_message(const char *text, ScreenMessageKeepAlive keepAlive, int argument, E3DCOLOR color);
void act_screen_messages(float dt);
void draw_screen_messages();
void clear_screen_messages();
// The list, oldest first, for tests.
int get_screen_message_count();
const char *get_screen_message_text(int index);
float get_screen_message_fade(int index);
