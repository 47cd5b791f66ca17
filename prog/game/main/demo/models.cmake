# The demo's models (the car body, the crate, the street lamp, the traffic light), written by
# tools/modelWriter from their text descriptions in data/demo/models into one resource pack.
set(demo_model_pack ${CMAKE_BINARY_DIR}/data/demo/res/demo_models.grp)
file(GLOB demo_model_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/demo/models/*.blk)
list(SORT demo_model_sources)
add_custom_command(OUTPUT ${demo_model_pack}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/res
  COMMAND modelWriterTool pack ${demo_model_pack} ${demo_model_sources}
  DEPENDS modelWriterTool ${demo_model_sources} COMMENT "Writing the demo's model pack")
add_custom_target(demo_models DEPENDS ${demo_model_pack})
add_dependencies(demo_models demo_data)
add_dependencies(game demo_models)
