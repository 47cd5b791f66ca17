# The tyre tracks' mark texture "tire_mark_tex" (config/tires.blk names it), in a pack of its own
# written by tools/texWriters.
set(demo_tracks_pack ${CMAKE_BINARY_DIR}/data/demo/res/demo_tracks.grp)
add_custom_command(OUTPUT ${demo_tracks_pack}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/res
  COMMAND texWritersTool tracks ${demo_tracks_pack}
  DEPENDS texWritersTool COMMENT "Writing the demo's tyre-mark texture")
add_custom_target(demo_tracks DEPENDS ${demo_tracks_pack})
add_dependencies(demo_tracks demo_data)
add_dependencies(game demo_tracks)
