// The HUD minimap: a GUI visual that owns a render target twice its size, redraws it before the
// scene (the level's road mesh under a top-down camera that follows the viewed car, or a preview
// race's whole track), lets the game mode's script draw markers into it, and shows it as a disc or
// a rectangle. It is the GUI side of the scripts' MinimapVisual.
#pragma once
#include "minimapView.h"
#include <guiBase/mvu_guiPictures.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiScriptApi.h>
#include <shaders/mvu_vertexChannels.h>

class BaseTexture;
class GameMode;
class ShaderElement;
class ShaderMaterial;
struct lua_State;

class GuiMinimapVisual final : public GuiClassVisual, public MinimapVisual
{
public:
  static constexpr int DISC_VERTICES = 32, DISC_FACES = 31;
  GuiMinimapVisual();
  ~GuiMinimapVisual() override;
  void render(Event &event) override;

  // The script's face, valid inside a redraw.
  Point3 transform(const Point3 &p) override { return projection.transform(p); }
  float getMinimapSize() override { return 2 * rect.width; }
  void setTextureColor(const char *texture, const Color4 &color) override;
  void renderRect(const Point3 &p0, const Point3 &p1, const Point3 &p2, const Point3 &p3) override;
  float getPictureWidth() override;
  float getPictureHeight() override;

  void initShader(const char *className);
  // Remakes the target when the doubled size changed, then redraws when a draw asked for it.
  void update();
  // Empty or null: back to following the viewed car.
  void setPreviewRace(const char *name);
  static void beforeRenderAll();
  static void forgetGameMode(GameMode *mode);
  // The disc's vertices for the current rectangle.
  void buildDisc();

  GuiPictureRef picture;
  GuiVertex disc[DISC_VERTICES] = {};
  int discIndices[DISC_FACES * 3];
  float lookAngle = 20, fov = 90, zNear = 0.1f, zFar = 20000, cameraDistance = 400;
  GameMode *previewMode = nullptr;
  BaseTexture *target = nullptr;
  TextureId targetId = BAD_TEXTUREID;
  Point2 targetSize{0, 0};
  bool circuitShape = true, redrawPending = false;
  MinimapProjection projection;
  MinimapFit fit;
  float centringRate = 0.05f, zoomRate = 0.1f;
  ShaderChannel channels[3] = {{CHANNEL_FLOAT3, 0, 0}, {CHANNEL_D3DCOLOR, 2, 0}, {CHANNEL_FLOAT2, 3, 0}};
  ShaderMaterial *material = nullptr;
  ShaderElement *element = nullptr;

private:
  void recreateTarget();
  void dropTarget();
  void redraw();
  // The camera for this redraw; false when there is nothing to follow.
  bool chooseCamera(MinimapCamera &cam);
  void drawRoads();
};

// The number of live minimaps and whether their shared buffer exists (for tests).
int live_minimap_count();
bool minimap_buffer_exists();

// The class under GuiVisual; after the core classes.
void lua_register_minimap_visual(lua_State *L);
