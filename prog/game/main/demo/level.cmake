# The demo level: levels/city.bin written by tools/levelWriter from its text source. It carries the land
# and grass that land.cmake writes beside it (its "section" entries name them).
set(demo_level_source ${CMAKE_SOURCE_DIR}/data/demo/levels/city.level.blk)
set(demo_level ${CMAKE_BINARY_DIR}/data/demo/levels/city.bin)
set(demo_level_sections ${CMAKE_BINARY_DIR}/data/demo/levels/demo_land.hmap ${CMAKE_BINARY_DIR}/data/demo/levels/demo_land.grsL
  ${CMAKE_BINARY_DIR}/data/demo/levels/city.RdMp ${CMAKE_BINARY_DIR}/data/demo/levels/city.SH3L)
set(demo_lights_source ${CMAKE_SOURCE_DIR}/data/demo/levels/city.lights.blk)
# The light set of dynamic objects, from its text source.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/data/demo/levels/city.SH3L
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/levels
  COMMAND levelLightsWriterTool text ${demo_lights_source} ${CMAKE_BINARY_DIR}/data/demo/levels/city.SH3L
  DEPENDS levelLightsWriterTool ${demo_lights_source}
  COMMENT "Writing the demo level's light set")
# The road map's section, from its text source; its rails are lit from the light set's text.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/data/demo/levels/city.RdMp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/levels
  COMMAND roadMapWriterTool text ${CMAKE_SOURCE_DIR}/data/demo/levels/city.roads.blk ${CMAKE_BINARY_DIR}/data/demo/levels/city.RdMp
  DEPENDS roadMapWriterTool ${CMAKE_SOURCE_DIR}/data/demo/levels/city.roads.blk ${demo_lights_source}
  COMMENT "Writing the demo level's road map")
add_custom_command(OUTPUT ${demo_level}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/levels
  COMMAND levelWriterTool text ${demo_level_source} ${demo_level}
  DEPENDS levelWriterTool ${demo_level_source} ${demo_level_sections} ${demo_texture_files}
  COMMENT "Writing and baking the demo level")
add_custom_target(demo_level ALL DEPENDS ${demo_level})
add_dependencies(demo_level demo_land)
add_dependencies(game demo_level)
# The level's drawing tests read the written level.
foreach(tests renderScene_tests demoLevelLand_tests)
  if(TARGET ${tests})
    add_dependencies(${tests} demo_level)
  endif()
endforeach()
