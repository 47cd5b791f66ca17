// Shader meshes: the drawable form of one model or scene piece, two lists of render elements (the
// first drawn with the opaque geometry, the second with the transparent), each drawing a range of
// triangles of shared vertex data with one material. ShaderMeshData is the stored form (read from
// streams or converted from an editable Mesh), ShaderMesh the drawable form built from it. Also the
// entry points that bracket every renderer's shader-mesh drawing. Main thread only.
#pragma once
#include <generic/mvu_dynArray.h>
#include <shaders/mvu_shaders.h>

#include <stdint.h>

class IGenLoad;
class LoadStallCallback;
class Mesh;
class ShaderMaterial;
class ShaderElement;
class GlobalVertexDataSrc;
class GlobalVertexData;
class GlobalVertexDataCache;

// What a stream's material and vertex-data indices name; the providers own the objects.
class IShaderMeshLoadContext
{
public:
  virtual ShaderMaterial *getMaterial(int index) = 0;
  virtual GlobalVertexDataSrc *getGlobVData(int index) = 0;

protected:
  ~IShaderMeshLoadContext() = default;
};

// Turns the four words of a mesh colour into the floats mesh conversion encodes.
class IVertexColorConverter
{
public:
  virtual void convert(float out[4], const uint32_t in[4]) = 0;

protected:
  ~IVertexColorConverter() = default;
};
// Copies the four words unchanged (a mesh colour is four floats).
IVertexColorConverter &default_vertex_color_converter();

class ShaderMeshData
{
public:
  // Holds a reference to its material and to its vertex data.
  struct Elem
  {
    ShaderMaterial *mat = nullptr;
    int32_t flags = 0; // bit 0: made for the second list by mesh conversion
    GlobalVertexDataSrc *vertexData = nullptr;
    int32_t vertexDataIndex = -1;
    int32_t vdOrderIndex = 0;
    int32_t startVertex = -1, numVertex = 0, startIndex = -1, numFace = 0;
  };

  Tab<Elem> elems, transElems;

  ShaderMeshData();
  ~ShaderMeshData() noexcept(false);
  ShaderMeshData(const ShaderMeshData &) = delete;
  ShaderMeshData &operator=(const ShaderMeshData &) = delete;

  // Replaces both lists with the stream form. A count that the stream does not hold, a vertex data
  // index the context resolves to nothing, and a vertex or index range outside its vertex data are
  // fatal ("invalid shader mesh: ...").
  void load(IGenLoad &stream, IShaderMeshLoadContext &ctx);
  bool replaceTexture(TextureId oldId, TextureId newId);

  // Appends elements converted from the mesh (face material ids index materials); the mesh's faces
  // are sorted by material and it gains tangent channels when a material asks for them.
  void buildFromMesh(Mesh &mesh, ShaderMaterial **materials, int materialCount, IVertexColorConverter *converter,
    bool noSizeLimit, bool separateVertexData);

  // Releases every element of the list and empties it.
  static void clearList(Tab<Elem> &list);
};

class ShaderMesh
{
public:
  // Holds a reference to each of its three objects.
  struct RElem
  {
    ShaderElement *e;
    ShaderMaterial *mat;
    GlobalVertexData *vertexData;
    int32_t vdOrderIndex;
    int32_t startVertex, numVertex, startIndex, numFace;
  };

  Tab<RElem> elems, transElems;
  int32_t numFaces = 0;
  int32_t maxPasses = 1;

  ShaderMesh();
  ~ShaderMesh() noexcept(false);
  ShaderMesh(const ShaderMesh &) = delete;
  ShaderMesh &operator=(const ShaderMesh &) = delete;

  void build(ShaderMeshData &data, const char *name, LoadStallCallback *stall);
  // A first-list element whose shader's vertex size differs from its block's stride is fatal.
  void mergeSameFormatElements(
    ShaderMeshData &data, const char *name, GlobalVertexDataCache *cache, LoadStallCallback *stall);
  void render() { renderElems(elems); }
  void renderTrans() { renderElems(transElems); }
  bool replaceTexture(TextureId oldId, TextureId newId);
  // Elements that use tex get materials of their own; a material shared by several elements (also
  // over calls with the same arrays) gets one copy.
  static void makeMaterialsUnique(Tab<RElem> &list, TextureId tex, Tab<ShaderMaterial *> &sources,
    Tab<ShaderMaterial *> &copies);
  // The stride of the element's shader vertex and where the channel of that source usage lies in it.
  static bool findChannel(const RElem &elem, int usage, int usageIndex, int &stride, int &offset, int &type);
  int calcMaxPasses();

private:
  void renderElems(Tab<RElem> &list);
  static void clearList(Tab<RElem> &list);
};

// Frees the mesh's memory too when bit 0 of flags is set.
void delete_shader_mesh(ShaderMesh *mesh, int flags);

void shadermesh_reset_state();
void shadermesh_set_pass(int pass, int stage);
void shadermesh_flush_cache();
void shadermesh_end_render();
