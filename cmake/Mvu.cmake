# Build helpers shared by every module folder.

set(MVU_INCLUDE_ROOT ${CMAKE_SOURCE_DIR}/prog/morvuInclude)
set(MVU_WARNINGS -Wall -Wextra)
# __FILE__ (assertions, the few direct uses) never carries the build machine's folders.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(MVU_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(MVU_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(MVU_FUZZ)
  # Coverage for the libraries too, so fuzz targets see the code they drive; other programs (the
  # writers that make the starting corpora) link the coverage hooks without the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

# mvu_keep_libraries_loaded(executable): in the sanitizer build, the program never unloads a library
# (cmake/keep_libraries_loaded.cpp).
function(mvu_keep_libraries_loaded name)
  if(MVU_SANITIZE)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/keep_libraries_loaded.cpp)
  endif()
endfunction()

# mvu_library(name SOURCES ... [DEPS ...] [PUBLIC_INCLUDE dir])
# A static library named after its folder; public headers come from prog/morvuInclude.
function(mvu_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${MVU_INCLUDE_ROOT} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MVU_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# mvu_test(name SOURCES ... [DEPS ...]): a GoogleTest program registered with ctest.
# Each test process runs in a fresh folder of its own under the build tree.
function(mvu_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${MVU_INCLUDE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MVU_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} mvu_test_main Threads::Threads)
  mvu_keep_libraries_loaded(${name})
  set(work ${CMAKE_BINARY_DIR}/testwork/${name})
  file(MAKE_DIRECTORY ${work})
  # The headless drivers are chosen by the test entry (cmake/test_main.cpp). PROPERTIES go to every
  # case (a resource lock, for instance).
  if(A_PROPERTIES)
    gtest_discover_tests(${name} WORKING_DIRECTORY ${work} DISCOVERY_TIMEOUT 60 PROPERTIES ${A_PROPERTIES})
  else()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${work} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# mvu_fuzzer(name SOURCES ... [DEPS ...]): a libFuzzer target, built only with MVU_FUZZ.
function(mvu_fuzzer name)
  if(NOT MVU_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${MVU_INCLUDE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_DEPS} -fsanitize=fuzzer)
  mvu_keep_libraries_loaded(${name})
  set_property(GLOBAL APPEND PROPERTY MVU_FUZZERS ${name})
endfunction()

# mvu_benchmark(name SOURCES ... [DEPS ...]): a Google Benchmark program in bench/.
function(mvu_benchmark name)
  if(NOT MVU_BENCH OR MVU_SANITIZE OR MVU_TSAN)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${MVU_INCLUDE_ROOT})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

include(GoogleTest)

# Adds every subfolder of the current folder that has a CMakeLists.txt, in name order.
function(mvu_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# mvu_writer_tool(name SOURCES ... [DEPS ...]): the command-line program of the writer library `name`,
# built under the same name.
function(mvu_writer_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name}Tool ${A_SOURCES})
  set_target_properties(${name}Tool PROPERTIES OUTPUT_NAME ${name})
  target_compile_options(${name}Tool PRIVATE ${MVU_WARNINGS})
  target_link_libraries(${name}Tool PRIVATE ${name} ${A_DEPS})
endfunction()

# mvu_fuzz_corpus(fuzz_target COMMAND program args...): writes a fuzz target's starting corpus at build
# time, in the fuzz build only; the corpus folder is passed as the command's last argument.
function(mvu_fuzz_corpus target)
  if(NOT MVU_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "COMMAND" ${ARGN})
  list(GET A_COMMAND 0 program)
  set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${target})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_corpus.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${corpus}
    COMMAND ${A_COMMAND} ${corpus}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${program} COMMENT "Writing the ${target} starting corpus")
  add_custom_target(${target}_corpus ALL DEPENDS ${stamp})
endfunction()
