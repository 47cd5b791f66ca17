// Converting an editable Mesh into the stored form of a shader mesh: faces cut into runs of one
// material, vertices built with exactly the channels each material's shader reads, shared between
// face corners only where every channel agrees, and appended to GlobalVertexDataSrc blocks.
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>

#include <debug/mvu_fatal.h>
#include <mesh/mvu_mesh.h>

#include <cmath>
#include <limits.h>
#include <string.h>
#include <vector>

namespace
{
// The source usage and indices under which shaders ask for tangents and binormals;
// calcTangentSpace gets the same numbers, so ChannelReader finds the results as extra channels.
constexpr int TANGENT_USAGE = 5, TANGENT_INDEX = 50, BINORMAL_INDEX = 51;
// A corner yields at most one vertex, so 65534 corners keep a run within 16-bit indices. The
// second limit is three times that, which allows a block 65534 faces.
constexpr int MAX_RUN_CORNERS = 65534, MAX_BLOCK_CORNERS = 196602;

// u and ui choose the mesh data to read, mod the scaling and t the stored format, while vbu and
// vbui go into the vertex layout.
struct SourceChannel
{
  int32_t u, ui, t, vbu, vbui, mod;
  bool operator==(const SourceChannel &) const = default;
};

// The two lists run in parallel: sources[i] tells how to fill channels[i]. Only a request equal in
// all six fields is dropped, and the order of first requests becomes the vertex layout.
class ChannelCollector final : public IShaderChannelsCB
{
public:
  std::vector<SourceChannel> sources;
  std::vector<ShaderChannel> channels;

  void enumChannel(int u, int ui, int t, int vbu, int vbui, int mod) override
  {
    const SourceChannel s = {u, ui, t, vbu, vbui, mod};
    for (const SourceChannel &have : sources)
      if (have == s)
        return;
    sources.push_back(s);
    channels.push_back({t, vbu, vbui});
  }
};

struct Value
{
  float v[4];
};

// Mode 1 maps 0..1 to -1..1 (0.75 becomes 0.5) and mode 2 does the reverse. Modes 3 to 7 multiply
// by 1024 up to 16384, and other modes leave the value alone. All four components are changed,
// including a w that was filled in by default.
void apply_mode(Value &x, int mode)
{
  static const float SCALES[] = {1024, 2048, 4096, 8192, 16384};
  for (float &c : x.v)
    if (mode == 1)
      c = c * 2 - 1;
    else if (mode == 2)
      c = (c + 1) / 2;
    else if (mode >= 3 && mode <= 7)
      c *= SCALES[mode - 3];
}

uint8_t to_byte(float v) { return v <= 0 ? 0 : v >= 1 ? 255 : uint8_t(std::nearbyint(v * 255)); }

// Clamped to the int16 range: an out-of-range value has no integer form to wrap to.
int16_t to_int16(float v)
{
  // The negated test also catches NaN, which would pass a plain "v <= -32768" and reach the cast.
  if (!(v > -32768.f))
    return v != v ? 0 : -32768;
  if (v >= 32767.f)
    return 32767;
  return int16_t(std::nearbyint(v));
}

// The bytes appended for a type must match its size in get_channels_stride, because vertices are
// packed back to back with no padding.
void encode(std::vector<uint8_t> &out, const Value &x, const SourceChannel &c)
{
  const float *v = x.v;
  auto put = [&](const void *p, size_t n) { out.insert(out.end(), static_cast<const uint8_t *>(p), static_cast<const uint8_t *>(p) + n); };
  switch (c.t)
  {
    case CHANNEL_FLOAT1: put(v, 4); break;
    case CHANNEL_FLOAT2: put(v, 8); break;
    case CHANNEL_FLOAT3: put(v, 12); break;
    case CHANNEL_FLOAT4: put(v, 16); break;
    case CHANNEL_D3DCOLOR:
    {
      // Blue comes first in memory: opaque red (1, 0, 0, 1) is written as 0, 0, 255, 255.
      // CHANNEL_UBYTE4 keeps the order x, y, z, w.
      const uint8_t b[4] = {to_byte(v[2]), to_byte(v[1]), to_byte(v[0]), to_byte(v[3])};
      put(b, 4);
      break;
    }
    case CHANNEL_UBYTE4:
    {
      const uint8_t b[4] = {to_byte(v[0]), to_byte(v[1]), to_byte(v[2]), to_byte(v[3])};
      put(b, 4);
      break;
    }
    case CHANNEL_SHORT2:
    case CHANNEL_SHORT4:
    {
      const int16_t s[4] = {to_int16(v[0]), to_int16(v[1]), to_int16(v[2]), to_int16(v[3])};
      put(s, c.t == CHANNEL_SHORT2 ? 4 : 8);
      break;
    }
    default:
      MVU_FATAL("unknown shader channel type #%d (u=%d vbu=%d vbui=%d)", c.t, c.u, c.vbu, c.vbui);
  }
}

// Where each channel's values come from: its index at a face corner, and the value of an index.
class ChannelReader
{
public:
  // An extra channel with the same usage and index takes precedence over the mesh's built-in data.
  // The reader keeps references to its arguments, so the channel list must outlive it.
  ChannelReader(const Mesh &mesh, const SourceChannel &c, IVertexColorConverter &converter)
    : m(mesh), ch(c), conv(converter), extra(mesh.findExtraChannel(c.u, c.ui))
  {
  }

  // The result identifies the corner's value, and fill() compares these indices to decide which
  // corners can share a vertex. -1 stands for absent data, for which valueOf gives (0, 0, 0, 1).
  // Missing colours or texture coordinates are accepted this way, but missing normals are fatal.
  int indexAt(int face, int corner, int meshVertex) const
  {
    if (extra >= 0)
    {
      const MeshExtraChannel &e = m.extra[extra];
      return e.face.count ? int(static_cast<const MeshTFace *>(e.face.data)[face].t[corner]) : -1;
    }
    switch (ch.u)
    {
      case 0:
        if (ch.ui != 0)
          MVU_FATAL("unknown pos channel %d", ch.ui);
        return meshVertex;
      case 1:
        if (ch.ui != 0)
          MVU_FATAL("unknown norm channel %d", ch.ui);
        if (m.normalFace.size() == 0)
          MVU_FATAL("no normals in mesh");
        return int(m.normalFace[face].t[corner]);
      case 2:
        if (ch.ui != 0)
          MVU_FATAL("unknown vcol channel %d", ch.ui);
        return m.cface.size() ? int(m.cface[face].t[corner]) : -1;
      case 3:
        if (ch.ui < 0 || ch.ui >= Mesh::NUMMESHTCH)
          MVU_FATAL("unknown tc channel %d", ch.ui);
        return m.tface[ch.ui].size() ? int(m.tface[ch.ui][face].t[corner]) : -1;
      default: MVU_FATAL("unknown shader channel #%d", ch.u);
    }
    return -1;
  }

  Value valueOf(int i) const
  {
    if (i < 0)
      return {{0, 0, 0, 1}};
    if (extra >= 0)
      return extraValue(m.extra[extra], i);
    switch (ch.u)
    {
      case 0: return {{m.vert[i].x, m.vert[i].y, m.vert[i].z, 1}};
      case 1: return {{m.vertNormal[i].x, m.vertNormal[i].y, m.vertNormal[i].z, 0}};
      case 2:
      {
        uint32_t words[4];
        memcpy(words, &m.cvert[i], 16);
        Value x;
        conv.convert(x.v, words);
        return x;
      }
      default: return {{m.tvert[ch.ui][i].x, m.tvert[ch.ui][i].y, 0, 1}};
    }
  }

private:
  const Mesh &m;
  const SourceChannel &ch;
  IVertexColorConverter &conv;
  int extra;

  // Type 5 is four bytes in blue, green, red, alpha order, spread to 0..1. Otherwise the type is
  // the number of floats, so type 3 fills x, y and z and leaves w at 1.
  static Value extraValue(const MeshExtraChannel &e, int i)
  {
    const uint8_t *p = static_cast<const uint8_t *>(e.verts.data) + size_t(i) * e.vertexSize;
    Value x = {{0, 0, 0, 1}};
    if (e.type == 5)
    {
      for (int k = 0; k < 4; k++)
        x.v[k] = float(p[k == 3 ? 3 : 2 - k]) / 255.f;
      return x;
    }
    memcpy(x.v, p, size_t(e.type) * 4);
    return x;
  }
};

// Turns one run of faces at a time into an element, adding its vertices and indices to a block
// that other runs may share. Corner numbers are taken from the face order at construction, so the
// faces must not be reordered while the converter lives.
class MeshConverter
{
public:
  MeshConverter(ShaderMeshData &out, Mesh &mesh, IVertexColorConverter &conv, bool noSizeLimit, bool separate)
    : data(out), m(mesh), converter(conv), noLimit(noSizeLimit), separateVertexData(separate)
  {
    m.buildVertexCornerMap(corners);
    used.assign(size_t(m.vert.size()), 0);
  }
  // Only the converter's own references go; blocks in use live on through their elements.
  ~MeshConverter() noexcept(false)
  {
    for (Block &b : blocks)
      b.src->delRef();
  }

  void convertRun(ShaderMaterial &mat, int start, int n)
  {
    ChannelCollector c;
    int flags = 0;
    // A material that gives no channels produces no element, and its faces are left out.
    if (!mat.enumChannels(c, flags))
      return;
    ShaderMeshData::Elem e;
    // Bit 0 of the material's flags sends the element to the transparent list and is repeated in
    // the element's own flags.
    Tab<ShaderMeshData::Elem> &list = (flags & 1) ? data.transElems : data.elems;
    if (flags & 1)
      e.flags |= 1;
    GlobalVertexDataSrc &vd = chooseBlock(c, n);
    e.vdOrderIndex = vd.numElems++;
    fill(e, vd, c.sources, start, n);
    // Held once the element is filled: a fatal error thrown for a channel the mesh lacks (where a
    // caller catches it) leaves no reference behind.
    e.mat = &mat;
    mat.addRef();
    e.vertexData = &vd;
    vd.addRef();
    list.append(e);
  }

private:
  struct Block
  {
    GlobalVertexDataSrc *src; // held while the conversion runs
  };
  ShaderMeshData &data;
  Mesh &m;
  IVertexColorConverter &converter;
  bool noLimit, separateVertexData;
  MeshVertexCornerMap corners;
  std::vector<uint8_t> used;
  std::vector<Block> blocks;

  bool hasRoom(const GlobalVertexDataSrc &b, int n) const
  {
    const int64_t limit = noLimit ? INT_MAX : MAX_RUN_CORNERS, faceLimit = noLimit ? INT_MAX : MAX_BLOCK_CORNERS;
    // Counts the worst case, three new vertices per face, in 64 bits so the sum can't overflow.
    // With 60000 vertices in the block, 1844 more faces reach 65532 and fit, while 1845 reach
    // 65535 and don't.
    return int64_t(b.numVerts) + int64_t(n) * 3 <= limit && (int64_t(b.numFaces) + n) * 3 <= faceLimit;
  }

  // A block is reused only if its channels match in content and order and the whole run fits,
  // since a run is never split across blocks.
  GlobalVertexDataSrc &chooseBlock(const ChannelCollector &c, int n)
  {
    if (!separateVertexData)
      for (Block &b : blocks)
        if (b.src->channels.size() == int(c.channels.size()) &&
            memcmp(b.src->channels.begin(), c.channels.data(), c.channels.size() * sizeof(ShaderChannel)) == 0 &&
            hasRoom(*b.src, n))
          return *b.src;
    GlobalVertexDataSrc *src = new GlobalVertexDataSrc;
    src->addRef();
    src->channels.insert(0, c.channels.data(), int(c.channels.size()));
    src->stride = get_channels_stride(c.channels.data(), int(c.channels.size()));
    blocks.push_back({src});
    return *src;
  }

  int cornersOf(int v) const
  {
    const int end = v + 1 < int(corners.starts.size()) ? corners.starts[size_t(v) + 1] : int(corners.corners.size());
    return end - corners.starts[size_t(v)];
  }

  // Appends count index slots at the width the element needs; answers the start index.
  int appendIndexSlots(GlobalVertexDataSrc &b, int count, bool wide)
  {
    // A block keeps to one index width. Once it has 32-bit indices, later elements use them too,
    // even if they would fit in 16 bits.
    if (!wide && b.iData32.size() == 0)
    {
      const int at = b.iData.size();
      b.iData.insert(at, nullptr, count);
      return at;
    }
    if (b.iData.size())
      b.widenIndices();
    const int at = b.iData32.size();
    b.iData32.insert(at, nullptr, count);
    return at;
  }

  // Works in two passes: the first gives each distinct corner key an output vertex and writes the
  // indices, the second encodes the vertices. The marks in used are set here and cleared in the
  // vertex loop, so they are all zero again for the next run.
  void fill(ShaderMeshData::Elem &e, GlobalVertexDataSrc &b, const std::vector<SourceChannel> &src, int start, int n)
  {
    int64_t flaggedCorners = 0;
    for (int f = start; f < start + n; f++)
      for (uint32_t v : m.face[f].v)
        if (!used[v])
        {
          used[v] = 1;
          flaggedCorners += cornersOf(int(v));
        }
    e.startVertex = b.numVerts;
    e.numFace = n;
    b.numFaces += n;
    // An upper bound on the new vertices, needed because the index width is chosen before they are
    // counted. The marked vertices' corners include those in other runs, hence the cap at three
    // per face. With 65530 vertices in the block, a bound of 4 stays at 16 bits and 5 goes to 32.
    const int64_t mCount = std::min<int64_t>(int64_t(n) * 3, flaggedCorners);
    const bool wide = b.numVerts + mCount >= 65535;
    e.startIndex = appendIndexSlots(b, n * 3, wide);
    const bool write32 = b.iData32.size() > 0;

    std::vector<ChannelReader> readers;
    readers.reserve(src.size());
    for (const SourceChannel &c : src)
      readers.emplace_back(m, c, converter);
    const size_t k = src.size();
    std::vector<int> keys;     // k values per output vertex of the element
    std::vector<int> vertKeys; // output vertices of the current mesh vertex
    std::vector<int> key(k);
    int outCount = 0;
    for (int v = 0; v < m.vert.size(); v++)
    {
      if (!used[size_t(v)])
        continue;
      used[size_t(v)] = 0;
      vertKeys.clear();
      const int first = corners.starts[size_t(v)], end = first + cornersOf(v);
      for (int ci = first; ci < end; ci++)
      {
        // Corners are numbered through all faces, so corner 17 is slot 2 of face 5.
        const int corner = corners.corners[size_t(ci)], face = corner / 3, slot = corner % 3;
        if (face < start || face >= start + n)
          continue;
        for (size_t c = 0; c < k; c++)
          key[c] = readers[c].indexAt(face, slot, v);
        int out = -1;
        // Only output vertices of the same mesh vertex are compared, so the search stays short,
        // and two mesh vertices at one position are never joined. With no channels, the first one
        // always matches.
        for (int o : vertKeys)
          if (k == 0 || memcmp(&keys[size_t(o) * k], key.data(), k * sizeof(int)) == 0)
          {
            out = o;
            break;
          }
        if (out < 0)
        {
          out = outCount++;
          keys.insert(keys.end(), key.begin(), key.end());
          vertKeys.push_back(out);
        }
        // Indices go to the corner's own place, which keeps face order and winding although the
        // loop runs by vertex. For a run starting at face 10, slot 1 of face 12 is 7 past
        // startIndex.
        const int pos = e.startIndex + (face - start) * 3 + slot;
        // Indices count from the start of the block, not of the element.
        const uint32_t index = uint32_t(out + e.startVertex);
        if (write32)
          b.iData32[pos] = index;
        else
          b.iData[pos] = uint16_t(index);
      }
    }
    e.numVertex = outCount;
    b.numVerts += outCount;

    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(outCount) * size_t(b.stride));
    for (int o = 0; o < outCount; o++)
      for (size_t c = 0; c < k; c++)
      {
        Value x = readers[c].valueOf(keys[size_t(o) * k + c]);
        // Scaling must come before encoding, which clamps: a normal component of -0.5 becomes 0.25
        // under mode 2, but would be stored as 0 in a byte channel without it.
        apply_mode(x, src[c].mod);
        encode(bytes, x, src[c]);
      }
    b.vData.insert(b.vData.size(), bytes.data(), int(bytes.size()));
  }
};

bool asks_for_tangents(ShaderMaterial **materials, int count)
{
  for (int i = 0; i < count; i++)
  {
    ChannelCollector c;
    int flags = 0;
    if (materials[i] && materials[i]->enumChannels(c, flags))
      for (const SourceChannel &s : c.sources)
        if (s.u == TANGENT_USAGE && (s.ui == TANGENT_INDEX || s.ui == BINORMAL_INDEX))
          return true;
  }
  return false;
}
} // namespace

// The mesh itself is changed: tangent channels may be added, material numbers are clamped and
// faces may be sorted. Without materials nothing is built.
void ShaderMeshData::buildFromMesh(Mesh &mesh, ShaderMaterial **materials, int materialCount,
  IVertexColorConverter *converter, bool noSizeLimit, bool separateVertexData)
{
  if (materialCount <= 0)
    return;
  if ((mesh.findExtraChannel(TANGENT_USAGE, TANGENT_INDEX) < 0 || mesh.findExtraChannel(TANGENT_USAGE, BINORMAL_INDEX) < 0) &&
      asks_for_tangents(materials, materialCount))
    mesh.calcTangentSpace(TANGENT_USAGE, TANGENT_INDEX, BINORMAL_INDEX);
  bool sorted = true;
  for (int f = 0; f < mesh.face.size(); f++)
  {
    // Numbers past the end use the last material: with three materials, 7 becomes 2. This is done
    // before the order check, as clamping can change which faces are out of order.
    if (mesh.face[f].mat >= materialCount)
      mesh.face[f].mat = uint16_t(materialCount - 1);
    if (f > 0 && mesh.face[f].mat < mesh.face[f - 1].mat)
      sorted = false;
  }
  // Sorting gives each material one contiguous stretch of faces, and must precede the converter,
  // which maps corners by face number.
  if (!sorted)
    mesh.sortFacesByMaterial();

  MeshConverter conv(*this, mesh, converter ? *converter : default_vertex_color_converter(), noSizeLimit,
    separateVertexData);
  for (int start = 0; start < mesh.face.size();)
  {
    const int mat = mesh.face[start].mat;
    int end = start + 1;
    // Unless the size limit is off, a run stops at 21844 faces (65532 corners), so 30000 faces of
    // one material become runs of 21844 and 8156.
    while (end < mesh.face.size() && mesh.face[end].mat == mat && (noSizeLimit || (end + 1 - start) * 3 < MAX_RUN_CORNERS))
      end++;
    // Faces whose material is null are skipped.
    if (materials[mat])
      conv.convertRun(*materials[mat], start, end - start);
    start = end;
  }
}
