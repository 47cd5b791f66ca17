// State shared by a VM and all its threads: strings, registry, constants, default delegates, the
// list of collectable objects and the handlers.
#pragma once
#include "sqclass.h"
#include "sqstring.h"
#include <atomic>

struct SQSharedState {
  SQSharedState();
  ~SQSharedState();
  void init(SQVM* rootVm);
  // Marks from the roots and finalizes whatever is unreachable; returns objects freed.
  SQInteger collectGarbage(SQVM* current);
  void addToChain(SQCollectable* c);
  void removeFromChain(SQCollectable* c);
  SQMetaMethod metaMethodIndex(const SQObject& name) const;

  sq::StringTable _strings;
  SQCollectable* _gcChain = nullptr;
  SqVal _registry;
  SqVal _consts;
  SqVal _refs;  // object -> count of sq_addref holds
  SqVal _metaNames[MT_LAST];
  SqVal _constructorName;
  SqVal _tableDelegate, _arrayDelegate, _stringDelegate, _numberDelegate, _closureDelegate,
      _generatorDelegate, _threadDelegate, _classDelegate, _instanceDelegate, _weakrefDelegate;
  SQVM* _rootVm = nullptr;
  SQCOMPILERERROR _compilererrorhandler = nullptr;
  SQPRINTFUNCTION _printfunc = nullptr;
  bool _debuginfo = false;
  bool _notifyallexceptions = false;
  bool _collecting = false;
  SQInteger _nesting = 0;  // nested interpreter loops and native calls over all threads
  uint64_t _instructionLimit = 0;
  uint64_t _instructionBudget = 0;  // shared by all threads during one outermost call
  std::atomic<SQBREAKHOOK> _breakHook{nullptr};  // set from any thread, run once by the running VM
  size_t _memLimit = 0;     // live-byte ceiling above the start level, 0 = none
  size_t _memBase = 0;
  sq::vec<char> _scratchpad;
  sq::vec<char> _concatBuffer;
};
