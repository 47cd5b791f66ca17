// Per-character values of an animation graph: parameter records (floats, ints, timers, inline
// blocks, blobs, queue records), the interrupt receiver, the per-update advance, snapshots, and
// the save stream. The graph defines the parameters; the state holds one record per parameter.
#pragma once
#include <anim/mvu_animBlendNode.h>
#include <generic/mvu_dynArray.h>
#include <cstdint>

class AnimationGraph;
class IGenLoad;
class IGenSave;

class IAnimIrqReceiver
{
public:
  virtual ~IAnimIrqReceiver() = default;
  virtual int irq(int type, intptr_t p1, intptr_t p2, intptr_t p3) = 0;
};

// One entry of a FIFO queue; node is counted.
struct AnimFifoEntry
{
  IAnimBlendNode *node;
  float wait; // seconds the entry still plays before the next switch may start
  float morphTime; // cross-fade into this entry, seconds
  int32_t flags; // bit 0: switch in at the sync point of the node before
};
enum : int32_t
{
  ANIM_FIFO_SYNC = 1
};

// The value of a FIFO parameter. mode: 0 empty, 1 head alone, 2 head with waiting entries,
// 3 cross-fade from the head to the second entry.
struct AnimFifoRecord
{
  Tab<AnimFifoEntry, 4> entries{data_allocator};
  int32_t mode = 0;
  float morphStart = 0; // global time the current cross-fade began
};

// The transition block, stored inside the parameter records from the value word on; its node
// pointers are not counted. It is declared with addInlinePtrParam(name, sizeof(AnimFifo3Block), 6).
// The value word is only 4-byte aligned: read and assign the members, never bind references to them.
#pragma pack(push, 4)
struct AnimFifo3Block
{
  IAnimBlendNode *node0; // playing
  IAnimBlendNode *node1; // fading in
  IAnimBlendNode *node2; // waiting
  float morphTime, nextMorphTime;
  int32_t count;
  float morphStart;
};
#pragma pack(pop)

// A blob: a block that starts with its int32 total size.
struct AnimBlob
{
  int32_t size;
};

struct AnimParamRecord
{
  uint16_t flags; // bit 0: paused
  int16_t speedParam; // timers: the parameter that scales the advance; 0 = none
  uint8_t value[4];
};
static_assert(sizeof(AnimParamRecord) == 8);
enum : int
{
  ANIM_PARAM_PAUSED = 1
};

struct AnimGraphSnapshot;

class IAnimGraphState
{
public:
  virtual ~IAnimGraphState() = default;
  virtual void setParamFlags(int id, int value, int mask) = 0;
  virtual int getParamFlags(int id, int mask) = 0;
  virtual float getParamFloat(int id) = 0;
  virtual void setParamFloat(int id, float v) = 0;
  virtual int getTimerSpeedParam(int id) = 0;
  virtual void setTimerSpeedParam(int id, int speed_id) = 0;
  virtual int getParamInt(int id) = 0;
  virtual void setParamInt(int id, int v) = 0;
  virtual void *getParamPtr(int id) = 0;
  virtual void setParamPtr(int id, void *p) = 0;
  // The value word of the parameter: where an inline block starts.
  virtual void *getParamData(int id) = 0;
  virtual AnimBlob *getParamBlob(int id) = 0;
  // The previous blob is not freed here.
  virtual void setParamBlob(int id, AnimBlob *blob) = 0;
  virtual AnimFifoRecord *getFifoRecord(int id) = 0;
  // The receiver's answer; 0 without receiver.
  virtual int sendIrq(int type, IAnimBlendNode *node, intptr_t a, intptr_t b) = 0;
  virtual void reset() = 0;
  virtual void setIrqReceiver(IAnimIrqReceiver *receiver) = 0;
  virtual void advance(float dt) = 0;
  virtual AnimGraphSnapshot *saveSnapshot() = 0;
  virtual void restoreSnapshot(AnimGraphSnapshot *snapshot) = 0;
  virtual void freeSnapshot(AnimGraphSnapshot *snapshot) = 0;
  virtual void save(IGenSave &cb) = 0;
  virtual void load(IGenLoad &cb) = 0;
};

class AnimGraphState final : public IAnimGraphState
{
public:
  explicit AnimGraphState(AnimationGraph &graph);
  ~AnimGraphState() override;
  AnimGraphState(const AnimGraphState &) = delete;
  AnimGraphState &operator=(const AnimGraphState &) = delete;

  void setParamFlags(int id, int value, int mask) override;
  int getParamFlags(int id, int mask) override { return int16_t(params[id].flags) & mask; }
  float getParamFloat(int id) override;
  void setParamFloat(int id, float v) override;
  int getTimerSpeedParam(int id) override { return params[id].speedParam; }
  void setTimerSpeedParam(int id, int speed_id) override { params[id].speedParam = int16_t(speed_id); }
  int getParamInt(int id) override;
  void setParamInt(int id, int v) override;
  void *getParamPtr(int id) override { return ptrs[id]; }
  void setParamPtr(int id, void *p) override { ptrs[id] = p; }
  void *getParamData(int id) override { return params[id].value; }
  AnimBlob *getParamBlob(int id) override { return static_cast<AnimBlob *>(ptrs[id]); }
  void setParamBlob(int id, AnimBlob *blob) override { ptrs[id] = blob; }
  AnimFifoRecord *getFifoRecord(int id) override { return static_cast<AnimFifoRecord *>(ptrs[id]); }
  int sendIrq(int type, IAnimBlendNode *node, intptr_t a, intptr_t b) override;
  void reset() override;
  void setIrqReceiver(IAnimIrqReceiver *receiver) override { irqReceiver = receiver; }
  void advance(float dt) override;
  AnimGraphSnapshot *saveSnapshot() override;
  void restoreSnapshot(AnimGraphSnapshot *snapshot) override;
  void freeSnapshot(AnimGraphSnapshot *snapshot) override;
  void save(IGenSave &cb) override;
  void load(IGenLoad &cb) override;

  AnimFifo3Block *getFifo3Block(int id) { return reinterpret_cast<AnimFifo3Block *>(params[id].value); }

private:
  AnimationGraph &graph;
  IAnimIrqReceiver *irqReceiver = nullptr;
  Tab<AnimParamRecord, 16> params{data_allocator};
  // Pointer values (blobs, FIFO records, setParamPtr) by parameter id: native pointers do not
  // fit the 4-byte value word.
  Tab<void *, 16> ptrs{data_allocator};
  Tab<int, 16> timers{data_allocator}, fifos{data_allocator}, fifo3s{data_allocator};
  int globalTimeParam = -1;

  void build();
  void releaseValues();
  void advanceFifo(AnimFifoRecord &fifo, float dt, float now);
  void advanceFifo3(AnimFifo3Block &block, float now);
};

// Deep copies of FIFO records (references taken on their nodes) and blobs.
AnimFifoRecord *anim_fifo_copy(const AnimFifoRecord *fifo);
// Releases the entries' nodes and frees the record; nothing for null.
void anim_fifo_free(AnimFifoRecord *fifo);
AnimBlob *anim_blob_copy(const AnimBlob *blob);
