// The dynamic environment cube map "cubic_tex": each face drawn with a 90-degree camera around the
// camera (sky, static world) into a face target of its own, and the cube's face shown to the shaders a
// cross-fade from the face's previous image to its newest, so that updates spread over frames don't
// pop. Textures live from a level's init to its release; the cube shows from the first activation.
#pragma once
#include "cubTexSchedule.h"
#include "cubTexSettings.h"

#include <3d/mvu_texMgr.h>
#include <shaders/mvu_postFxRenderer.h>

class BaseTexture;
class CfgReader;

struct CubTexFace
{
  BaseTexture *oldTex = nullptr, *newTex = nullptr;
  TextureId oldTexId = BAD_TEXTUREID, newTexId = BAD_TEXTUREID;
  float blendElapsed = 0, blendTime = 0;
  // The cube's face already holds the newest image at full weight: blending it again changes nothing.
  bool settled = false;
};

class CubTex
{
public:
  CubTex();
  CubTex(const CubTex &) = delete;
  CubTex &operator=(const CubTex &) = delete;

  void init(CfgReader &level);
  void release();
  void setShaderVars();
  // Nothing before an activation unless forced.
  void update(float dt, bool force);
  // Binds the cube, draws all faces at once; keepDynamic: faces keep updating afterwards.
  void forceUpdate(bool keepDynamic);
  void readQualitySetting();
  void unbind();

  // The cross-fade factor a face shows: 1 once the fade is over.
  static float blendFactor(const CubTexFace &f) { return f.blendTime > 0 ? f.blendElapsed / f.blendTime : 1.f; }

  CubTexSettings fileSettings, level;
  CubTexFace faces[CUBE_FACES];
  BaseTexture *activeTex = nullptr, *cubeTex = nullptr, *staticTex = nullptr;
  TextureId activeTexId = BAD_TEXTUREID, cubeTexId = BAD_TEXTUREID, staticTexId = BAD_TEXTUREID;
  int cubicTexVarId = -1, cubicCenterVarId = -1;
  PostFxRenderer blendRenderer;
  int quality = 3;
  float updatePeriod = 0.1f / 6, updateTimer = 0;
  CubTexRotation rotation;

private:
  void renderFace(int face, float fadeTime);
  void drawFaces(bool force);
  void crossFade(float dt);
};

// The one cube map, made on first use.
CubTex &get_cube_tex();

// The game mode's camera for the face passes (false: none, the faces are drawn around the origin).
extern bool (*cube_tex_game_camera)(TMatrix &camera_tm);
// The car light effects queued this frame, drawn into a face with its camera mirrored below the main
// camera's height; null: none.
extern void (*cube_tex_render_car_lights)();
