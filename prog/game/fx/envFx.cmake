# The game's environment effects: car shadows, the post-effect settings of the scripts.
mvu_library(gameEnvFx
  SOURCES carShadows.cpp cubTexSchedule.cpp cubTexSettings.cpp postFxSettings.cpp postFxSeam.cpp
  DEPS gameScene postfx drvDX9 scene lib3d cfgReader dataBlock math)
target_include_directories(gameEnvFx PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
