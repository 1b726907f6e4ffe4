# Helpers shared by the folders' CMakeLists.

# Our own warnings; JUCE's module TUs are left alone (Debian's JUCE warns in its own headers).
# CI builds with CORVEL_WERROR on: a clean build of our own code warns of nothing.
function(corvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(CORVEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One GoogleTest executable per tests/*_test.cpp, linked to LIB and the test support library.
# Files named *_stress_test.cpp also carry the "stress" label and join the stress_tests target,
# which the ThreadSanitizer pass builds and runs. Files named in CORVEL_SERIAL_TESTS (without
# .cpp) run alone: they hover the one pointer of the shared test display, which others move too.
function(corvel_add_tests dir prefix lib)
  file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(src IN LISTS test_sources)
    get_filename_component(stem ${src} NAME_WE)
    set(target ${prefix}_${stem})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${lib} corvel_test_support GTest::gmock)
    corvel_warnings(${target})
    if(stem IN_LIST CORVEL_SERIAL_TESTS)
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES RUN_SERIAL TRUE)
    elseif(stem MATCHES "_stress_test$")
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS stress)
      add_dependencies(stress_tests ${target})
    else()
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
    endif()
  endforeach()
endfunction()

# A static library of the .cpp files found under DIR (minus EXCLUDE regex matches), with
# include/ of its folder public. A folder with no sources yet gets an empty stand-in file.
function(corvel_add_library name dir)
  cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${name} STATIC ${sources})
  corvel_warnings(${name})
endfunction()
