# One set of flags for every library, program and test of the project.
function(zorvo_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
  # g++ 12 reports std::string copies as overlapping memcpy at -O3 (a known false positive).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # wasm32 has a 32-bit size_t: the 64-bit file offsets that index bytes already held in
  # memory (a std::string of the whole base) always fit, which -Wconversion reports one by one.
  if(EMSCRIPTEN)
    target_compile_options(${target} PRIVATE -Wno-shorten-64-to-32)
  endif()
  if(ZORVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# zorvo_library(name SOURCES...): a small static library whose headers are included
# from the project root, as "screen/display.h".
function(zorvo_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  zorvo_flags(${name})
endfunction()

# zorvo_test(name SOURCES... LIBS libs...): one GoogleTest executable registered with ctest.
function(zorvo_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZORVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZORVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  zorvo_flags(${name})
  gtest_discover_tests(${name} TEST_PREFIX "${name}." WORKING_DIRECTORY ${PROJECT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
