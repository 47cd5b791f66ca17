// The fog sphere around the camera that blends the sky towards the fog colour, and the fog colour and
// density every fogged pass gives the shaders ("fogcolor", "fog_intensity").
#pragma once
#include <gameScene.h>
#include <math/mvu_math3d.h>

class DynamicRenderableSceneInstance;

class EnvFogSphere final : public IGameFogSphere
{
public:
  // A missing resource draws nothing; the fog still reaches the shaders.
  explicit EnvFogSphere(const char *resourceName);
  virtual ~EnvFogSphere();
  EnvFogSphere(const EnvFogSphere &) = delete;
  EnvFogSphere &operator=(const EnvFogSphere &) = delete;

  // Centred on the current camera, opaque then translucent parts.
  void render();
  // "fog_intensity" = density / 0.005; "fogcolor" = (color, 1). Fatal when the dump lacks either.
  static void setFog(const Color3 &color, float density);

  void renderEnvironment() override { render(); }
  void renderFog(float r, float g, float b, float density) override { setFog(Color3{r, g, b}, density); }

  DynamicRenderableSceneInstance *instance = nullptr;
};

// "fog_sphera_env" into the game scene when it has no fog sphere yet.
void create_env_fog_sphere();
