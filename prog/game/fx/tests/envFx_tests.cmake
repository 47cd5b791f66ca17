mvu_test(gameEnvFx_tests
  SOURCES carShadows_test.cpp cubTexSchedule_test.cpp cubTexSettings_test.cpp
  DEPS gameEnvFx rtDumpBuilder drvTesting osApiWrappers mvuTesting)
