# The demo car's attachments (tools/attachmentsWriter, from data/demo/cars) and its lamp flares
# (tools/effectWriter, from data/demo/effects/car_lights.blk), each in a pack of its own.
set(demo_attachments_source ${CMAKE_SOURCE_DIR}/data/demo/cars/demo_car_attachments.blk)
set(demo_attachments_pack ${CMAKE_BINARY_DIR}/data/demo/res/demo_car_attachments.grp)
set(demo_car_lights_source ${CMAKE_SOURCE_DIR}/data/demo/effects/car_lights.blk)
set(demo_car_lights_pack ${CMAKE_BINARY_DIR}/data/demo/res/demo_car_lights.grp)
add_custom_command(OUTPUT ${demo_attachments_pack} ${demo_car_lights_pack}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/demo/res
  COMMAND attachmentsWriterTool pack ${demo_attachments_source} ${demo_attachments_pack} demo_car_attachments
  COMMAND effectWriterTool pack ${demo_car_lights_source} ${demo_car_lights_pack}
  DEPENDS attachmentsWriterTool effectWriterTool ${demo_attachments_source} ${demo_car_lights_source}
  COMMENT "Writing the demo car's attachments and lamp flares")
add_custom_target(demo_attachments DEPENDS ${demo_attachments_pack} ${demo_car_lights_pack})
add_dependencies(demo_attachments demo_data)
add_dependencies(game demo_attachments)
