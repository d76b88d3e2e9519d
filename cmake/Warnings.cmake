# Project-wide warning and sanitizer flags, applied through bp_add_library/bp_add_executable.
add_library(bp_options INTERFACE)
target_compile_options(bp_options INTERFACE -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor)
if(BP_WERROR)
  target_compile_options(bp_options INTERFACE -Werror)
endif()
if(BP_TSAN)
  target_compile_options(bp_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(bp_options INTERFACE -fsanitize=thread)
endif()
if(BP_SANITIZE)
  target_compile_options(bp_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(bp_options INTERFACE -fsanitize=address,undefined)
endif()

# bp_add_library(NAME INCLUDE_ROOT <dir> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
function(bp_add_library name)
  cmake_parse_arguments(A "" "INCLUDE_ROOT" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${A_INCLUDE_ROOT})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE bp_options ${A_PRIVATE_DEPS})
endfunction()

# Test executables register with CTest through gtest_discover_tests; LABEL is
# "unit" (fast, runs under the sanitizer preset too) or "integration".
# THREADS <regex> also labels "threads" the tests whose full name (Suite.Test) matches it,
# so the ThreadSanitizer run executes them: every test that starts a thread or takes
# calls from one belongs there. THREADS ".*" labels the whole executable.
# SANITIZE labels every test of the executable "sanitize": the AddressSanitizer run
# executes them besides the unit tests (whole-process tests of the game binary).
include(GoogleTest)
function(bp_add_test name)
  cmake_parse_arguments(A "SANITIZE" "LABEL;THREADS" "SOURCES;DEPS" ${ARGN})
  if(NOT A_LABEL)
    set(A_LABEL unit)
  endif()
  # Every test starts from a fresh run's statics (tests/support/ResetRunState.cpp).
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/ResetRunState.cpp)
  target_link_libraries(${name} PRIVATE bp_options ${A_DEPS} bp_core GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} PROPERTIES LABELS ${A_LABEL} DISCOVERY_TIMEOUT 60)
  set_property(GLOBAL APPEND PROPERTY BP_TESTS_${A_LABEL} ${name})
  set(labels ${A_LABEL})
  if(A_SANITIZE)
    list(APPEND labels sanitize)
    set_property(GLOBAL APPEND PROPERTY BP_TESTS_sanitize ${name})
  endif()
  if(NOT DEFINED A_THREADS)
    set(A_THREADS "^$")
  else()
    set_property(GLOBAL APPEND PROPERTY BP_TESTS_threads ${name})
  endif()
  if(A_SANITIZE OR NOT A_THREADS STREQUAL "^$")
    # Discovery happens after the build, so the extra labels are set when CTest reads the
    # discovered list: this file is included after the one gtest_discover_tests wrote.
    # (A list given to gtest_discover_tests' PROPERTIES would be split into arguments.)
    set(labeller ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${labeller}
      "foreach(t IN LISTS ${name}_TESTS)\n"
      "  if(t MATCHES [==[${A_THREADS}]==])\n"
      "    set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${labels};threads\")\n"
      "  else()\n"
      "    set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${labels}\")\n"
      "  endif()\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labeller})
  endif()
endfunction()

# Libraries above platform/ are included by their path from the repository root
# ("game/vehicle/VehicelController.h"), but no library exports the root itself: each one
# exports a directory of its own under the build tree holding a link to its folder only,
# so a target sees exactly the folders it links. docs/layers.md has the order.
#
# bp_add_layer(NAME FOLDER <path from the root> [SOURCES ...] [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Without SOURCES the folder's *.cpp are taken; a folder with headers only gives an
# interface library.
function(bp_add_layer name)
  cmake_parse_arguments(A "" "FOLDER" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${A_FOLDER} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${A_FOLDER})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${A_FOLDER} ${root}/${A_FOLDER} SYMBOLIC)
  endif()
  set(sources ${A_SOURCES})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${A_FOLDER}/*.cpp)
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE bp_options ${A_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${A_PUBLIC_DEPS})
  endif()
endfunction()
