// Full-screen passes: one rectangle over the whole render target drawn with the material of a named
// post-effect class. The owner sets the render target and the material's variables, then renders.
// The rectangle is a shader mesh of the class's vertex channels, drawn inside the shader-mesh
// bracket, so the bracket's end unbinds its shaders and restores fog and depth writes whether the
// render-element cache is on or off. Main thread only.
#pragma once
#include <shaders/mvu_shMaterial.h>

#include <memory>

class ShaderMesh;

class PostFxRenderer
{
public:
  PostFxRenderer();
  PostFxRenderer(const PostFxRenderer &) = delete;
  PostFxRenderer &operator=(const PostFxRenderer &) = delete;
  ~PostFxRenderer() noexcept(false);

  // A missing class is fatal ("can't create ShaderMaterial for '%s'"); an empty script means none.
  void init(const char *className, const char *script = nullptr);
  // Draws solid, whatever the wireframe switch says, and restores the switch's fill mode.
  void render();
  void clear();
  bool isReady() const { return mesh != nullptr; }

  ShaderMaterial *material = nullptr; // one reference
  std::unique_ptr<ShaderMesh> mesh;   // "post fx mesh"

private:
  friend class PostFxBlur;
  void build(const char *className, const char *script, const char *meshName, bool normals);
  // Reset, the first list (and the second), end.
  void drawBracketed(bool bothLists);
};

// The id of a variable the caller cannot do without; a missing one is the fatal error
// "Shader variable '%s' not found.".
int get_required_shader_variable_id(const char *name);
// (0.5, -0.5, 0.5 + 0.5 / w, 0.5 + 0.5 / h) of level 0 of a 2D texture: the texel constants of a
// full-screen pass reading it. A size that cannot be read is the fatal error "Driver3d error:\n%s".
Color4 postfx_texel_consts(BaseTexture *tex);

// A separable Gaussian blur (sigma 4 texels, 15 taps) on the shader class "bloom_blur": horizontally
// into a render target of its own, then vertically into the destination.
class PostFxBlur
{
public:
  PostFxBlur() = default;
  PostFxBlur(const PostFxBlur &) = delete;
  PostFxBlur &operator=(const PostFxBlur &) = delete;
  ~PostFxBlur() noexcept(false) { close(); }

  void init(int width, int height, int textureFlags);
  // destination null: the back buffer. The render target current before the call is restored.
  void render(BaseTexture *destination, TextureId source, float scale);
  void close();
  // The weight of the taps x texels away, x = 0..7.
  static float tapWeight(int x);

  BaseTexture *temp = nullptr;
  TextureId tempId = BAD_TEXTUREID;
  PostFxRenderer mesh;
  int width = 0, height = 0;

private:
  int tapVarIds[16] = {}, texVarId = -1, sizeVarId = -1;

  void pass(bool vertical, float scale);
};
