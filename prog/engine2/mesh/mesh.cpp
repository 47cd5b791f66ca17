// The mesh's arrays, the stream form and extra channels.
#include <mesh/mvu_mesh.h>

#include "meshArrays.h"

#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>

#include <string.h>

namespace
{
constexpr int READ_CHUNK = 65536; // elements per read: storage grows only as data actually arrives

[[noreturn]] void bad_data(const char *what)
{
  set_fatal_location("lib3d/mesh", __LINE__);
  fatal_error("exception: IGenLoad::LoadException(\"%s\",cb.tell())", what);
}

// Zero is a valid count and gives an empty array; a negative one ends the load before it can reach
// a size calculation.
int read_count(IGenLoad &cb)
{
  int n = cb.readInt();
  if (n < 0)
    bad_data("bad mesh array size");
  return n;
}

// Replaces the array's contents with a count and that many elements. With n = 100000 the loop
// reads 65536 elements and then 34464, so a stream that announces more than it holds fails after
// at most one chunk of unneeded storage. elemSize and step have to be those of the Tab behind the
// array, which is why read_tab takes both from the type.
void read_array(IGenLoad &cb, DynArray &array, int elemSize, int step)
{
  int n = read_count(cb);
  array.count = 0;
  for (int done = 0; done < n;)
  {
    int chunk = n - done < READ_CHUNK ? n - done : READ_CHUNK;
    if (!resize_array(array, done + chunk, elemSize, step))
      bad_data("no memory for mesh data");
    cb.read(static_cast<char *>(array.data) + size_t(done) * elemSize, chunk * elemSize);
    done += chunk;
  }
}

template <class T, int Step> void read_tab(IGenLoad &cb, Tab<T, Step> &tab) { read_array(cb, tab, int(sizeof(T)), Step); }

// An empty array passes with any limit, and with a limit of 0 any ordinary index fails. The value
// 0xFFFFFFFF marks a corner without a normal, so it is accepted for normalFace alone.
bool triangles_within(const Tab<MeshTFace> &tris, uint32_t limit, bool unassignedAllowed = false)
{
  for (const MeshTFace &tri : tris)
    for (uint32_t t : tri.t)
      if (t >= limit && !(unassignedAllowed && t == 0xFFFFFFFFu))
        return false;
  return true;
}

bool extra_within(const MeshExtraChannel &ch)
{
  const MeshTFace *tris = static_cast<const MeshTFace *>(ch.face.data);
  for (int k = 0; k < ch.face.count; k++)
    for (uint32_t t : tris[k].t)
      if (t >= uint32_t(ch.vertexCount()))
        return false;
  return true;
}
} // namespace

int extra_vertex_size(int type)
{
  switch (type)
  {
    case 1: case 5: return 4;
    case 2: return 8;
    case 3: return 12;
    case 4: return 16;
    default: return 0;
  }
}

// Only elements beyond the old count get the fill byte. A caller that wants all of them filled
// therefore sets the count to 0 first, as buildNormalFaces does. A negative n counts as 0.
bool resize_array(DynArray &array, int n, int elemSize, int step, uint8_t fill)
{
  if (n <= array.count)
  {
    array.count = n < 0 ? 0 : n;
    return true;
  }
  int old = array.count;
  if (dyn_array_insert(&array, old, n - old, elemSize, nullptr, step) < 0)
    return false;
  memset(static_cast<char *>(array.data) + size_t(old) * elemSize, fill, size_t(n - old) * elemSize);
  return true;
}

// The count of verts is in bytes: 5 vertices of type 4 make 5 * 16 = 80. Bytes already there stay
// as they are, even when the type changes. An unknown type is refused before anything is modified.
bool MeshExtraChannel::setVertexCount(int n, int newType)
{
  int size = extra_vertex_size(newType);
  if (!size)
    return false;
  type = uint8_t(newType);
  vertexSize = uint8_t(size);
  return resize_array(verts, n * size, 1, 64);
}

Mesh::Mesh() = default;

Mesh::~Mesh() { clearAll(); }

void Mesh::clearAll()
{
  // The channels hold plain DynArrays that do not free themselves, so their storage has to go
  // before extra.clear() drops the last pointers to it.
  for (MeshExtraChannel &ch : extra)
  {
    dyn_array_free(&ch.face);
    dyn_array_free(&ch.verts);
  }
  extra.clear();
  vert.clear();
  face.clear();
  for (int ch = 0; ch < NUMMESHTCH; ch++)
  {
    tvert[ch].clear();
    tface[ch].clear();
  }
  cvert.clear();
  cface.clear();
  normalFaceLists.clear();
  normalStart.clear();
  normalFace.clear();
  faceNormal.clear();
  vertNormal.clear();
  faceFlags.clear();
}

void Mesh::load(IGenLoad &cb)
{
  // The version is checked before clearAll, so a stream of another version leaves the old contents
  // in place.
  int version = cb.readInt();
  if (version != 1 && version != 2)
  {
    set_fatal_location("lib3d/mesh", __LINE__);
    fatal_error("exception: IGenLoad::LoadException(\"wrond mesh version\",cb.tell())");
  }
  clearAll();
  read_tab(cb, vert);
  read_tab(cb, face);
  int channels = read_count(cb);
  // Channels from NUMMESHTCH on are still read, into these two throwaway arrays, because the
  // stream has no way to skip them and the colours follow directly.
  Tab<Point2> droppedVerts;
  Tab<MeshTFace> droppedFaces;
  for (int ch = 0; ch < channels; ch++)
  {
    read_tab(cb, ch < NUMMESHTCH ? tvert[ch] : droppedVerts);
    read_tab(cb, ch < NUMMESHTCH ? tface[ch] : droppedFaces);
  }
  if (version == 2)
    read_tab(cb, cvert);
  else
  {
    // Version 1 stores three floats per colour, so the colours are read one by one and the fourth
    // component keeps its default; version 2 stores whole Color4 elements.
    int n = read_count(cb);
    for (int k = 0; k < n; k++)
    {
      Color4 c;
      c.r = cb.readReal();
      c.g = cb.readReal();
      c.b = cb.readReal();
      cvert.append(c);
    }
  }
  read_tab(cb, cface);
  read_tab(cb, normalFaceLists);
  read_tab(cb, normalStart);
  read_tab(cb, normalFace);
  read_tab(cb, faceNormal);
  read_tab(cb, vertNormal);
  read_tab(cb, faceFlags);
  int extras = read_count(cb);
  for (int k = 0; k < extras; k++)
  {
    MeshExtraChannel ch;
    dyn_array_init(&ch.face, main_allocator);
    dyn_array_init(&ch.verts, main_allocator);
    ch.type = cb.readUInt8();
    ch.vertexSize = cb.readUInt8();
    ch.usage = cb.readUInt8();
    ch.usageIndex = cb.readUInt8();
    extra.append(ch); // owned by the mesh from here on, so a failing read below frees it too
    MeshExtraChannel &own = extra[extra.size() - 1];
    read_array(cb, own.face, sizeof(MeshTFace), 8);
    read_array(cb, own.verts, 1, 64);
  }
  validate();
}

// Indices from the stream are checked once here, so no operation on the mesh reads outside an array.
void Mesh::validate() const
{
  for (const MeshFace &f : face)
    for (uint32_t v : f.v)
      if (v >= uint32_t(vert.size()))
        bad_data("mesh face vertex out of range");
  for (int ch = 0; ch < NUMMESHTCH; ch++)
    if (!triangles_within(tface[ch], uint32_t(tvert[ch].size())))
      bad_data("mesh texture index out of range");
  if (!triangles_within(cface, uint32_t(cvert.size())))
    bad_data("mesh colour index out of range");
  if (!triangles_within(normalFace, uint32_t(normalStart.size()), true))
    bad_data("mesh normal index out of range");
  for (int start : normalStart)
  {
    // A list is its length followed by that many face numbers, and normalStart holds the place of
    // the length. The tests run from left to right, so the length is read only once start is known
    // to be inside. Example: lists {5, 0} with start 0 leave room for 2 - 0 - 1 = 1 face, and 5 is
    // refused.
    if (start < 0 || start >= normalFaceLists.size() || normalFaceLists[start] < 0 ||
        normalFaceLists[start] > normalFaceLists.size() - start - 1)
      bad_data("mesh normal list out of range");
    for (int k = 1; k <= normalFaceLists[start]; k++)
      if (normalFaceLists[start + k] < 0 || normalFaceLists[start + k] >= face.size())
        bad_data("mesh normal list out of range");
  }
  for (const MeshExtraChannel &ch : extra)
    if (!extra_within(ch))
      bad_data("mesh extra channel index out of range");
}

int Mesh::findExtraChannel(int usage, int usageIndex) const
{
  for (int k = 0; k < extra.size(); k++)
    if (extra[k].usage == usage && extra[k].usageIndex == usageIndex)
      return k;
  return -1;
}

// The pair of usage and usageIndex is unique within the mesh; a second request for it gives -1.
// The new channel has a zeroed entry per face and no vertices, so setVertexCount has to follow
// before its indices can be used.
int Mesh::addExtraChannel(int type, int usage, int usageIndex)
{
  if (findExtraChannel(usage, usageIndex) >= 0)
    return -1;
  MeshExtraChannel ch;
  dyn_array_init(&ch.face, main_allocator);
  dyn_array_init(&ch.verts, main_allocator);
  ch.type = uint8_t(type);
  ch.vertexSize = uint8_t(extra_vertex_size(type));
  ch.usage = uint8_t(usage);
  ch.usageIndex = uint8_t(usageIndex);
  if (!resize_array(ch.face, face.size(), sizeof(MeshTFace), 8))
    return -1;
  // On success the mesh owns the arrays and the local ch must not free them; on failure the face
  // array is still ours.
  int index = extra.append(ch);
  if (index < 0)
    dyn_array_free(&ch.face);
  return index;
}
