// Shader elements: the drawable form of one material in one static variant. An element holds the
// material's values laid out for the variant's state code, the textures they name, one recorded
// driver state block per pass of every dynamic variant, and picks its dynamic variant per draw from
// material and global variables. It draws at once (render) or from a prepared snapshot that the
// render-element cache queued (prepareState / drawPrepared). Also here: the state-block table, the
// capture code and the prepared-state table. Main thread only.
#pragma once
#include <generic/mvu_DObject.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shStcode.h>

#include <stddef.h>
#include <stdint.h>
#include <vector>

class LoadStallCallback;

// What a queued draw keeps; the buffers live until the render-element cache's next flush.
struct PreparedState
{
  uint8_t *snapshot;
  int snapshotSize;
  uint8_t *sharedValues;
  int sharedSize;
  int *passBlocks;
  const ShaderDynVariant *variant;
  int variantIndex;
  uint8_t hasVprArray;
};

struct CachedInstance
{
  ShaderElement *elem;
  uint8_t *snapshot;
  const TMatrix *worldTm;
  int worldTmKey;
};

// A resolved selection variable: its type and its block offset (material) or global slot (global).
struct ShaderSelVar
{
  uint16_t type, where;
};

class ShaderElement : public DObject
{
public:
  static const unsigned classId = 0x53454C45; // 'SELE'

  ShaderElement(const ShaderVariantCode &variant, ShaderMaterial &material, LoadStallCallback *stall);
  ~ShaderElement() noexcept(false) override;
  bool isSubOf(unsigned id) override { return id == classId || DObject::isSubOf(id); }
  const char *getClassName() override { return "ShaderElement"; }

  virtual bool prepareState(PreparedState &out, int instFirst, int instEnd);
  virtual void checkCapture(const PreparedState &a, int, const PreparedState &b);
  virtual void drawPrepared(int minVertex, int numVertices, int startIndex, int primCount, bool force,
    bool replayLightmaps, const PreparedState &state, int instFirst, int instEnd, const CachedInstance *instances,
    unsigned instanceCount);
  virtual bool setStatesForPass(int pass, bool runCode);
  virtual void render(int minVertex, int numVertices, int startIndex, int primCount, int primType = 4);
  virtual bool replaceTexture(TextureId oldTex, TextureId newTex);
  virtual bool hasTexture(TextureId tex);
  virtual bool testFlag() { return stc.flags & 1; }
  virtual int getFlags() { return int(stc.flags & 0xFFFF); }
  virtual int getVertexStride() { return stc.variant->vertexSize; }

  void updateStaticVar(ShaderMaterial &material, int classVarIndex);
  // Makes the dynamic variant the selection gives current; -1 when it gives none.
  int chooseDynVariant();
  void replayTextures(uint32_t *code, int count, bool localTexturesNull);

  // Passes of the current dynamic variant (0 without one).
  int passCount() const;
  int curVariantIndex() const { return curIndex; }
  const ShaderDynVariant *curVariant() const { return stc.curVariant; }
  int *curPassBlocks() const { return curBlocks; }
  int passBlock(int variant, int pass) const { return passBlocks[size_t(2 * variant + pass)]; }
  const uint8_t *varBlock() const { return stc.vars; }
  // The block's texture variables: texCount of them, the i-th at byte offset texOffsets(i).
  int texCount() const { return int(texVars.size()); }
  int texOffsets(int i) const { return texVars[size_t(i)].ofs; }
  int preparedGeneration() const { return preparedGen; }
  void setVprArray(const VprArray *array) { stc.vprArray = array; }

  StcodeElement stc; // what the interpreter reads: block, variant, class, current variant, array, flags

private:
  std::vector<uint8_t> block;
  std::vector<int> passBlocks; // two per dynamic variant; -1: no such pass
  int dynVariantCount;
  int curIndex = -1;
  int *curBlocks = nullptr;
  std::vector<StcodeTexRecord> texVars; // one per texture variable of the block
  std::vector<ShaderSelVar> selVars;
  int preparedGen = -1;
  int cacheSlot = -1;

  void runInitCode(ShaderMaterial &material);
  StcodeTexRecord *texRecord(int ofs);
  void bindTexture(int ofs, TextureId id);
  void writeStaticVar(ShaderMaterial &material, int classVar, int ofs);
  void resolveSelection();
  void makeCurrent(int v);
  void runDrawCode(int pass, const uint8_t *snapshot, InstanceConstBlock *inst);
  void drawInstances(int pass, int instFirst, int instEnd, const CachedInstance *instances, unsigned count);
  void beginStates();
};

// Full state applications, for the render-element cache's statistics.
void count_shader_set_states();
uint64_t get_shader_set_states_count();

// True when one more instance fits behind `instances` already joined in the range [instFirst, instEnd):
// the uploads write instEnd .. instEnd + count x stride - 1.
bool shader_instancing_admits(int instFirst, int instEnd, int instances);

// The state-block table: two ids per dynamic variant of every element, recorded on first use.
int create_shader_state_block(const ShaderPassCode *pass, ShaderElement *owner);
int get_shader_state_block(int id);
void record_shader_state_block(int id);
void invalidate_shader_state_block(int id);
void release_shader_state_block(int id);
void flush_shader_state_blocks();
// Frees the table (module termination); the recorded driver blocks are deleted when the driver exists.
void shutdown_shader_state_blocks(bool deleteDriverBlocks);
int get_shader_vprog_handle(int vertexProgramId, const char *context);
int get_shader_fsh_handle(int pixelShaderId, const char *context);
// The entry's handle (-1 free, -7 not recorded); tests and diagnostics.
int shader_state_block_handle(int id);
int shader_state_block_count();

// Capture buffers: growable bytes handed out by the snapshot pools.
struct ShaderCaptureBuffer
{
  std::vector<uint8_t> bytes; // room for 16 bytes behind size: snapshot reads of malformed bindings stay inside
  int size = 0;
  void append(const void *data, int n);
};
void exec_dynvarcode(ShaderElement &elem, const uint32_t *code, int count, ShaderCaptureBuffer &snapshot);
void exec_dynvarcode(ShaderElement &elem, const uint32_t *code, int count, ShaderCaptureBuffer &snapshot,
  ShaderCaptureBuffer &shared, int instFirst, int instEnd);

// The prepared-state table and the snapshot pools.
int alloc_prepared_state_slot();
void free_prepared_state_slot(int slot);
void reset_prepared_states();
// Hands every pooled buffer back (the render-element cache calls it after each flush).
void reset_shader_snapshot_pools();
int shader_globals_generation();
void set_shader_globals_generation(int generation); // tests
