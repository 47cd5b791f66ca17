// The stream form of GlobalVertexDataSrc. Every count and size comes from the file: each is checked
// before it is used, arrays are read in pieces so that a false count runs into the stream's end
// before it costs the memory, and indices must name vertices the vertex bytes hold.
#include <shaders/mvu_globalVertexData.h>

#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>

#include <bit>
#include <limits.h>

static_assert(std::endian::native == std::endian::little, "arrays are read as stored");

#define BAD_VERTEX_DATA(format, ...) MVU_FATAL("invalid vertex data: " format, __VA_ARGS__)

namespace
{
// Frees what read_in_pieces grew when the read ends in a fatal error.
struct PieceBuffer
{
  IAllocator *allocator;
  uint8_t *bytes = nullptr;
  ~PieceBuffer() { allocator->free(bytes); }
};

// The array's storage becomes count elements read from the stream.
template <class T, int Step>
void read_array(IGenLoad &stream, Tab<T, Step> &array, int count, const char *what)
{
  if (count < 0 || count > INT_MAX / int(sizeof(T)))
    BAD_VERTEX_DATA("%s count %d", what, count);
  PieceBuffer piece{array.allocator};
  if (!read_in_pieces(stream, count * int(sizeof(T)), array.allocator, piece.bytes))
    MVU_FATAL("not enough memory for %d bytes of vertex data", count * int(sizeof(T)));
  dyn_array_free(&array);
  array.data = piece.bytes;
  array.count = count;
  array.capacity = piece.bytes ? int(array.allocator->getSize(piece.bytes) / sizeof(T)) : 0;
  piece.bytes = nullptr;
}

template <class T, int Step>
void check_indices(const Tab<T, Step> &indices, int numVerts)
{
  for (T i : indices)
    if (i >= uint32_t(numVerts))
      BAD_VERTEX_DATA("index %u beyond %d vertices", unsigned(i), numVerts);
}

// The vertex bytes hold every vertex, and each vertex its channels.
void check_sizes(const GlobalVertexDataSrc &src)
{
  if (src.numVerts < 0 || src.numFaces < 0 || src.stride < 0 || src.numElems < 0)
    BAD_VERTEX_DATA("counts %d vertices, %d faces, %d elements, stride %d", src.numVerts, src.numFaces,
      src.numElems, src.stride);
  if (int64_t(src.numVerts) * src.stride > src.vData.size())
    BAD_VERTEX_DATA("%d vertices of %d bytes in %d vertex bytes", src.numVerts, src.stride, src.vData.size());
  const int channelBytes = get_channels_stride(src.channels.begin(), src.channels.size());
  if (channelBytes > src.stride)
    BAD_VERTEX_DATA("channels of %d bytes in a stride of %d", channelBytes, src.stride);
}
} // namespace

void GlobalVertexDataSrc::load(IGenLoad &stream)
{
  read_array(stream, vData, stream.readInt(), "vertex byte");
  read_array(stream, iData, stream.readInt(), "16-bit index");
  numVerts = stream.readInt();
  numFaces = stream.readInt();
  stride = stream.readInt();
  numElems = stream.readInt();
  read_array(stream, channels, stream.readInt(), "channel");
  if (iData.size() == 0 && numVerts > MAX_VERTICES_INDEX16)
    read_array(stream, iData32, stream.readInt(), "32-bit index");
  else
    dyn_array_free(&iData32);
  check_sizes(*this);
  check_indices(iData, numVerts);
  check_indices(iData32, numVerts);
}

void GlobalVertexDataSrc::widenIndices()
{
  dyn_array_free(&iData32);
  if (iData.size() == 0)
    return;
  if (iData32.insert(0, nullptr, iData.size()) < 0)
    MVU_FATAL("not enough memory for %d 32-bit indices", iData.size());
  for (int i = 0; i < iData.size(); i++)
    iData32[i] = iData[i];
  dyn_array_free(&iData);
}
