#include <shaders/mvu_postFxRenderer.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_vertexChannels.h>
#include <workCycle/mvu_workCycle.h>

#include <string.h>
#include <vector>


namespace
{
struct ChannelList final : IShaderChannelsCB
{
  std::vector<ShaderChannel> channels;
  void enumChannel(int, int, int t, int vbu, int vbui, int) override { channels.push_back({t, vbu, vbui}); }
};

// Corner i of the strip (-1, -1), (1, -1), (-1, 1), (1, 1) in one channel's form.
void write_channel(uint8_t *out, const ShaderChannel &c, int i)
{
  const float x = (i & 1) ? 1.f : -1.f, y = (i & 2) ? 1.f : -1.f;
  float v[4] = {};
  switch (c.usage)
  {
    case CHANNEL_USAGE_POSITION: v[0] = x, v[1] = y, v[2] = 0, v[3] = 1; break;
    case CHANNEL_USAGE_NORMAL: v[2] = 1; break;
    case CHANNEL_USAGE_TEXCOORD: v[0] = 0.5f * x + 0.5f, v[1] = 0.5f - 0.5f * y; break;
    default: break;
  }
  const int size = get_channel_type_size(c.type);
  if (c.type == CHANNEL_D3DCOLOR)
    memset(out, 0xFF, 4);
  else if (c.type <= CHANNEL_FLOAT4)
    memcpy(out, v, size_t(size));
  else
    memset(out, 0, size_t(size));
}
} // namespace

void postfx_end_render()
{
  Driver3d::set_z_write(true);
  Driver3d::set_separate_alpha_blend(false);
}

void PostFxRenderer::init(const char *className, const char *script)
{
  MaterialData data;
  data.setClassName(className);
  if (script && *script)
    data.setScript(script);
  material = new_shader_material(data);
  if (!material)
    MVU_FATAL("can't create ShaderMaterial for '%s'", className);
  material->addRef();

  ChannelList list;
  int variantFlags = 0;
  material->enumChannels(list, variantFlags);
  stride = get_channels_stride(list.channels.data(), int(list.channels.size()));
  if (stride <= 0)
    return; // a class without vertex input draws nothing
  vdecl = get_vdecl_for_channels(list.channels.data(), int(list.channels.size()), stride);
  quad = Driver3d::create_vb(0, 4 * stride, 0);
  void *p = nullptr;
  if (!quad || !quad->lock(0, uint32_t(4 * stride), &p, 0))
    MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
  uint8_t *out = static_cast<uint8_t *>(p);
  for (int i = 0; i < 4; i++)
    for (const ShaderChannel &c : list.channels)
    {
      write_channel(out, c, i);
      out += get_channel_type_size(c.type);
    }
  quad->unlock();
  element = material->makeElem("post fx mesh");
}

void PostFxRenderer::render()
{
  if (!quad || !element)
    return;
  Driver3d::set_fill_mode(false);
  Driver3d::setvdecl(vdecl);
  Driver3d::setvsrc(0, quad, stride);
  element->render(0, 4, -1, 2, Driver3d::PRIM_TRISTRIP);
  postfx_end_render();
  Driver3d::set_fill_mode(work_cycle_wireframe);
}

void PostFxRenderer::clear()
{
  if (quad)
    quad->destroy();
  quad = nullptr;
  element = nullptr;
  vdecl = -1;
  if (material)
    material->delRef();
  material = nullptr;
}

int get_required_shader_variable_id(const char *name)
{
  const int id = get_shader_variable_id(name);
  if (id < 0)
    MVU_FATAL("Shader variable '%s' not found.", name);
  return id;
}

Color4 postfx_texel_consts(BaseTexture *tex)
{
  TextureInfo info;
  if (!tex || !static_cast<Tex *>(tex)->getinfo(&info, 0))
    MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
  return {0.5f, -0.5f, 0.5f / float(info.width) + 0.5f, 0.5f / float(info.height) + 0.5f};
}
