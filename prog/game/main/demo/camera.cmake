# The demo's camera path for the animated camera: "demo_camera_orbit", a circle 7 m around the car
# 2.5 m up, written by tools/animWriter into its own pack.
set(demo_camera_pack ${CMAKE_BINARY_DIR}/data/demo/res/demo_camera.grp)
add_custom_command(OUTPUT ${demo_camera_pack}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/res
  COMMAND animWriterTool orbit ${demo_camera_pack} demo_camera_orbit 7 2.5 16
  DEPENDS animWriterTool COMMENT "Writing the demo's camera path")
add_custom_target(demo_camera ALL DEPENDS ${demo_camera_pack})
add_dependencies(game demo_camera)
