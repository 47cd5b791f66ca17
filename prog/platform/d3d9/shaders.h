// Shader objects: Direct3D 9 byte code kept as given, and the cache of its GLSL translations, keyed by the
// byte code's hash plus the few states that change the generated code.
#pragma once

#include "glsl_common.h"
#include "include/d3d9.h"
#include "programs.h"
#include "refcount.h"
#include "shader_bytecode.h"

#include <unordered_map>

namespace d3d9gl {

struct VertexVariant {
  uint8_t clipMask = 0;
  uint8_t flatColors = 0; // D3DSHADE_FLAT
};

struct PixelVariant {
  PixelEpilogue epilogue;
  uint8_t cubeSamplers = 0; // ps_1_x: which texture stages hold cube textures
  uint8_t flatColors = 0;   // D3DSHADE_FLAT
};

template <class Interface> class ShaderObject : public Interface, public RefCounted {
public:
  explicit ShaderObject(ParsedShader parsed) : parsed_(std::move(parsed)) {}
  D3D9GL_REFCOUNT_METHODS
  HRESULT GetFunction(void *data, UINT *size) override
  {
    if (!size)
      return D3DERR_INVALIDCALL;
    UINT bytes = UINT(parsed_.code.size() * sizeof(DWORD));
    if (data) {
      if (*size < bytes)
        return D3DERR_MOREDATA;
      std::copy(parsed_.code.begin(), parsed_.code.end(), static_cast<DWORD *>(data));
    }
    *size = bytes;
    return D3D_OK;
  }
  const ParsedShader &parsed() const { return parsed_; }

private:
  ParsedShader parsed_;
};

class VertexShader final : public ShaderObject<IDirect3DVertexShader9> {
public:
  using ShaderObject::ShaderObject;
};

class PixelShader final : public ShaderObject<IDirect3DPixelShader9> {
public:
  using ShaderObject::ShaderObject;
};

// GLSL of one shader variant; inputs receives the vertex attributes a vertex shader reads.
std::string translate_vertex_shader(const ParsedShader &shader, const VertexVariant &variant,
                                    std::vector<VertexInput> &inputs);
std::string translate_pixel_shader(const ParsedShader &shader, const PixelVariant &variant);

class ShaderCache {
public:
  const CompiledStage &vertex(const ParsedShader &shader, const VertexVariant &variant, ProgramCache &programs);
  const CompiledStage &pixel(const ParsedShader &shader, const PixelVariant &variant, ProgramCache &programs);
  void clear() { stages_.clear(); }

private:
  std::unordered_map<uint64_t, CompiledStage> stages_;
};

}
