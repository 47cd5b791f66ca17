# The demo's effect pack, written by tools/effectWriter from its text source in data/demo/effects.
set(demo_fx_source ${CMAKE_SOURCE_DIR}/data/demo/effects/demo_fx.blk)
set(demo_fx_pack ${CMAKE_BINARY_DIR}/data/demo/res/demo_fx.grp)
add_custom_command(OUTPUT ${demo_fx_pack}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/res
  COMMAND effectWriterTool pack ${demo_fx_source} ${demo_fx_pack}
  DEPENDS effectWriterTool ${demo_fx_source}
  COMMENT "Writing the demo's effect pack")
add_custom_target(demo_effects DEPENDS ${demo_fx_pack})
add_dependencies(demo_effects demo_data)
add_dependencies(game demo_effects)
