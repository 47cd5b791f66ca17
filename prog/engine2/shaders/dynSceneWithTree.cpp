// A model with the node tree that animates it ("DynScene"), and its resource-file reader.
#include <shaders/mvu_dynSceneRes.h>

#include <debug/mvu_fatal.h>
#include <resFile/mvu_resFile.h>

#include <memory>

namespace
{
class DynSceneResourceFactory final : public ResourceFileFactory
{
public:
  void getClassId(int *out) override { *out = int(DynamicSceneWithTreeResource::classId); }
  bool isClass(const int *id) override { return unsigned(*id) == DynamicSceneWithTreeResource::classId; }
  const char *className() override { return "DynScene"; }
  DObject *load(IGenLoad &stream, int flags) override
  {
    // The unique_ptr frees the half-built resource if load throws; release then hands the raw
    // pointer to the caller.
    auto res = std::make_unique<DynamicSceneWithTreeResource>();
    res->load(stream, flags);
    return res.release();
  }
};
} // namespace

void DynamicSceneWithTreeResource::load(IGenLoad &stream, int flags)
{
  // The node tree precedes the model in the stream, so these two reads must keep their order.
  nodeTree.load(stream);
  DObject *object = load_resource_from_stream(stream, "<unknown>", int(DynamicRenderableSceneLodsResource::classId), flags, false);
  // This cast checks nothing at run time; it relies on the class id given to the loader in the
  // call above.
  model = static_cast<DynamicRenderableSceneLodsResource *>(object);
  if (!model)
  {
    set_fatal_location("engine2/shaders/DynSceneWithTreeRes", 17);
    fatal_error("exception: IGenLoad::LoadException(\"can't load DynScene resource\", cb.tell())");
  }
}

void register_dynscene_resource_factory()
{
  // The static keeps one factory however often this function runs, and it is not deleted here.
  static DynSceneResourceFactory *factory = new DynSceneResourceFactory;
  register_resource_file_factory(factory);
}
