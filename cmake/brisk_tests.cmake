# How the test executables are made: brisk_add_tests and the choice of test files a tree
# compiles.

# A tree that runs only some tests (the tsan preset) names them with BRISK_TEST_SELECTION, the
# same regular expression its ctest filter uses; it then compiles only the test files that
# define or instantiate a test whose name matches. Empty: every test file.
set(BRISK_TEST_SELECTION "" CACHE STRING
  "Compile only the test files with a test whose name matches this expression (empty: all)")

# Marks the *_test.cpp files of the list SOURCES (the name of a list variable) that hold no
# selected test as not to be compiled. They stay in the target, which therefore still exists
# (its other settings still apply), and harnesses are always compiled.
function(brisk_select_test_sources sources)
  if(BRISK_TEST_SELECTION STREQUAL "")
    return()
  endif()
  set(_ws "[ \t\r\n]*")
  foreach(_src IN LISTS ${sources})
    if(NOT _src MATCHES "_test\\.cpp$")
      continue()
    endif()
    # An edit that adds or renames a test configures again, so the choice stays right.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_src})
    file(READ ${_src} _text)
    # The suite and the test of each TEST, TEST_F, TEST_P and typed test, the prefix and the
    # suite of each instantiation, written as ctest names them (Suite.Test, Prefix/Suite).
    string(REGEX MATCHALL
      "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|INSTANTIATE_TEST_SUITE_P|INSTANTIATE_TYPED_TEST_SUITE_P)\\(${_ws}[A-Za-z0-9_]*${_ws},${_ws}[A-Za-z0-9_]+"
      _macros "${_text}")
    set(_selected OFF)
    foreach(_macro IN LISTS _macros)
      string(REGEX REPLACE "[ \t\r\n]" "" _macro "${_macro}")
      string(REGEX REPLACE "^([A-Z_]+)\\(([A-Za-z0-9_]*),([A-Za-z0-9_]+)$" "\\1;\\2;\\3" _parts "${_macro}")
      list(GET _parts 0 _kind)
      list(GET _parts 1 _first)
      list(GET _parts 2 _second)
      if(_kind MATCHES "^INSTANTIATE")
        set(_name "${_first}/${_second}")
      else()
        set(_name "${_first}.${_second}")
      endif()
      if(_name MATCHES "${BRISK_TEST_SELECTION}")
        set(_selected ON)
        break()
      endif()
    endforeach()
    if(NOT _selected)
      set_source_files_properties(${_src} PROPERTIES HEADER_FILE_ONLY ON)
    endif()
  endforeach()
endfunction()

# Adds one test executable from every *_test.cpp (those BRISK_TEST_SELECTION keeps) and
# *_harness.cpp in DIR, linked to LIBS.
function(brisk_add_tests name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_harness.cpp)
  if(NOT _srcs)
    return()
  endif()
  brisk_select_test_sources(_srcs)
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock brisk_test_support brisk_warnings)
  brisk_test_precompiled_headers(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
