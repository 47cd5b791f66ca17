# The demo's sounds, synthesised beside the event project copied from data/demo/Sounds.
add_custom_target(demo_sounds
  COMMAND soundWriterTool demo ${CMAKE_BINARY_DIR}/data/demo/Sounds
  DEPENDS soundWriterTool)
add_dependencies(demo_sounds demo_data)
add_dependencies(game demo_sounds)
