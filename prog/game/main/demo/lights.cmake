# The demo's lights (the street lamp's) and the light renderer's spot texture, written by
# tools/islLightWriter.
set(demo_light_files ${CMAKE_BINARY_DIR}/data/demo/res/demo_lights.grp ${CMAKE_BINARY_DIR}/data/demo/fx/white_spot.dds)
add_custom_command(OUTPUT ${demo_light_files}
  COMMAND islLightWriterTool demo ${CMAKE_BINARY_DIR}/data/demo
  DEPENDS islLightWriterTool COMMENT "Writing the demo's lights")
add_custom_target(demo_lights DEPENDS ${demo_light_files})
add_dependencies(demo_lights demo_data)
add_dependencies(game demo_lights)
