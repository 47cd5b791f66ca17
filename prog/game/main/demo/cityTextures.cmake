# The demo city's textures, painted by tools/texPainter from data/demo/textures/city.tex.blk into
# levels/tex/ beside the level, which takes them in (texture{ file }).
# Written before level.cmake reads demo_texture_files (the parts are included in name order).
set(demo_texture_source ${CMAKE_SOURCE_DIR}/data/demo/textures/city.tex.blk)
set(demo_texture_folder ${CMAKE_BINARY_DIR}/data/demo/levels/tex)
set(demo_texture_files)
foreach(name asphalt grass facade lampPole lampHead sky border carShadow carShadowFade)
  list(APPEND demo_texture_files ${demo_texture_folder}/${name}.dds)
endforeach()
add_custom_command(OUTPUT ${demo_texture_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_texture_folder}
  COMMAND texPainterTool ${demo_texture_source} ${demo_texture_folder}
  DEPENDS texPainterTool ${demo_texture_source}
  COMMENT "Painting the demo city's textures")
