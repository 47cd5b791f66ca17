# The demo's land and grass, written by tools/lnd1Writer and tools/grsLWriter as the bytes of the level's
# "hmap" and "grsL" sections; the level dump takes them in.
set(demo_land_files ${CMAKE_BINARY_DIR}/data/demo/levels/demo_land.hmap ${CMAKE_BINARY_DIR}/data/demo/levels/demo_land.grsL)
add_custom_command(OUTPUT ${demo_land_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/levels
  COMMAND lnd1WriterTool demo ${CMAKE_BINARY_DIR}/data/demo/levels/demo_land.hmap
  COMMAND grsLWriterTool demo ${CMAKE_BINARY_DIR}/data/demo/levels/demo_land.grsL
  DEPENDS lnd1WriterTool grsLWriterTool
  COMMENT "Writing the demo's land and grass")
add_custom_target(demo_land ALL DEPENDS ${demo_land_files})
add_dependencies(demo_land demo_data)
add_dependencies(game demo_land)
