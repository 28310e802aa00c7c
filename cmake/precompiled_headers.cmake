# Precompiled headers: the standard library headers (and, for the tests, gtest and JSON) that
# nearly every file includes are parsed once per tree instead of once per file. Two providers
# make them, one for the libraries and one for the test executables (a header precompiled for
# position-independent library code does not serve an executable); every other target reuses
# theirs. Only with GCC: the clang (fuzz) and browser trees compile without them, so a file that
# forgets an include still fails to build there.
option(BRISK_PCH "Precompile the headers every library and test shares (GCC)" ON)
if(BRISK_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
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

# Gives the test executable TARGET the tests' precompiled header.
function(brisk_test_precompiled_headers target)
  if(BRISK_USE_PCH AND TARGET brisk_test_pch)
    target_precompile_headers(${target} REUSE_FROM brisk_test_pch)
  endif()
endfunction()

# Gives every static and object library of C++ defined in DIR and below the libraries'
# precompiled header (the tree's own; run once every folder is added).
function(brisk_library_precompiled_headers dir)
  if(NOT BRISK_USE_PCH)
    return()
  endif()
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type MATCHES "^(STATIC|OBJECT)_LIBRARY$" OR _target STREQUAL "brisk_library_pch")
      continue()
    endif()
    get_target_property(_sources ${_target} SOURCES)
    if(_sources MATCHES "\\.(cpp|cc)(;|$)")
      target_precompile_headers(${_target} REUSE_FROM brisk_library_pch)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    brisk_library_precompiled_headers(${_subdir})
  endforeach()
endfunction()
