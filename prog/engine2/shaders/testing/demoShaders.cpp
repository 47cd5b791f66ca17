/*
 * Brings up a headless device with the demo shaders: compiles their sources, writes the dump below
 * the working directory and initializes the shader system under that path. The file is closed
 * first so that its buffered bytes are on disk. False means the driver did not open or the write
 * failed.
 */
#include <testing/mvu_demoShaders.h>

#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaderDump.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_headlessDriver.h>
#include <workCycle/mvu_startupModules.h>

#include <filesystem>
#include <fstream>

bool open_demo_shader_device(const char *windowTitle)
{
  init_case_tables();
  add_base_path("");
  if (!open_headless_driver(windowTitle))
    return false;
  const std::vector<uint8_t> bytes = compile_shader_dump(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
  std::filesystem::create_directories("compiledShaders");
  std::ofstream file("compiledShaders/game.ps20.shdump.bin", std::ios::binary);
  if (!file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size())))
    return false;
  file.close();
  init_shaders("compiledShaders/game", 4);
  init_startup_modules(1);
  return true;
}
