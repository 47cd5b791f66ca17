// The stream form of a material, parameter-block equality and the one-line description.
#include <shaders/mvu_shMaterial.h>

#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>
#include <util/mvu_string.h>

#include <string.h>
#include <resFile/mvu_resFile.h>

using namespace shdump;

// Fields are read in exactly the order save() writes them, so a change to one needs the same
// change in the other. Problems are reported through MVU_FATAL, not through the result.
bool ShaderMaterialParams::load(IGenLoad &stream, ITextureIdMapper &mapper)
{
  *this = ShaderMaterialParams();
  char name[256];
  // The length is one byte, so at most 255 characters arrive and the terminator still fits at
  // name[255].
  const int n = stream.readUInt8();
  stream.read(name, n);
  name[n] = 0;
  cls = find_shader_class(name);
  if (!cls)
    MVU_FATAL("can't load material: shader %s not found", name);
  stream.read(&colors, sizeof(colors));
  for (float *c : {&colors.emissive.r, &colors.emissive.g, &colors.emissive.b, &colors.emissive.a})
    if (*c > 1e10f)
      *c = 1e10f;
  for (TextureId &t : textures)
    t = mapper.map(stream.readInt());
  stream.read(extra, sizeof(extra));
  // Stored as 16 bits but kept as a signed byte: 0xFFFF comes back as -1, the value that
  // renderElems treats as no lightmap.
  lightmapIndex = int8_t(int16_t(stream.readUInt16()));
  lightmapUsage = stream.readUInt8();
  lightmapUsageIndex = stream.readUInt8();
  lighting = stream.readUInt8();
  flags = int16_t(stream.readInt());
  const int count = stream.readInt();
  // The values carry no names or types and are matched to the class's static variables by position
  // alone, so the counts must agree. describe() relies on this when it indexes staticVars with a
  // value's index.
  if (count != cls->staticVarCount)
    MVU_FATAL("loading %s\nillegal count of static variables: in sclass(%s) %d but loaded %d (shaders changed?)",
      get_shader_load_file_name() ? get_shader_load_file_name() : "", cls->name, cls->staticVarCount, count);
  values.resize(size_t(count));
  if (count)
    stream.read(values.data(), count * int(sizeof(ShaderStaticValue)));
  return true;
}

void ShaderMaterialParams::save(IGenSave &stream, ITextureIdSaveMapper &mapper) const
{
  const char *name = cls ? cls->name : "";
  // The length must fit the single byte that load() reads, so a longer name is cut at 255
  // characters.
  const int n = int(strnlen(name, 255));
  stream.writeUInt8(uint8_t(n));
  stream.write(name, n);
  stream.write(&colors, sizeof(colors));
  for (TextureId t : textures)
    stream.writeInt(mapper.toStored(t));
  stream.write(extra, sizeof(extra));
  stream.writeUInt16(uint16_t(int16_t(lightmapIndex)));
  stream.writeUInt8(lightmapUsage);
  stream.writeUInt8(lightmapUsageIndex);
  stream.writeUInt8(lighting);
  stream.writeInt(flags);
  stream.writeInt(int(values.size()));
  if (!values.empty())
    stream.write(values.data(), int(values.size() * sizeof(ShaderStaticValue)));
}

// Floats are compared by their bits, so 0.0 and -0.0 make two blocks differ while identical NaN
// patterns match. The sizes are compared before the value bytes, which keeps the last memcmp
// inside both arrays.
bool ShaderMaterialParams::equals(const ShaderMaterialParams &o) const
{
  return cls == o.cls && memcmp(&colors, &o.colors, sizeof(colors)) == 0 && memcmp(textures, o.textures, sizeof(textures)) == 0 &&
         memcmp(extra, o.extra, sizeof(extra)) == 0 && lightmapIndex == o.lightmapIndex && lightmapUsage == o.lightmapUsage &&
         lightmapUsageIndex == o.lightmapUsageIndex && lighting == o.lighting && flags == o.flags &&
         values.size() == o.values.size() &&
         (values.empty() || memcmp(values.data(), o.values.data(), values.size() * sizeof(ShaderStaticValue)) == 0);
}

// The material is returned without an added reference; the caller takes the first one, as
// ShaderMaterialsLoader::load does.
ShaderMaterial *load_shader_material(IGenLoad &stream, ITextureIdMapper &mapper)
{
  ShaderMaterialParams params;
  params.load(stream, mapper);
  return new ShaderMaterial(params);
}

void ShaderMaterial::describe(DynString &out)
{
  const ShaderMaterialParams &m = params();
  out.printf(64, "'%s' ", getShaderClassName());
  for (int i = 0; i < 3; i++)
  {
    const char *name = texmgr_get_name(m.textures[i]);
    out.appendPrintf(64, "%d='%s' ", m.textures[i], name ? name : "");
  }
  out.appendPrintf(32, "lm=%d f=%d ", m.lightmapIndex, m.flags);
  out.appendPrintf(32, "l=%d lmcu=%d lmcui=%d ", m.lighting, m.lightmapUsage, m.lightmapUsageIndex);
  for (size_t i = 0; i < m.values.size(); i++)
  {
    const ShaderStaticVarDesc &d = m.cls->staticVars[i];
    const uint8_t *v = m.values[i].bytes;
    out.appendPrintf(32, "%s=", shader_dump.varNames.data[d.nameId]);
    int32_t n;
    float f[4];
    // The raw bytes are copied out both as an integer and as four floats, and the variable's type
    // then picks which reading is printed. Types other than VT_REAL and VT_COLOR4 print as an
    // integer.
    memcpy(&n, v, 4);
    memcpy(f, v, 16);
    if (d.type == VT_REAL)
      out.appendPrintf(32, "(%.4f) ", double(f[0]));
    else if (d.type == VT_COLOR4)
      out.appendPrintf(64, "(%.4f %.4f %.4f %.4f) ", double(f[0]), double(f[1]), double(f[2]), double(f[3]));
    else
      out.appendPrintf(32, "(%d) ", n);
  }
  const MaterialColors &c = m.colors;
  out.appendPrintf(256, "[(%g %g %g %g) (%g %g %g %g) (%g %g %g %g) (%g %g %g %g) pow=%g]", double(c.diffuse.r),
    double(c.diffuse.g), double(c.diffuse.b), double(c.diffuse.a), double(c.ambient.r), double(c.ambient.g),
    double(c.ambient.b), double(c.ambient.a), double(c.specular.r), double(c.specular.g), double(c.specular.b),
    double(c.specular.a), double(c.emissive.r), double(c.emissive.g), double(c.emissive.b), double(c.emissive.a),
    double(c.power));
}
