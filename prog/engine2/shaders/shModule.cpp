// The "shaders" start-up module: choosing the pixel-shader level, loading the dump, the ids looked up
// after a load, and the orderly release at termination; the module's process-wide switches.
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shStcode.h>

#include <3d/mvu_drv3d.h>
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_fileIo.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_files.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_vertexChannels.h>
#include <workCycle/mvu_startupModules.h>

#include <stdio.h>
#include <string.h>

// Brings the shader system up and down as a start-up module and holds its process-wide settings.
// init_shaders records the dump name and level and registers the module; its init settles the
// level, loads the dump, looks up variable ids and then sets up instancing, which reads the loaded
// dump. Its term takes these apart, clearing the dump last because the shader handles to delete
// are stored there. The remaining functions keep the lightmap source, the state-block switch and
// the shader clock.
int num_material_passes_vid = -1, material_pass_no_vid = -1, instancing_const_begin_vid = -1,
    instancing_const_end_vid = -1;

namespace
{
// 255 stands for a level not yet decided.
int chosen_ps_level = 255;
bool use_state_blocks = true;
ILightmapSource *lightmap_source = nullptr;

void lookup_module_vars()
{
  num_material_passes_vid = get_shader_variable_id("num_material_passes");
  material_pass_no_vid = get_shader_variable_id("material_pass_no");
  instancing_const_begin_vid = get_shader_variable_id("instancing_const_begin");
  instancing_const_end_vid = get_shader_variable_id("instancing_const_end");
}

void delete_created_shaders()
{
  // A handle of -1 marks a shader that was not created, so there is nothing to delete for it.
  for (int i = 0; i < shader_dump.vprogHandles.count; i++)
    if (shader_dump.vprogHandles.data[i] != -1)
      Driver3d::delete_vertex_shader(shader_dump.vprogHandles.data[i]);
  for (int i = 0; i < shader_dump.fshHandles.count; i++)
    if (shader_dump.fshHandles.data[i] != -1)
      Driver3d::delete_pixel_shader(shader_dump.fshHandles.data[i]);
}

class ShadersModule final : public StartupModule
{
public:
  ShadersModule() : StartupModule(100, 0x21) {}

  char *baseName = nullptr;
  int psLevel = 255;

  const char *getModuleName() override { return "shaders"; }

  void init() override
  {
    // An explicit module level wins, then the level settled by an earlier init, and last what the
    // driver reports.
    int level = psLevel == 255 ? chosen_ps_level : psLevel;
    if (level == 255)
      level = shader_level_from_ps_mask(Driver3d::get_driver_desc()->psVersionMask);
    chosen_ps_level = level;
    // Without a base name no dump is loaded, yet the lookups and the instancing setup below still
    // run.
    if (baseName && *baseName)
      load_shader_dump(baseName, level);
    lookup_module_vars();
    RElemCache::initInstancing();
  }

  void term() override
  {
    RElemCache::releaseInstancing();
    shutdown_shader_material_pools();
    num_material_passes_vid = material_pass_no_vid = instancing_const_begin_vid = instancing_const_end_vid = -1;
    clear_vdecl_table();
    shutdown_shader_state_blocks(Driver3d::is_driver_created());
    // The handles can be deleted only while a driver exists; without one they are simply forgotten
    // when the dump is cleared.
    if (Driver3d::is_driver_created())
      delete_created_shaders();
    release_shader_global_textures();
    stcode_reserve_registers(0);
    shader_dump.clear();
  }
};

ShadersModule *shaders_module = nullptr;
} // namespace

const char *shader_level_suffix(int level)
{
  // Levels 0 and 1 share one suffix, so both load the same dump file.
  static const char *const SUFFIXES[] = {"ps11", "ps11", "ps13", "ps14", "ps20"};
  return level >= 0 && level <= 4 ? SUFFIXES[level] : nullptr;
}

int shader_level_from_ps_mask(uint32_t mask)
{
  // The highest bit present decides: mask 6 has bits 2 and 4 set and gives level 3, whose suffix
  // is "ps14".
  return (mask & 8) ? 4 : (mask & 4) ? 3 : (mask & 2) ? 2 : (mask & 1) ? 1 : 0;
}

int get_shaders_ps_level() { return chosen_ps_level; }

bool load_shader_dump(const char *baseName, int level)
{
  char fileName[260];
  const char *suffix = shader_level_suffix(level);
  // Base name "dump" at level 4 gives "dump.ps20.shdump.bin". A level outside 0..4 leaves the
  // suffix empty, and a name over 259 characters is cut.
  snprintf(fileName, sizeof(fileName), "%s.%s.shdump.bin", baseName, suffix ? suffix : "");
  FILE *file = file_open(fileName, FILE_OPEN_READ);
  if (!file)
    MVU_FATAL("Precompiled shader file '%s' not found - recompile shaders!", fileName);
  // The result outlives the inner block so that the stream is gone before its file is closed, and
  // the file is closed before a bad dump is reported.
  bool ok;
  {
    FileLoadStream stream(file);
    ok = shader_dump.load(stream, file_length(file));
  }
  file_close(file);
  if (!ok)
    MVU_FATAL("Invalid '%s' version - recompile shaders!", fileName);
  // Captures made with the former dump must not be reused; the next prepareState sees this flag
  // and starts a new generation.
  shader_globals_changed = true;
  return true;
}

void init_shaders(const char *baseName, int psLevel)
{
  if (!shaders_module)
    shaders_module = new ShadersModule;
  string_allocator->free(shaders_module->baseName);
  // The module keeps its own copy, as init may run after the caller's string is gone; an empty
  // name is stored as null.
  shaders_module->baseName = baseName && *baseName ? clone_string(baseName, string_allocator) : nullptr;
  shaders_module->psLevel = psLevel;
  register_startup_module(shaders_module);
}

void set_shaders_use_state_blocks(bool on) { use_state_blocks = on; }
bool get_shaders_use_state_blocks() { return use_state_blocks; }

void set_current_lightmap_source(ILightmapSource *source) { lightmap_source = source; }
ILightmapSource *get_current_lightmap_source() { return lightmap_source; }
BaseTexture *get_current_lightmap(int index) { return lightmap_source ? lightmap_source->getLightmapTex(index) : nullptr; }

namespace
{
int64_t shader_time_usec = 0;
}

void set_shader_time(int64_t usec) { shader_time_usec = usec; }
void advance_shader_time(int usec) { shader_time_usec += int64_t(usec); }
int64_t get_shader_time() { return shader_time_usec; }

float get_shader_time_phase(int period, int offset)
{
  if (period == 0)
    return 0.f;
  // At 2500000 microseconds with period 1000000 and offset 0 the remainder is 500000 and the phase
  // 0.5. A negative sum gives a negative phase.
  return float((shader_time_usec + offset) % period) / float(period);
}
