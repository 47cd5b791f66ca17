// The level loader's reader of ray-tracer sections: each section becomes a tracer of the registry
// it serves, kept under the dump's id until that dump (or every dump) unloads. Main thread only.
#pragma once
#include <scene/mvu_binDump.h>
#include <scene/mvu_sceneRayTracers.h>

class RayTracerSectionHandler final : public IBinDumpSectionHandler
{
public:
  explicit RayTracerSectionHandler(SceneRayTracers &registry) : registry(registry) {}

  // False when the section holds no readable tracer, which fails the dump's load.
  bool loadSection(int dumpId, uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids) override;
  // Every tracer of the dump, not only the first: a dump may carry several sections.
  void unloadDump(int dumpId) override;
  void unloadAll() override { registry.clear(); }

private:
  SceneRayTracers &registry;
};
