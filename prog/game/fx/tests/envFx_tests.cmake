mvu_test(gameEnvFx_tests
  SOURCES carShadows_test.cpp cubTexSchedule_test.cpp cubTexSettings_test.cpp
  DEPS gameEnvFx rtDumpBuilder drvTesting osApiWrappers mvuTesting)
mvu_test(gameEnvFxPost_tests
  SOURCES postFxSettings_test.cpp
  DEPS gameEnvFx postfx shaderDump drvTesting mvuTesting)
target_include_directories(gameEnvFxPost_tests PRIVATE ${CMAKE_SOURCE_DIR}/prog/engine2/shaders/tests)
target_compile_definitions(gameEnvFxPost_tests PRIVATE MVU_DEMO_SHADER_SOURCE="${MVU_DEMO_SHADER_SOURCE}")
