# Precompiled headers: the standard library headers (and, for the tests, gtest and JSON) that
# nearly every file includes are parsed once per tree instead of once per file. Two providers
# make them, one for the libraries and one for the test executables (a header precompiled for
# position-independent library code does not serve an executable); every other target reuses
# theirs. Only with GCC: the clang (fuzz) and browser trees compile without them, so a file that
# forgets an include still fails to build there. Only in unoptimised trees (debug, asan): with
# optimisation GCC 12 also reports its false bounds warnings from inside precompiled standard
# headers.
option(BRISK_PCH "Precompile the headers every library and test shares (GCC, unoptimised)" ON)
string(TOUPPER "${CMAKE_BUILD_TYPE}" _build_type)
if(BRISK_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND _build_type STREQUAL "DEBUG"
    AND NOT CMAKE_CXX_FLAGS MATCHES "(^| )-O[1-9sgz]")
  set(BRISK_USE_PCH ON)
else()
  set(BRISK_USE_PCH OFF)
endif()

set(BRISK_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
  <cstring> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <random>
  <set> <sstream> <string> <string_view> <thread> <unordered_map> <utility> <vector>)

# The providers are built from an empty file each; their only product that matters is the header.
if(BRISK_USE_PCH)
  set(_pch_dir ${CMAKE_BINARY_DIR}/pch)
  file(CONFIGURE OUTPUT ${_pch_dir}/library_pch.cpp CONTENT "// Makes the libraries' precompiled header.\n")
  add_library(brisk_library_pch STATIC ${_pch_dir}/library_pch.cpp)
  # Its options are every target's, -Wpedantic among them (it changes what the compiler defines).
  target_link_libraries(brisk_library_pch PRIVATE brisk_warnings)
  target_precompile_headers(brisk_library_pch PRIVATE ${BRISK_PCH_HEADERS})
  if(BRISK_BUILD_TESTS)
    file(CONFIGURE OUTPUT ${_pch_dir}/test_pch.cpp CONTENT "// Makes the tests' precompiled header (main: gtest's).\n")
    add_executable(brisk_test_pch ${_pch_dir}/test_pch.cpp)
    target_link_libraries(brisk_test_pch PRIVATE GTest::gtest_main brisk_warnings)
    target_precompile_headers(brisk_test_pch PRIVATE <gtest/gtest.h> ${BRISK_PCH_HEADERS}
      <regex> <nlohmann/json.hpp>)
  endif()
endif()

# Marks the test executable TARGET for the tests' precompiled header (given by the sweep below,
# once its links are all known).
function(brisk_test_precompiled_headers target)
  set_property(TARGET ${target} PROPERTY BRISK_TEST_PCH ON)
endfunction()

# Sets OUT to the compile options and definitions a target gets from LIBS (a list of what it
# links) and what they pass on, but for what a static library links privately ($<LINK_ONLY>).
function(_brisk_inherited_flags out)
  set(_flags "")
  set(_queue ${ARGN})
  set(_seen "")
  while(_queue)
    list(POP_FRONT _queue _lib)
    if(_lib MATCHES "^\\$<LINK_ONLY:" OR _lib IN_LIST _seen)
      continue()
    endif()
    if(NOT TARGET "${_lib}")
      # An imported target of another folder cannot be read from here; pkg-config's flags can.
      if(_lib MATCHES "^PkgConfig::(.+)$")
        list(APPEND _flags $CACHE{${CMAKE_MATCH_1}_CFLAGS_OTHER})
      endif()
      continue()
    endif()
    list(APPEND _seen ${_lib})
    foreach(_property INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS)
      get_target_property(_value ${_lib} ${_property})
      if(_value)
        list(APPEND _flags ${_value})
      endif()
    endforeach()
    get_target_property(_next ${_lib} INTERFACE_LINK_LIBRARIES)
    if(_next)
      list(APPEND _queue ${_next})
    endif()
  endwhile()
  set(${out} "${_flags}" PARENT_SCOPE)
endfunction()

# Gives every static and object library of C++ defined in DIR and below the libraries'
# precompiled header, and every marked test executable the tests' (run once every folder is
# added). A target that gets a flag the standard headers read (_REENTRANT, which SDL's pkg-config
# flags define, or -pthread) is left without: the header would not fit it.
function(brisk_precompiled_headers dir)
  if(NOT BRISK_USE_PCH)
    return()
  endif()
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    get_target_property(_test ${_target} BRISK_TEST_PCH)
    if(_type STREQUAL "EXECUTABLE" AND _test AND TARGET brisk_test_pch)
      set(_provider brisk_test_pch)
    elseif(_type MATCHES "^(STATIC|OBJECT)_LIBRARY$" AND NOT _target STREQUAL "brisk_library_pch")
      set(_provider brisk_library_pch)
    else()
      continue()
    endif()
    get_target_property(_sources ${_target} SOURCES)
    if(NOT _sources MATCHES "\\.(cpp|cc)(;|$)")
      continue()
    endif()
    get_target_property(_links ${_target} LINK_LIBRARIES)
    _brisk_inherited_flags(_flags ${_links})
    foreach(_property COMPILE_OPTIONS COMPILE_DEFINITIONS)
      get_target_property(_value ${_target} ${_property})
      if(_value)
        list(APPEND _flags ${_value})
      endif()
    endforeach()
    if(_flags MATCHES "_REENTRANT|-pthread")
      continue()
    endif()
    target_precompile_headers(${_target} REUSE_FROM ${_provider})
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    brisk_precompiled_headers(${_subdir})
  endforeach()
endfunction()
