// The shared block of a model resource: texture names, materials and vertex data, read once per
// load and looked up by index while the meshes of the resource are read.
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shadersRes.h>

#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>
#include <resFile/mvu_resFile.h>

#include <stdio.h>
#include <string.h>

namespace
{
int read_count(IGenLoad &stream, const char *what)
{
  const int n = stream.readInt();
  if (n < 0)
    MVU_FATAL("invalid materials block: %d %s", n, what);
  return n;
}
} // namespace

void ShaderTexturesLoader::load(IGenLoad &stream, bool ownerTextures)
{
  const int n = read_count(stream, "texture names");
  ids.clear();
  // Entries are appended as names arrive, so a false count runs into the stream's end first.
  for (int i = 0; i < n; i++)
  {
    char name[256];
    const int len = stream.readUInt8();
    stream.read(name, len);
    name[len] = 0;
    TextureId id;
    if (ownerTextures)
      id = texmgr_add_with_factory(name, get_stub_texture_factory());
    else if (name[0] == '.' && name[1] == '/')
    {
      char path[512];
      snprintf(path, sizeof(path), "%s%s", get_current_resource_file_name(), name + 2);
      id = texmgr_add(path);
    }
    else
      id = texmgr_add(name);
    if (ids.append(id) < 0)
      MVU_FATAL("not enough memory for %d texture names", n);
  }
}

TextureId ShaderTexturesLoader::getTextureId(int index)
{
  return index >= 0 && index < ids.size() ? ids[index] : BAD_TEXTUREID;
}

ShaderMaterialsLoader::~ShaderMaterialsLoader() noexcept(false)
{
  for (GlobalVertexDataSrc *v : vdata)
    v->delRef();
  vdata.clear();
  resizeMaterials(0);
}

void ShaderMaterialsLoader::resizeMaterials(int count)
{
  while (materials.size() > count)
  {
    ShaderMaterial *m = materials[materials.size() - 1];
    materials.erase(materials.size() - 1);
    if (m)
      m->delRef();
  }
  while (materials.size() < count)
    if (materials.append(nullptr) < 0)
      MVU_FATAL("not enough memory for %d materials", count);
}

void ShaderMaterialsLoader::load(IGenLoad &stream, ShaderTexturesLoader &textures)
{
  const int m = read_count(stream, "materials");
  // The list shrinks at once but grows record by record: a false count costs no memory up front.
  if (m < materials.size())
    resizeMaterials(m);
  for (int i = 0; i < m; i++)
  {
    ShaderMaterial *mat = load_shader_material(stream, textures);
    mat->addRef();
    if (i < materials.size())
    {
      ShaderMaterial *old = materials[i];
      materials[i] = mat;
      if (old)
        old->delRef();
    }
    else if (materials.append(mat) < 0)
      MVU_FATAL("not enough memory for %d materials", m);
  }

  const int v = read_count(stream, "vertex data blocks");
  for (int i = 0; i < v; i++)
  {
    GlobalVertexDataSrc *src = new GlobalVertexDataSrc;
    src->addRef();
    if (vdata.append(src) < 0)
    {
      src->delRef();
      MVU_FATAL("not enough memory for %d vertex data blocks", v);
    }
    src->load(stream);
  }
}

ShaderMaterial *ShaderMaterialsLoader::getMaterial(int index)
{
  return index >= 0 && index < materials.size() ? materials[index] : nullptr;
}

GlobalVertexDataSrc *ShaderMaterialsLoader::getGlobVData(int index)
{
  if (index < 0 || index >= vdata.size())
  {
    set_fatal_location("engine2/shaders/ShadersRes", 365);
    fatal_error("ShaderMaterialsLoader::getGlobVData: index=%d, but vdata.count=%d", index, vdata.size());
  }
  return vdata[index];
}
