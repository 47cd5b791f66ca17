// Depth shadow maps (and penumbra maps) of the shadow-casting image-space lights: a pool of entries
// reused by lights asking for the same size, redrawn within a budget each frame (maps new to their
// light always, then the nearest, then the stalest). What casts shadows is drawn by the caller.
#pragma once
#include <3d/mvu_texMgr.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <shaders/mvu_postFxRenderer.h>

class BaseTexture;

// The light side of a shadow map: brackets the drawing of its casters.
class ShadowOwner
{
public:
  virtual void beginShadowPass() = 0;
  virtual void endShadowPass() = 0;

protected:
  ~ShadowOwner() = default;
};

class ShadowCasterRenderer
{
public:
  // With the map bound and the light's transforms set: clears it and draws every caster.
  virtual void renderShadowCasters(ShadowOwner *owner) = 0;

protected:
  ~ShadowCasterRenderer() = default;
};

struct ShadowMapEntry
{
  int width = 0, height = 0; // as created
  int requestedWidth = 0, requestedHeight = 0; // what the pool is matched against
  BaseTexture *shadowTex = nullptr;
  TextureId shadowTexId = BAD_TEXTUREID;
  BaseTexture *penumbraTex = nullptr;
  TextureId penumbraTexId = BAD_TEXTUREID;
  ShadowOwner *owner = nullptr;
  Matrix44 lightViewProj = Matrix44::IDENT;
  bool hasMatrix = false;
  Point3 lightPos;
  float depthOffset = 0;
  float slopeBias = 0, dynamicBias = 0, dynamicSlopeBias = 0;
  unsigned lastFrame = 0;
  bool used = false, dirty = true, updated = false, soft = false;
};

class ShadowMaps
{
public:
  ShadowMaps(bool soft, int maxUpdatesPerFrame, float slopeBias, float dynamicBias, float dynamicSlopeBias);
  ~ShadowMaps() noexcept(false);
  ShadowMaps(const ShadowMaps &) = delete;
  ShadowMaps &operator=(const ShadowMaps &) = delete;

  ShadowMapEntry *request(ShadowOwner *owner, const Matrix44 &lightViewProj, const Point3 &lightPos, const int size[2],
    float depthOffset, bool soft);
  void resetUpdated(ShadowOwner *owner);
  // A light going away: its entry becomes free for any light of the same size.
  void releaseOwner(ShadowOwner *owner);
  void renderAll(ShadowCasterRenderer &renderer);
  void endFrame(unsigned n);

  bool softShadowsEnabled() const { return softShadows; }
  int entryCount() const { return entries.size(); }
  ShadowMapEntry *entry(int i) const { return entries[i]; }
  unsigned currentFrame() const { return frame; }

private:
  int maxUpdatesPerFrame;
  unsigned frame = 0;
  Tab<ShadowMapEntry *, 20> entries;
  bool softShadows;
  float slopeBias, dynamicBias, dynamicSlopeBias;
  int renderModelVar, passTypeVar, zVectorVar, biasesVar, lightPosVar;
  int texVar, texSzXVar, texSzYVar;
  PostFxRenderer penumbra;

  ShadowMapEntry *makeEntry(const int size[2], bool withPenumbra);
  void draw(ShadowMapEntry &e, ShadowCasterRenderer &renderer);
};

// The process-wide pool of the world renderer, when one exists; lights hand it their owners back.
inline ShadowMaps *shadow_maps = nullptr;
