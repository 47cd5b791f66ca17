// The binary level dump "DBLD": the section loop that reads a level's own textures, texture packs and
// include files, hands scenes, occluders and the portal mesh to the modules that read them, and every
// other section to the level's client; BinaryDump remembers what one loaded dump owns until unload.
// Nothing here draws; the scene, occluder and portal readers are installed by their own modules.
#pragma once
#include <3d/mvu_texMgr.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

#include <stdint.h>
#include <vector>

class IGenLoad;
class LoadStallCallback;
class RenderScene;
class TexPackFactoryOwner;
class Mesh;

// Section tags: four bytes in file order read as one little-endian value.
constexpr uint32_t make_dump_tag(char a, char b, char c, char d)
{
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
inline constexpr uint32_t DUMP_MAGIC = make_dump_tag('D', 'B', 'L', 'D');
inline constexpr uint32_t DUMP_VERSION = make_dump_tag('1', '1', '1', '3');
inline constexpr uint32_t DUMP_TAG_END = make_dump_tag('\0', 'E', 'N', 'D');
inline constexpr uint32_t DUMP_TAG_TEX = make_dump_tag('\0', 'T', 'E', 'X');
inline constexpr uint32_t DUMP_TAG_TEX_LIST = make_dump_tag('T', 'E', 'X', '.');
inline constexpr uint32_t DUMP_TAG_TEX_PACK = make_dump_tag('T', 'E', 'X', 'P');
inline constexpr uint32_t DUMP_TAG_SHARED_TEX = make_dump_tag('s', 'T', 'X', 'P');
inline constexpr uint32_t DUMP_TAG_INCLUDE = make_dump_tag('\0', 'I', 'N', 'C');
inline constexpr uint32_t DUMP_TAG_ENVI = make_dump_tag('E', 'N', 'V', 'I');
inline constexpr uint32_t DUMP_TAG_SCN = make_dump_tag('\0', 'S', 'C', 'N');
inline constexpr uint32_t DUMP_TAG_SCNH = make_dump_tag('S', 'C', 'N', 'H');
inline constexpr uint32_t DUMP_TAG_SCNP = make_dump_tag('S', 'C', 'N', 'P');
inline constexpr uint32_t DUMP_TAG_OCCL = make_dump_tag('O', 'C', 'C', 'L');
inline constexpr uint32_t DUMP_TAG_PORT = make_dump_tag('P', 'O', 'R', 'T');
inline constexpr uint32_t DUMP_PACK_MAGIC = 0x10101010;

// The owner of a loaded level: takes its scenes and the sections the loader does not read itself.
class IBinDumpLoadClient
{
public:
  // True reads SCNH scene sections and skips \0SCN ones; false the reverse.
  virtual bool useScnhScenes() = 0;
  virtual int getSceneLoadOption() = 0;
  virtual void dumpLoaded(BBox3 &box) = 0;
  // False skips the section; a refused \0TEX still takes its slot (-1) in the texture id list.
  virtual bool acceptSection(int dumpId, uint32_t tag) = 0;
  virtual void setTextureList(int dumpId, Tab<TextureId> &ids) = 0;
  virtual void addEnviScene(int dumpId, RenderScene *scene) = 0;
  virtual void addScene(int dumpId, RenderScene *scene) = 0;
  // The stream stands after the tag; false fails the whole load.
  virtual bool loadSection(int dumpId, uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids) = 0;
  // Non-null: joined to texture pack names as "%s/%s".
  virtual const char *getTextureFolder() = 0;
  // Drops every scene and section result of the dump; the loader calls it when that dump's load fails.
  virtual void unloadDump(int dumpId) = 0;
  virtual float getDumpDistance(int dumpId) = 0;
  virtual bool isNoZClip(const char *name) = 0;
  virtual void unloadAll() = 0;

protected:
  ~IBinDumpLoadClient() = default;
};

// The reader of one kind of client section (the ray tracers, the light sets, ...).
class IBinDumpSectionHandler
{
public:
  // The stream stands after the tag; false fails the dump's load.
  virtual bool loadSection(int dumpId, uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids) = 0;
  // Forgets everything read for that dump.
  virtual void unloadDump(int dumpId) = 0;
  virtual void unloadAll() = 0;

protected:
  ~IBinDumpSectionHandler() = default;
};

// Client sections by tag: one handler per tag, one handler may serve several tags.
class BinDumpSectionHandlers
{
public:
  // False (nothing changed) when the tag has a handler already or the handler is null.
  bool add(uint32_t tag, IBinDumpSectionHandler *handler);
  // Every tag of the handler.
  void remove(IBinDumpSectionHandler *handler);
  IBinDumpSectionHandler *find(uint32_t tag) const;
  // The tag's handler's answer; a tag without handler is skipped (true).
  bool loadSection(int dumpId, uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids);
  // Each handler once, in the order of their first tag.
  void unloadDump(int dumpId);
  void unloadAll();

private:
  struct Entry
  {
    uint32_t tag;
    IBinDumpSectionHandler *handler;
  };
  std::vector<Entry> entries;
  std::vector<IBinDumpSectionHandler *> distinctHandlers() const;
};

// A client with the game's answers that passes the sections it does not know to its handlers;
// a derived client takes the scenes and extends unloadDump / unloadAll.
class BinDumpLoadClientBase : public IBinDumpLoadClient
{
public:
  bool useScnhScenes() override { return false; }
  int getSceneLoadOption() override { return 1; }
  void dumpLoaded(BBox3 &) override {}
  bool acceptSection(int, uint32_t) override { return true; }
  void setTextureList(int, Tab<TextureId> &) override {}
  bool loadSection(int dumpId, uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids) override
  {
    return handlers.loadSection(dumpId, tag, stream, ids);
  }
  const char *getTextureFolder() override { return nullptr; }
  void unloadDump(int dumpId) override { handlers.unloadDump(dumpId); }
  float getDumpDistance(int) override { return 0.f; }
  bool isNoZClip(const char *) override { return false; }
  void unloadAll() override { handlers.unloadAll(); }

  BinDumpSectionHandlers handlers;

protected:
  ~BinDumpLoadClientBase() = default;
};

// The scene dump loader's side of the scene sections (ENVI, \0SCN, SCNH, SCNP).
class IDumpSceneReader
{
public:
  // A new scene read from the section (the stream stands after the tag; the section's own version
  // field comes first); null fails the load. sceneFlag false: an ENVI scene (no visibility ranges).
  virtual RenderScene *createScene(IGenLoad &stream, Tab<TextureId> &ids, bool sceneFlag, int option, LoadStallCallback *cb,
    bool enviFlag) = 0;
  // ENVI scenes keep no shadow data.
  virtual void releaseShadows(RenderScene *scene) = 0;
  // A SCNP section for the scene read last.
  virtual void loadPortalPlacement(RenderScene *scene, IGenLoad &stream) = 0;
  virtual void deleteScene(RenderScene *scene) = 0;

protected:
  ~IDumpSceneReader() = default;
};
// Null: scene sections are skipped.
void set_dump_scene_reader(IDumpSceneReader *reader);
IDumpSceneReader *get_dump_scene_reader();

// One occluder of an OCCL section; sphere: centre x, y, z, radius, squared radius, as stored.
struct DumpOccluder
{
  std::vector<Point3> vertices;
  std::vector<uint16_t> indices;
  float sphere[5];
};
// The software occlusion map's side of OCCL sections.
class IDumpOccluderSink
{
public:
  // A handle other than -1 for the registered list.
  virtual int addOccluders(const DumpOccluder *occluders, int count) = 0;
  virtual void removeOccluders(int handle) = 0;

protected:
  ~IDumpOccluderSink() = default;
};
// Null (no occlusion map): OCCL sections are read and dropped.
void set_dump_occluder_sink(IDumpOccluderSink *sink);

// Portal visibility's side of the PORT section.
class IDumpPortalBuilder
{
public:
  // A handle other than -1 for what was built; the dump removes it when it unloads.
  virtual int buildPortals(Mesh &mesh) = 0;
  virtual void removePortals(int handle) = 0;

protected:
  ~IDumpPortalBuilder() = default;
};
// Null: PORT sections are skipped unread.
void set_dump_portal_builder(IDumpPortalBuilder *builder);

// What one loaded dump owns.
struct BinaryDump
{
  Tab<BaseTexture *> textures;      // made from \0TEX sections
  Tab<TextureId> textureIds;        // registered from \0TEX, TEXP and sTXP
  Tab<RenderScene *> enviScenes;    // handed to the client
  Tab<RenderScene *> scenes;        // handed to the client
  TexPackFactoryOwner *texPack = nullptr;
  Tab<int> occluderHandles;         // one per OCCL section the occlusion map took
  Tab<int> portalHandles;           // one per PORT section portal visibility took
  Tab<TextureId> inlineTextureIds;  // the records of textures[i]; always evicted with them

  // Null for a null record.
  static TexPackFactoryOwner *getTexturePack(const BinaryDump *dump);
};

// Null for a missing file, a wrong magic or version, or any failed section; a failed load leaves
// no texture, registration or client scene of its own behind. cb null: the default load-stall callback.
BinaryDump *load_binary_dump(const char *path, IBinDumpLoadClient &client, int dumpId, LoadStallCallback *cb);
// A streamed part: with a callback it reads through the folder's ".pak.bin" pack when there is one;
// sTXP sections index sharedIds. The record keeps no id list afterwards except its own textures'.
BinaryDump *load_binary_dump_streamed(const char *path, IBinDumpLoadClient &client, Tab<TextureId> &sharedIds, int dumpId,
  LoadStallCallback *cb);
// False only for a null record. destroyScenes deletes the record's scenes through the scene reader.
bool unload_binary_dump(BinaryDump *dump, bool destroyScenes);

RenderScene *create_render_scene_from_dump(IGenLoad &stream, Tab<TextureId> &ids, bool sceneFlag, int option,
  LoadStallCallback *cb, bool enviFlag);

// The deepest chain of \0INC files a dump may open.
inline constexpr int DUMP_MAX_INCLUDE_DEPTH = 16;
