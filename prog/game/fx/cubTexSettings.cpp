// Cube-map settings.
#include "cubTexSettings.h"

#include <cfgReader/mvu_cfgReader.h>
#include <dataBlock/mvu_dataBlock.h>
#include <strings.h>

namespace
{
constexpr const char *SECTION = "cubic_map";

// Each key missing from the section takes its value from def, so the caller decides what a gap
// means: built-in defaults for the file, the file's values for a level.
void read_section(const CfgReader &cfg, const CubTexSettings &def, CubTexSettings &out)
{
  out.useDynamic = cfg.getBool("use_dynamic", def.useDynamic);
  out.staticTexName = cfg.getStr("static_tex_name", def.staticTexName.c_str());
  out.size = cfg.getInt("size", def.size);
  out.quality = cfg.getInt("quality", def.quality);
  out.updatePeriod = cfg.getReal("update_period", def.updatePeriod);
  out.separateUpdate = cfg.getBool("separate_update", def.separateUpdate);
  out.visibleScale = cfg.getReal("visible_scale", def.visibleScale);
  out.visibleRange = cfg.getReal("visible_range", def.visibleRange);
  out.zNear = cfg.getReal("z_near", def.zNear);
  out.zFar = cfg.getReal("z_far", def.zFar);
}
} // namespace

CubTexSettings read_cubtex_file_settings(const char *file_name)
{
  CubTexSettings s;
  CfgReader cfg;
  if (!cfg.openAndSelect(file_name, SECTION))
    return s;
  const CubTexSettings def;
  read_section(cfg, def, s);
  s.maxMeshTriangles = cfg.getInt("max_mesh_triangles", def.maxMeshTriangles);
  return s;
}

CubTexSettings read_cubtex_level_settings(CfgReader &level, const CubTexSettings &file)
{
  CubTexSettings s = file;
  // These two belong to a level, so they start from zero whatever the file's settings hold.
  s.invEnvSize = 0;
  s.cubicPos = {0, 0, 0};
  if (!level.selectSection(SECTION))
    return s;
  read_section(level, file, s);
  // The period in use always comes from the file.
  s.updatePeriod = file.updatePeriod;
  // Read as a real and cut towards zero, so 2999.7 becomes 2999.
  s.maxMeshTriangles = int(level.getReal("max_mesh_triangles", float(file.maxMeshTriangles)));
  const float envSize = level.getReal("env_size", 0.f);
  // An env_size of 50 gives 0.02. Zero or a missing key gives 0 instead of a division by zero.
  s.invEnvSize = envSize != 0 ? 1.f / envSize : 0.f;
  s.cubicPos = level.getPoint3("cubic_pos", Point3{0, 0, 0});
  return s;
}

// Missing settings, a missing block and a missing key all count as high. Any other word, even a
// misspelt one, selects the lower quality.
bool cubtex_high_quality(const DataBlock *settings)
{
  const DataBlock *graphics = settings ? settings->getBlockByName("graphics") : nullptr;
  const char *q = graphics ? graphics->getStr("cubtex", "high") : "high";
  return strcasecmp(q, "high") == 0;
}
