// Shared blocks of vertex data: GlobalVertexDataSrc is the stored form (vertex bytes, 16- or 32-bit
// indices, the channel list) as files and mesh building hold it, GlobalVertexData the device form
// (driver buffers and the block's two declarations) made from one, and GlobalVertexDataCache makes a
// source shared by several meshes into one device block. Main thread only.
#pragma once
#include <generic/mvu_DObject.h>
#include <generic/mvu_dynArray.h>
#include <shaders/mvu_vertexChannels.h>

class IGenLoad;
class LoadStallCallback;
class Vbuffer;
class Ibuffer;

// Indices are absolute vertex numbers of the whole block. The 16-bit array serves blocks of at most
// MAX_VERTICES_INDEX16 vertices; above that the 32-bit array replaces it.
class GlobalVertexDataSrc : public DObject
{
public:
  static constexpr int MAX_VERTICES_INDEX16 = 65536;

  Tab<uint8_t, 4096> vData;
  Tab<uint16_t, 1024> iData;
  Tab<uint32_t, 1024> iData32;
  int numVerts = 0;
  int numFaces = 0;
  int numElems = 0; // render elements cut from the block so far; each keeps its ordinal
  Tab<ShaderChannel> channels;
  int stride = 0;

  const char *getClassName() override { return "GlobalVertexDataSrc"; }

  // Replaces the content with the stream form (no tag or length of its own). Counts, sizes and
  // indices that the block cannot hold are fatal errors, as is a short read.
  void load(IGenLoad &stream);
  // Moves the 16-bit indices into the 32-bit array (in place of what it held) and frees them.
  void widenIndices();
};

class GlobalVertexData : public DObject
{
public:
  GlobalVertexData() = default;
  ~GlobalVertexData() noexcept(false) override;
  const char *getClassName() override { return "GlobalVertexData"; }

  // Declarations and buffers from src; readBack makes buffers a later read-only lock can read. Above
  // MAX_VERTICES_INDEX16 vertices src's 16-bit indices are widened in src. Every failure is fatal.
  void create(GlobalVertexDataSrc &src, LoadStallCallback *stall, bool readBack);
  // A new block (reference count 0) with readable copies of both buffers at their own index width.
  GlobalVertexData *makeCopy();
  // Index buffer, declaration (the instancing one when asked) and stream 0; failures are fatal, a
  // block without faces among them.
  void bind(bool instancing);

  int getVDecl() const;
  int getInstancingVDecl() const;
  int getStride() const;
  Vbuffer *getVB() const { return vb; }
  Ibuffer *getIB() const { return ib; }
  int getVDeclIndex() const { return vdecl; }
  int getInstancingVDeclIndex() const { return instVdecl; }

private:
  Vbuffer *vb = nullptr;
  Ibuffer *ib = nullptr; // null for a block without faces
  int vdecl = -1, instVdecl = -1;
};

// Pairs of (device block, source) matched by the source's address; holds no references.
class GlobalVertexDataCache
{
public:
  virtual GlobalVertexData *getOrCreate(GlobalVertexDataSrc *src);
  virtual ~GlobalVertexDataCache() = default;

private:
  struct Pair
  {
    GlobalVertexData *data;
    GlobalVertexDataSrc *src;
  };
  Tab<Pair, 8> pairs;
};
