# The fuzz_carConfig starting corpus: the demo's car parameters, engine curve and shared car
# settings behind their kind bytes ('0', '1', '2': the kind is the byte modulo 3), written into the
# folder given as the last argument.
math(EXPR last "${CMAKE_ARGC} - 1")
set(dir "${CMAKE_ARGV${last}}")
set(demo "${CMAKE_CURRENT_LIST_DIR}/../../../../data/demo/config")
foreach(pair "0;car_params.blk" "1;demo_engine.crv" "2;car_common.blk")
  list(GET pair 0 kind)
  list(GET pair 1 name)
  file(READ "${demo}/${name}" text)
  file(WRITE "${dir}/${name}" "${kind}${text}")
endforeach()
