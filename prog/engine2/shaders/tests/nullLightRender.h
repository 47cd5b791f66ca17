// A light renderer that lights nothing: tests derive from it and record the calls they check.
#pragma once
#include <fx/mvu_islLightRender.h>

// Implements the renderer interface with empty methods and fixed answers, so a derived class
// overrides just the calls it wants to watch. Both prepare calls report one pass, which lets a
// caller that loops over passes run once. Nothing is stored: getSoloId() stays -1 whatever
// setSoloId() was given, and isEnabled() stays true after suspend().
class NullLightRender : public IslLightRender
{
public:
  unsigned preparePasses(const BBox3 &, bool, bool) override { return 1; }
  unsigned preparePassesForRecord(const SceneLightRecord &, const BBox3 &) override { return 1; }
  void setPass(const BBox3 &, unsigned, bool) override {}
  void endPasses() override {}
  void matchSceneLights(const SceneLightRecord *, int) override {}
  void clearLights() override {}
  void addLight(IslLightObject *) override {}
  void setDepthRange(float, float) override {}
  bool isEnabled() override { return true; }
  bool allLightsEnabled() override { return true; }
  bool softShadowsEnabled() override { return false; }
  float getShadowSlopeBias() override { return 0; }
  float getDynamicBias() override { return 0; }
  float getDynamicSlopeBias() override { return 0; }
  void setShadowLight(IslLightObject *) override {}
  void suspend() override {}
  void resume() override {}
  int getSoloId() override { return -1; }
  void setSoloId(int) override {}
  void setAuxFlag(bool) override {}
};
