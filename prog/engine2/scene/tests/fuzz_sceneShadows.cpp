// Fuzz target of the scene's shadow-receiver tree: any bytes through the loader over one floor of
// vertex data on the headless device, then casters with and without a light and the cache's upkeep.
// Fatal errors are the expected end of a bad input.
#include "sceneShadowsFixture.h"

#include <shaders/mvu_vertexChannels.h>

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool driver = open_headless_driver("fuzz_sceneShadows");
  if (!driver)
    __builtin_trap();
  static std::unique_ptr<GlobalVertexData> floor = shadowtest::floor_data(8);
  static const int tablesFreedAtExit = atexit(clear_vdecl_table); // process-wide, made with the floor
  (void)tablesFreedAtExit;
  shadowtest::VertexDataMap map;
  map.data = {floor.get()};
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data, int(size));
  std::unique_ptr<SceneShadowReceiver> r;
  try
  {
    r.reset(load_scene_shadow_receiver(stream, map));
  }
  catch (const mvu::FatalError &)
  {
    return 0;
  }
  if (!r)
    return 0;
  const Point3 light(0.3f, -1, 0.2f);
  r->wantsShadow({{4, 0, 4}, 2, 4});
  r->prepareForCaster(shadowtest::box({1, 0, 1}, {3, 2, 3}), nullptr);
  r->prepareForCaster(shadowtest::box({4, -1, 2}, {7, 1, 6}), &light);
  r->prepareForCaster(shadowtest::box({-1e30f, -1e30f, -1e30f}, {1e30f, 1e30f, 1e30f}), &light);
  r->update(0);
  return 0;
}
