// Creation of the device's resources.
#include "device.h"

#include "direct3d.h"
#include "query.h"

namespace d3d9gl {

namespace {

// Counts the mip levels from the given size down to 1x1, halving each side with rounding down and
// holding a side at 1 once it gets there. 256x64 runs through 128x32, 64x16, 32x8, 16x4, 8x2, 4x1,
// 2x1 and 1x1, which makes 9 levels; 5x3 goes to 2x1 and 1x1, which makes 3.
UINT full_chain(UINT w, UINT h)
{
  UINT levels = 1;
  while (w > 1 || h > 1) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    levels++;
  }
  return levels;
}

// Relies on D3DPOOL_SCRATCH being the highest pool value, so a larger number cast to the enum is
// refused.
bool valid_pool(D3DPOOL pool) { return pool <= D3DPOOL_SCRATCH; }

}

// Checks every argument before it allocates anything. Once the out pointer is known to be usable
// it is cleared, so each later failure leaves the caller with null rather than a stale pointer.
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9 **out, HANDLE *)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  *out = nullptr;
  const FormatInfo *f = find_format(format);
  // A compressed format can be in the format table and still be refused, because its use also
  // depends on what d3d_ reports as available.
  if (!f || !(f->uses & USE_TEXTURE) || !width || !height || !valid_pool(pool) ||
      (f->compressed && !d3d_->compressionAvailable()))
    return D3DERR_INVALIDCALL;
  if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  // Textures that will be rendered to, as colour or as depth, are accepted in the default pool
  // only.
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT)
    return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && !(f->uses & USE_RENDER_TARGET))
    return D3DERR_INVALIDCALL;
  // The level count is settled before construction. For a 256x256 texture the chain is 9, so a
  // request for 0 or 20 levels becomes 9 and a request for 3 stays 3. Automatic mipmaps are tested
  // first and force the count to 1, whatever was asked for.
  UINT chain = full_chain(width, height);
  if (usage & D3DUSAGE_AUTOGENMIPMAP)
    levels = 1;
  else if (levels == 0 || levels > chain)
    levels = chain;
  Texture *t = new Texture(this, GL_TEXTURE_2D, f, width, height, levels, usage, pool);
  if (!t->create()) {
    // The new object starts with one external reference, the one a successful call hands to the
    // caller. Dropping it here lets the object's own counting dispose of it, and *out is still
    // null at this point.
    t->releaseExternal();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = t;
  return D3D_OK;
}

// Follows the same path as CreateTexture with one edge length for both sides, so a single
// comparison with MaxTextureWidth bounds the size.
HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DCubeTexture9 **out, HANDLE *)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  *out = nullptr;
  const FormatInfo *f = find_format(format);
  if (!f || !(f->uses & USE_CUBE) || !edge || edge > caps_.MaxTextureWidth || !valid_pool(pool) ||
      (f->compressed && !d3d_->compressionAvailable()))
    return D3DERR_INVALIDCALL;
  // Merges two conditions on render targets: the default pool, and a format that can be rendered
  // to.
  if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || !(f->uses & USE_RENDER_TARGET)))
    return D3DERR_INVALIDCALL;
  UINT chain = full_chain(edge, edge);
  if (usage & D3DUSAGE_AUTOGENMIPMAP)
    levels = 1;
  else if (levels == 0 || levels > chain)
    levels = chain;
  CubeTexture *t = new CubeTexture(this, GL_TEXTURE_CUBE_MAP, f, edge, edge, levels, usage, pool);
  if (!t->create()) {
    t->releaseExternal();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = t;
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9 **out,
                                   HANDLE *)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  *out = nullptr;
  // The scratch pool passes valid_pool, so buffers need the extra test to refuse it.
  if (length == 0 || !valid_pool(pool) || pool == D3DPOOL_SCRATCH)
    return D3DERR_INVALIDCALL;
  VertexBuffer *b = new VertexBuffer(this, length, usage, fvf, pool);
  if (!b->create()) {
    b->releaseExternal();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = b;
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9 **out, HANDLE *)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Only 16-bit and 32-bit indices exist, so the format is compared directly and no format table
  // lookup is needed.
  if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) || !valid_pool(pool) ||
      pool == D3DPOOL_SCRATCH)
    return D3DERR_INVALIDCALL;
  IndexBuffer *b = new IndexBuffer(this, length, usage, format, pool);
  if (!b->create()) {
    b->releaseExternal();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = b;
  return D3D_OK;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD,
                                   BOOL, IDirect3DSurface9 **out, HANDLE *)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  *out = nullptr;
  const FormatInfo *f = find_format(format);
  // The cast to UINT turns a negative sample type into a very large number, so the one upper bound
  // catches it too.
  if (!f || !(f->uses & USE_RENDER_TARGET) || !width || !height || UINT(multiSample) > kMaxSamples)
    return D3DERR_INVALIDCALL;
  // There is no pool argument in this call; the surface is always a renderbuffer in the default
  // pool.
  Surface *s = new Surface(this, Surface::RENDERBUFFER, f, width, height, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                           multiSample);
  if (!s->createRenderbuffer()) {
    s->releaseExternal();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = s;
  return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                          DWORD, BOOL, IDirect3DSurface9 **out, HANDLE *)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  *out = nullptr;
  const FormatInfo *f = find_format(format);
  // Differs from CreateRenderTarget in the format use it demands here and the usage flag it passes
  // to the surface below.
  if (!f || !(f->uses & USE_DEPTH_STENCIL) || !width || !height || UINT(multiSample) > kMaxSamples)
    return D3DERR_INVALIDCALL;
  Surface *s = new Surface(this, Surface::RENDERBUFFER, f, width, height, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                           multiSample);
  if (!s->createRenderbuffer()) {
    s->releaseExternal();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = s;
  return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9 **out, HANDLE *)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  *out = nullptr;
  const FormatInfo *f = find_format(format);
  // Depth formats and the managed pool are refused, while scratch is allowed. The surface is of
  // the system memory kind whatever pool was named, and no separate creation step follows that
  // could fail.
  if (!f || (f->uses & USE_DEPTH_STENCIL) || !width || !height || pool == D3DPOOL_MANAGED || !valid_pool(pool))
    return D3DERR_INVALIDCALL;
  *out = new Surface(this, Surface::SYSTEM_MEMORY, f, width, height, 0, pool, D3DMULTISAMPLE_NONE);
  return D3D_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **out)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  *out = nullptr;
  // valid_decl_elements fills in count, which the constructor then needs as the array length. The
  // final 0 is the FVF code, so GetFVF reports 0 while such a declaration is bound.
  UINT count = 0;
  if (!elements || !valid_decl_elements(elements, count))
    return D3DERR_INVALIDCALL;
  *out = new VertexDeclaration(elements, count, 0);
  return D3D_OK;
}

HRESULT Device::CreateVertexShader(const DWORD *function, IDirect3DVertexShader9 **out)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  *out = nullptr;
  ParsedShader parsed;
  std::string error;
  // The false selects vertex shader parsing; CreatePixelShader passes true. The error text stays
  // local, and the caller sees only the failure code.
  if (!function || !parse_shader(function, kMaxShaderTokens, false, parsed, error))
    return D3DERR_INVALIDCALL;
  // The parse result is moved into the object, so from here on it has to be read through
  // shader->parsed().
  VertexShader *shader = new VertexShader(std::move(parsed));
  // Translate now so that a shader the layer cannot express fails here, not at draw time.
  if (!shaders_.vertex(shader->parsed(), VertexVariant(), programs_).shader) {
    shader->releaseExternal();
    return D3DERR_INVALIDCALL;
  }
  *out = shader;
  return D3D_OK;
}

HRESULT Device::CreatePixelShader(const DWORD *function, IDirect3DPixelShader9 **out)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  *out = nullptr;
  ParsedShader parsed;
  std::string error;
  if (!function || !parse_shader(function, kMaxShaderTokens, true, parsed, error))
    return D3DERR_INVALIDCALL;
  PixelShader *shader = new PixelShader(std::move(parsed));
  // Translates once with the default variant for the same reason as in CreateVertexShader; a null
  // shader in the result means failure.
  if (!shaders_.pixel(shader->parsed(), PixelVariant(), programs_).shader) {
    shader->releaseExternal();
    return D3DERR_INVALIDCALL;
  }
  *out = shader;
  return D3D_OK;
}

HRESULT Device::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9 **out)
{
  // The type is tested before the out pointer, so an unsupported type gives D3DERR_NOTAVAILABLE
  // even when out is null.
  if (type != D3DQUERYTYPE_OCCLUSION && type != D3DQUERYTYPE_EVENT)
    return D3DERR_NOTAVAILABLE;
  // A null out pointer asks whether the type is supported.
  if (!out)
    return D3D_OK;
  *out = new Query(*this, type);
  return D3D_OK;
}

}
