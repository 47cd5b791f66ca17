# The demo's GUI fonts: every font that data/demo/fonts/fonts.blk lists, made by tools/fontWriter from
# Debian's DejaVu faces for every standard screen height ("fonts/<name>.<height>.bin").
set(demo_font_list ${CMAKE_SOURCE_DIR}/data/demo/fonts/fonts.blk)
set(demo_font_faces /usr/share/fonts/truetype/dejavu)
set(demo_font_stamp ${CMAKE_BINARY_DIR}/data/demo/fonts/fonts.stamp)
add_custom_command(OUTPUT ${demo_font_stamp}
  COMMAND fontWriterTool list fonts.blk ${CMAKE_BINARY_DIR}/data/demo ${demo_font_faces}
  COMMAND ${CMAKE_COMMAND} -E touch ${demo_font_stamp}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/data/demo/fonts
  DEPENDS fontWriterTool ${demo_font_list} COMMENT "Making the demo's GUI fonts")
add_custom_target(demo_fonts ALL DEPENDS ${demo_font_stamp})
add_dependencies(demo_fonts demo_data)
add_dependencies(game demo_fonts)
