# Helpers shared by the folders' CMakeLists.

# Our own warnings; JUCE's module TUs are left alone (Debian's JUCE warns in its own headers).
function(corvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# One GoogleTest executable per tests/*_test.cpp, linked to LIB and the test support library.
# Files named *_stress_test.cpp also carry the "stress" label and join the stress_tests target,
# which the ThreadSanitizer pass builds and runs.
function(corvel_add_tests dir prefix lib)
  file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(src IN LISTS test_sources)
    get_filename_component(stem ${src} NAME_WE)
    set(target ${prefix}_${stem})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${lib} corvel_test_support GTest::gmock)
    corvel_warnings(${target})
    if(stem MATCHES "_stress_test$")
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS stress)
      add_dependencies(stress_tests ${target})
    else()
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
    endif()
  endforeach()
endfunction()
