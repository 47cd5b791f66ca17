# The demo level: levels/city.bin written by tools/levelWriter from its text source.
set(demo_level_source ${CMAKE_SOURCE_DIR}/data/demo/levels/city.level.blk)
set(demo_level ${CMAKE_BINARY_DIR}/data/demo/levels/city.bin)
add_custom_command(OUTPUT ${demo_level}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/levels
  COMMAND levelWriterTool text ${demo_level_source} ${demo_level}
  DEPENDS levelWriterTool ${demo_level_source}
  COMMENT "Writing the demo level")
add_custom_target(demo_level ALL DEPENDS ${demo_level})
add_dependencies(game demo_level)
# The level's drawing test reads the written level.
if(TARGET renderScene_tests)
  add_dependencies(renderScene_tests demo_level)
endif()
