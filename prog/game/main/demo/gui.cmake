# The demo's loading-screen picture "tex/splash/main.dds" and the mouse pointer "ui/arrowcur.dds",
# written by tools/texWriters.
set(demo_splash ${CMAKE_BINARY_DIR}/data/demo/tex/splash/main.dds)
set(demo_cursor ${CMAKE_BINARY_DIR}/data/demo/ui/arrowcur.dds)
add_custom_command(OUTPUT ${demo_splash}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/tex/splash
  COMMAND texWritersTool splash ${demo_splash}
  DEPENDS texWritersTool COMMENT "Writing the demo's splash picture")
add_custom_command(OUTPUT ${demo_cursor}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/ui
  COMMAND texWritersTool cursor ${demo_cursor}
  DEPENDS texWritersTool COMMENT "Writing the demo's mouse pointer")
add_custom_target(demo_gui DEPENDS ${demo_splash} ${demo_cursor})
add_dependencies(demo_gui demo_data)
add_dependencies(game demo_gui)
