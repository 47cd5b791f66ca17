#include <gameRes/mvu_standInAnim.h>
#include <gameRes/mvu_gameResSystem.h>
#include <pdl/mvu_pdl.h>
#include <osApiWrappers/mvu_strCase.h>
#include <generic/mvu_dynArray.h>
#include <memory/mvu_mem.h>
#include <new>

namespace
{
struct Plugin
{
  char *name; // string_allocator
  int module;
  int refCount;
};

Tab<Plugin, 8> &plugins()
{
  static Tab<Plugin, 8> list(global_allocator);
  return list;
}

AnimGraphPlugins::Translator translator;
} // namespace

int AnimGraphPlugins::load(const char *name, IGenLoad &stream, int size)
{
  for (int i = 0; i < plugins().size(); i++)
    if (compare_strings_nocase(plugins()[i].name, name) == 0)
    {
      plugins()[i].refCount++;
      return i;
    }
  int module = pdl_load_stream(name, stream, size);
  if (module < 0)
    return -1;
  auto setTranslator = reinterpret_cast<void (*)(Translator *)>(pdl_get_proc(module, "set_translator"));
  if (!pdl_get_proc(module, "make_graph") || !setTranslator)
  {
    pdl_unload(module);
    return -1;
  }
  int index = plugins().append({clone_string(name, string_allocator), module, 1});
  setTranslator(&translator);
  return index;
}

void AnimGraphPlugins::release(int index)
{
  if (index >= 0 && index < plugins().size() && plugins()[index].refCount != 0)
    plugins()[index].refCount--;
}

int AnimGraphPlugins::refCount(int index) { return index >= 0 && index < plugins().size() ? plugins()[index].refCount : 0; }

AnimationGraph *create_anim_graph(const DataBlock *description, GameResource *resource)
{
  AnimationGraph *graph = new (data_allocator->alloc(sizeof(AnimationGraph))) AnimationGraph{*description, resource};
  return graph;
}

bool AnimCharacter2::initFromGameRes(float param0, float param1, float param2, const char *root, int resA, int resB, int resC,
  int resD, bool)
{
  params[0] = param0;
  params[1] = param1;
  params[2] = param2;
  rootNode = root;
  first = get_game_resource_by_id(resA);
  second = get_game_resource_by_id(resB);
  graphPayload = resC != -1 ? get_game_resource_by_id(resC) : nullptr;
  fourth = resD;
  if (resD != -1)
    get_game_resource_by_id(resD); // the reference the character is handed
  release_game_resource_by_id(resA);
  release_game_resource_by_id(resB);
  release_game_resource_by_id(resD);
  release_game_resource_by_id(resC);
  return first && second;
}

void AnimCharacter2::destroy() { delete this; }

AnimCharacter2 *create_anim_char(int) { return new AnimCharacter2; }
