// FxInterface: the immediate-mode drawing layer under every effect class. It owns one shared dynamic
// buffer and the table of effect materials and turns camera-facing quads into geometry of that
// buffer; and the legacy flare renderer of reflection frames. Static state, main thread only.
#pragma once
#include <3d/mvu_texMgr.h>
#include <math/mvu_math3d.h>

class DynamicShadersBuffer;
class BaseTexture;
class Vbuffer;
class Ibuffer;

// 17 floats, the layout effects hand over.
struct FxQuad
{
  Point3 pos;   // centre, world space
  Point3 axisA; // half axis "right"
  Point3 axisB; // half axis "up"
  E3DCOLOR color;
  Point2 tcStepA, tcStepB, tcOrigin;
  float sortKey; // drawn only when above 0
};
static_assert(sizeof(FxQuad) == 17 * 4, "effects hand quads over as 17 floats");

// The camera-to-world matrix of the view being drawn (right, up, forward, position), stored by the
// game scene before it draws each view.
extern TMatrix frame_camera_itm;

namespace FxInterface
{
// The built-in materials, by id.
enum
{
  MAT_ABLEND = 0,
  MAT_ADDITIVE = 1,
  MAT_ADDSMOOTH = 2,
  MAT_ABLEND_2D = 3,
  MAT_ADDITIVE_2D = 4,
  MAT_ADDSMOOTH_2D = 5,
};
// The buffer's limits; a quad is 4 of one and 2 of the other.
inline constexpr int MAX_VERTS = 4000, MAX_FACES = 2000;

// Needs the shader dump loaded; "tex" missing from it is fatal.
void init();
// Drops the buffer and the materials (names kept for the next init).
void term();
DynamicShadersBuffer *get_buffer();
// The entry of this exact class name, added (or made again after term) when needed.
int get_material_id(const char *shaderName);
void set_material(int id);
// 0 alpha blend, 1 additive, 2 additive-smooth; other values are ignored.
void set_blend_mode(int mode);
void set_blend_mode_2d(int mode);
// Slots 0 to 3; a texture already set in the slot since the last material change is not set again.
void set_texture(TextureId tex, int slot);
// order: null or count quad indices, sorted in place by descending key.
void render_quads(FxQuad *quads, int count, int *order);
// The same into the batch that start_render opened (render stage 3).
void add_quads(FxQuad *quads, int count, int *order);
void start_render();
void end_render();
void get_view_itm(TMatrix &tm);
void get_view_proj_tm(Matrix44 &tm);
float get_fx_scale();

// For tests and statistics: the current material and the texture cached in a slot.
int get_current_material();
TextureId get_cached_texture(int slot);
} // namespace FxInterface

// One sprite of the legacy flare list, in record order.
struct LegacyFlare
{
  Point3 dir, pos;
  float unused0;
  float nearSize, farSize, maxDist, fadeDist, pullToCamera;
  float cosFadeStart, cosFadeEnd;
  float flickerPeriod, flickerAmp, flickerBase;
  uint8_t randomFlicker, pad[3];
  E3DCOLOR color;
  int32_t unused1[2];
  BaseTexture *texture;
  int32_t unused2;
};

// Built by its owner: the index buffer holds the two triangles of each flare's four vertices.
struct LegacyFlareList
{
  LegacyFlare *flares = nullptr;
  int count = 0;
  float curTime = 0; // milliseconds, written at every draw
  Vbuffer *vb = nullptr; // 4 vertices of 24 bytes per flare
  Ibuffer *ib = nullptr;
};
extern LegacyFlareList *legacy_flare_list;

// Draws the legacy flare list with the fixed-function pipeline; nothing without a list.
void render_flares();
