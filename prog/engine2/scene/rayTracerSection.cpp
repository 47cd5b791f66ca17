/*
 * Registers each streamed tracer under its dump id; unloading repeats removal by that id until no
 * entry holding a tracer still carries it.
 */
#include <scene/mvu_rayTracerSection.h>

bool RayTracerSectionHandler::loadSection(int dumpId, uint32_t, IGenLoad &stream, Tab<TextureId> &)
{
  return registry.addFromStream(stream, dumpId) >= 0;
}

void RayTracerSectionHandler::unloadDump(int dumpId)
{
  for (;;)
  {
    bool found = false;
    for (int i = 0; i < registry.entryCount() && !found; i++)
      found = registry.getEntry(i).tracer && registry.getId(i) == dumpId;
    if (!found)
      return;
    registry.removeById(dumpId);
  }
}
