# The demo's animated characters (a pedestrian), written by tools/modelWriter from their text
# descriptions in data/demo/characters into one resource pack: model, node tree, clips, graph and
# the "Character" resource of each.
set(demo_char_pack ${CMAKE_BINARY_DIR}/data/demo/res/demo_chars.grp)
file(GLOB demo_char_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/demo/characters/*.blk)
list(SORT demo_char_sources)
add_custom_command(OUTPUT ${demo_char_pack}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/res
  COMMAND modelWriterTool characters ${demo_char_pack} ${demo_char_sources}
  DEPENDS modelWriterTool ${demo_char_sources} COMMENT "Writing the demo's character pack")
add_custom_target(demo_chars DEPENDS ${demo_char_pack})
add_dependencies(demo_chars demo_data)
add_dependencies(game demo_chars)
