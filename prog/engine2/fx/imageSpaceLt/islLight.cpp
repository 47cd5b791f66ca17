// The "ISL2" light record and the copies the factory and the light objects make of it.
#include <fx/mvu_islLight.h>
#include <ioSys/mvu_genIo.h>

// Reads a light record from a stream into an IslLight and copies such lights together with their
// mesh. load takes the fields strictly in stream order and settles the shadow flag and map sizes
// from the two globals here, so a later change to them does not reach a light already loaded. A
// wrong tag or an unusable mesh makes it return false.
int isl_light_shadow_mode = 1;
float isl_shadow_map_size_scale = 1.0f;

namespace
{
constexpr int ISL2_TAG = 0x324C5349;
// 16-bit indices reach no further; the triangle limit keeps a bad count from asking for gigabytes.
constexpr int MAX_VERTICES = 65536, MAX_TRIANGLES = 1 << 20;

Point3 read_point3(IGenLoad &stream)
{
  Point3 p;
  p.x = stream.readReal();
  p.y = stream.readReal();
  p.z = stream.readReal();
  return p;
}

void read_matrix(IGenLoad &stream, Matrix44 &m)
{
  for (auto &row : m.m)
    for (float &v : row)
      v = stream.readReal();
}

// Mode 2 turns shadows on for spot lights and leaves omni lights their stored flag; a mode other
// than 0, 2 and 3 keeps the stored flag for both.
bool shadows_for_mode(bool stored, bool omni)
{
  switch (isl_light_shadow_mode)
  {
    case 0: return false;
    case 2: return stored || !omni;
    case 3: return true;
    default: return stored;
  }
}

// A shadowed light stored with size 0 starts from 256. At a scale of 0.25 that gives 64, raised to
// 128, while a stored 1024 gives 256.
int shadow_map_size(int stored, bool shadows)
{
  const int size = shadows && stored == 0 ? 256 : stored;
  // Truncated as the processor does it: a size out of range gives INT_MIN, so the floor.
  const int scaled = truncate_to_int(float(size) * isl_shadow_map_size_scale);
  return scaled < 128 ? 128 : scaled;
}

template <class T>
void copy_tab(Tab<T> &to, const Tab<T> &from)
{
  to.clear();
  if (from.size())
    to.insert(0, from.begin(), from.size());
}
} // namespace

IslLight &IslLight::operator=(const IslLight &o)
{
  // copy_tab empties its target before it reads the source, so copying a light onto itself would
  // lose the mesh.
  if (this == &o)
    return *this;
  pos = o.pos;
  margin = o.margin;
  diffuse = o.diffuse;
  specular = o.specular;
  intensity = o.intensity;
  shininess = o.shininess;
  radius = o.radius;
  for (int i = 0; i < 4; i++)
    attenuation[i] = o.attenuation[i];
  projTm = o.projTm;
  invProjTm = o.invProjTm;
  projTex = o.projTex;
  shadowMapWidth = o.shadowMapWidth;
  shadowMapHeight = o.shadowMapHeight;
  shadowDepthOffset = o.shadowDepthOffset;
  shadows = o.shadows;
  omni = o.omni;
  copy_tab(vertices, o.vertices);
  copy_tab(indices, o.indices);
  return *this;
}

// Only a wrong tag leaves the light untouched; a later failure keeps the fields read so far.
// intensity and projTex are not in the record and keep their values.
bool IslLight::load(IslLight *light, IGenLoad &stream)
{
  if (stream.readInt() != ISL2_TAG)
    return false;
  light->pos = read_point3(stream);
  light->diffuse = read_point3(stream);
  light->specular = read_point3(stream);
  const float gloss = stream.readReal();
  // A stored 0.05 gives 20; zero or less would divide badly and gives 100 instead.
  light->shininess = gloss > 0 ? 1.0f / gloss : 100.0f;
  light->margin = stream.readReal();
  light->radius = stream.readReal();
  for (float &a : light->attenuation)
    a = stream.readReal();
  stream.readInt(); // reserved
  light->omni = stream.readUInt8() != 0;
  read_matrix(stream, light->projTm);
  read_matrix(stream, light->invProjTm);
  // Needs omni from above, and the map sizes below need this result.
  light->shadows = shadows_for_mode(stream.readUInt8() != 0, light->omni);
  const int width = stream.readInt(), height = stream.readInt();
  light->shadowMapWidth = shadow_map_size(width, light->shadows);
  light->shadowMapHeight = shadow_map_size(height, light->shadows);
  light->shadowDepthOffset = stream.readReal();

  const int vertexCount = stream.readInt(), triangleCount = stream.readInt();
  if (vertexCount > MAX_VERTICES || triangleCount > MAX_TRIANGLES)
    return false;
  light->vertices.clear();
  light->indices.clear();
  for (int i = 0; i < vertexCount; i++)
    light->vertices.append(read_point3(stream));
  const int indexCount = triangleCount > 0 ? 3 * triangleCount : 0;
  for (int i = 0; i < indexCount; i++)
  {
    const uint16_t index = stream.readUInt16();
    if (index >= vertexCount)
      return false; // a triangle outside the vertex array would be drawn from beyond it
    light->indices.append(index);
  }
  return true;
}
