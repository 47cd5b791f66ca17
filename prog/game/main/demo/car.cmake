# The demo car's pack (PhysCar, its PhysObj body, PhysSys box and the paintable form of the body
# model in data/demo/models/car_body.blk), written by tools/physCarWriter.
set(demo_car_body_source ${CMAKE_SOURCE_DIR}/data/demo/models/car_body.blk)
set(demo_car_pack ${CMAKE_BINARY_DIR}/data/demo/res/demo_car.grp)
add_custom_command(OUTPUT ${demo_car_pack}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/res
  COMMAND physCarWriterTool demo ${demo_car_pack} ${demo_car_body_source}
  DEPENDS physCarWriterTool ${demo_car_body_source} COMMENT "Writing the demo car's pack")
add_custom_target(demo_car ALL DEPENDS ${demo_car_pack})
add_dependencies(game demo_car)
# The demo car's marks test drives the car of the written pack; the pack test indexes every pack
# the game's data targets write.
if(TARGET demoCarMarks_test)
  add_dependencies(demoCarMarks_test demo_car)
endif()
if(TARGET demoPacks_test)
  add_dependencies(demoPacks_test game)
endif()
# The level's loose crate (a PhysObj over a PhysSys box, drawn with data/demo/models/crate.blk).
set(demo_crate_source ${CMAKE_SOURCE_DIR}/data/demo/models/crate.blk)
set(demo_crate_pack ${CMAKE_BINARY_DIR}/data/demo/res/demo_crate.grp)
add_custom_command(OUTPUT ${demo_crate_pack}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/res
  COMMAND physCarWriterTool crate ${demo_crate_pack} ${demo_crate_source}
  DEPENDS physCarWriterTool ${demo_crate_source} COMMENT "Writing the demo crate's pack")
add_custom_target(demo_crate ALL DEPENDS ${demo_crate_pack})
add_dependencies(game demo_crate)
