// Dynamic shader geometry: triangles built on the CPU every frame (particles, trails, tracks, GUI)
// collected in a pair of dynamic vertex and index buffers and drawn in batches with one shader
// element at a time; the material and element of a shader class for such an owner; and a record
// that draws one piece of prepared static geometry with an element. Main thread only.
#pragma once
#include <shaders/mvu_vertexChannels.h>
#include <stdint.h>

class Vbuffer;
class Ibuffer;
class ShaderElement;
class ShaderMaterial;

class DynamicShadersBuffer
{
public:
  DynamicShadersBuffer() = default;
  DynamicShadersBuffer(const ShaderChannel *channels, int channelCount, int maxVerts, int maxFaces);
  DynamicShadersBuffer(const DynamicShadersBuffer &) = delete;
  DynamicShadersBuffer &operator=(const DynamicShadersBuffer &) = delete;
  ~DynamicShadersBuffer() noexcept(false);

  // Releases what the buffer held, then makes the declaration and both buffers; a driver refusal is fatal.
  void init(const ShaderChannel *channels, int channelCount, int maxVerts, int maxFaces);
  // Draws what is pending first when the element changes; holds one reference to the element.
  void setCurrentShader(ShaderElement *elem);
  // Appends vertices in the buffer's layout and triangles indexed from 0 for this call; a batch that
  // does not fit in the remaining space draws the pending one first, one larger than the buffer is fatal.
  void addFaces(const void *vertices, int vertexCount, const int *indices, int faceCount);
  // The same, but the caller writes into the locked buffers (a null pointer for a buffer that does
  // not fit), adding *baseVertex to its indices. Inline while the buffers are locked and have room,
  // which is the common case for callers that add many small batches.
  void reserveFaces(void **vertices, int vertexCount, uint16_t **indices, int faceCount, int *baseVertex)
  {
    if (!vb.ptr || !ib.ptr || vertexCount > maxVerts - batchVerts || faceCount > maxFaces - batchFaces ||
        vertexCount > vb.capacity - vb.used || faceCount * 3 > ib.capacity - ib.used)
      return reserveLocking(vertices, vertexCount, indices, faceCount, baseVertex);
    *baseVertex = batchVerts;
    *vertices = static_cast<uint8_t *>(vb.ptr) + size_t(vb.used) * size_t(vb.stride);
    *indices = ib.ptr + ib.used;
    vb.used += vertexCount;
    ib.used += faceCount * 3;
    batchVerts += vertexCount;
    batchFaces += faceCount;
  }
  void flush();
  // Releases both buffers and the current element.
  void close();

  int getMaxVerts() const { return maxVerts; }
  int getMaxFaces() const { return maxFaces; }
  int getBatchVerts() const { return batchVerts; }
  int getBatchFaces() const { return batchFaces; }
  ShaderElement *getCurrentShader() const { return elem; }

private:
  struct VertexLock
  {
    Vbuffer *buf = nullptr;
    int used = 0, capacity = 0, stride = 0, vdecl = -1;
    void *ptr = nullptr;
  };
  struct IndexLock
  {
    Ibuffer *buf = nullptr;
    int used = 0, capacity = 0;
    uint16_t *ptr = nullptr;
  };

  int maxVerts = 0, maxFaces = 0;
  VertexLock vb;
  IndexLock ib;
  ShaderElement *elem = nullptr;
  int batchVerts = 0, batchFaces = 0;

  // Steps shared by adding and reserving: the size checks and the flush of a batch that would overflow.
  void makeRoom(int vertexCount, int faceCount);
  void reserveLocking(void **vertices, int vertexCount, uint16_t **indices, int faceCount, int *baseVertex);
  void startBatch();
  void *lockVertices(int vertexCount);
  uint16_t *lockIndices(int indexCount);
};

// Closes and frees a buffer made with new.
void delete_dynamic_shaders_buffer(DynamicShadersBuffer *buffer);

class DynamicShaderHelper
{
public:
  DynamicShaderHelper() = default;
  DynamicShaderHelper(const DynamicShaderHelper &) = delete;
  DynamicShaderHelper &operator=(const DynamicShaderHelper &) = delete;
  ~DynamicShaderHelper() noexcept(false) { close(); }

  // A material naming only the class, checked against the owner's channels, and its element.
  void init(const char *className, const ShaderChannel *channels, int channelCount, const char *ownerName);
  void close();

  ShaderMaterial *material = nullptr;
  ShaderElement *element = nullptr;
};

// One prepared piece of static geometry; it owns nothing.
struct ShaderDrawRecord
{
  ShaderElement *element = nullptr;
  Ibuffer *indices = nullptr; // may be null
  Vbuffer *vertices = nullptr;
  int vdecl = -1;
  int stride = 0;
  int firstVertex = 0, vertexCount = 0;
  int startIndex = 0, faceCount = 0;

  // Without an index buffer the faces are drawn from the vertices in order.
  void draw(bool indexed) const;
};
