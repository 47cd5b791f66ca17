// SimpleGameResFactory: the generic two-list game-resource factory. Data records hold one DObject
// reference each and are followed in the pack by the class id as a trailer; game-resource records
// are made from them with the references and counted. Classes supply the load and init steps.
#pragma once
#include <gameRes/mvu_gameResSystem.h>
#include <generic/mvu_DObject.h>
#include <generic/mvu_dynArray.h>
#include <ioSys/mvu_genIo.h>

class SimpleGameResFactory : public GameResourceFactory
{
public:
  struct DataRecord
  {
    virtual ~DataRecord(); // releases the object
    virtual bool load(IGenLoad &stream) = 0;
    int dataId = -1;
    int useCount = 0;
    DObject *object = nullptr; // one reference held
  };
  struct ResRecord
  {
    virtual ~ResRecord() = default;
    virtual void init(const int *refIds, int refCount) = 0;
    virtual GameResource *handle() = 0;
    int resId = -1, dataId = -1;
    DataRecord *data = nullptr;
    int refCount = 0;
  };

  GameResource *getResource(int resId) override;
  void addRef(GameResource *resource) override;
  void release(GameResource *resource) override;
  void releaseById(int resId) override;
  bool freeUnused() override;
  void loadData(int dataId, IGenLoad &stream) override;
  void createResource(int resId, int dataId, const int *refIds, int refCount) override;
  void reset() override;

protected:
  SimpleGameResFactory();
  ~SimpleGameResFactory();
  virtual DataRecord *newDataRecord() = 0;
  virtual ResRecord *newResRecord() = 0;

  DataRecord *findData(int dataId) const;
  ResRecord *findRes(int resId) const;

  Tab<DataRecord *, 8> dataRecords;
  Tab<ResRecord *, 8> resRecords;
};
