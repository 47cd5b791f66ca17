// The post-effect chain between the rendered scene and the back buffer: picks the effects from
// configuration blocks, decides the HDR mode ("hdr_mode" for the shaders), advances the effects once
// a frame and runs either the Zalto pipeline or motion blur, LDR glow, colour curve and old TV in
// this order. It does not draw the scene. One object in the program; main thread only.
#pragma once
#include <dataBlock/mvu_dataBlock.h>
#include <3d/mvu_texMgr.h>

#include <string>

class ZaltoPostFx;
class MotionBlurFx;
class ColorCurveFx;
class OldTv;

// The HDR mode decided by the last PostFx::init: 0 "none", 1 "fake".
extern int postfx_hdr_mode;

struct HdrSettings
{
  // When false, mode is written into the "hdr" block before it is read.
  bool modeFromBlock = false;
  std::string mode = "none";
};

class PostFx
{
public:
  // Blocks are looked up in override first, then in defaults.
  PostFx(const DataBlock *defaults, const DataBlock *override, const HdrSettings *hdr);
  ~PostFx() noexcept(false);
  PostFx(const PostFx &) = delete;
  PostFx &operator=(const PostFx &) = delete;

  // Rebuilds every effect; a null argument keeps the stored one.
  void init(const DataBlock *defaults, const DataBlock *override, const HdrSettings *hdr);
  void close();
  void update(float dt);
  // Null textures are the back buffer; src may be dst.
  void render(BaseTexture *src, TextureId srcId, BaseTexture *dst, TextureId dstId, bool noMotionBlur);
  // The world renderer's frame: its scene target through the chain into the back buffer.
  void renderFrame(BaseTexture *scene, TextureId sceneId) { render(scene, sceneId, nullptr, BAD_TEXTUREID, false); }
  // "postfx@temp", made at the screen size on first use.
  BaseTexture *getTempTarget();
  bool getUseAdaptation() const;
  void setUseAdaptation(bool on);

  ZaltoPostFx *zalto = nullptr;
  MotionBlurFx *motionBlur = nullptr;
  ColorCurveFx *colorCurve = nullptr;
  OldTv *oldTv = nullptr;
  bool ldrGlowEnabled = false;
  int screenWidth = 0, screenHeight = 0;
  BaseTexture *tempTex = nullptr;
  TextureId tempTexId = BAD_TEXTUREID;
  DataBlock defaultsBlk, overrideBlk;
  HdrSettings hdr;

private:
  const DataBlock &settingsBlock(const char *name) const;
  void decideHdrMode(DataBlock &hdrBlk);
  void renderChain(BaseTexture *src, TextureId srcId, BaseTexture *dst, TextureId dstId, bool useMotionBlur);
  void dropTempTarget();
};

// The settings the world renderer gives its PostFx: "useHdr" of the "graphics" block (default "none").
HdrSettings hdr_settings_from(const DataBlock &settings);
