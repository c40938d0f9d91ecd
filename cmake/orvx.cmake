# Drops from a source list the files of sub-folders that are libraries of
# their own (they have a CMakeLists.txt).
function(orvx_drop_nested_libraries out)
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  set(kept ${ARGN})
  foreach(cmake_file ${nested})
    get_filename_component(dir ${cmake_file} DIRECTORY)
    list(FILTER kept EXCLUDE REGEX "^${dir}/")
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# The project's libraries are static; the sanitizer builds make them shared
# (ORVX_SHARED_LIBS), because every test program otherwise carries its own
# copy of the instrumented code: 12 GB of programs where the shared form needs
# a tenth. A shared build installs its libraries in lib/orvx, where the
# installed programs look for them.
if(ORVX_SHARED_LIBS)
  set(ORVX_LIBRARY_KIND SHARED)
  set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/orvx")
else()
  set(ORVX_LIBRARY_KIND STATIC)
endif()
function(orvx_install_library name)
  if(ORVX_SHARED_LIBS)
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/orvx)
  endif()
endfunction()

# orvx_library(NAME DEPS...): one library per folder, made of every .cpp below
# the folder except those in tests/ and bench/ sub-folders and in sub-folders
# that are libraries of their own.
function(orvx_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  list(FILTER srcs EXCLUDE REGEX "/bench/")
  orvx_drop_nested_libraries(srcs ${srcs})
  add_library(${name} ${ORVX_LIBRARY_KIND} ${srcs})
  orvx_install_library(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# orvx_tests(LIB [EXCLUDE regex]): one test executable per library, made of
# tests/*.cpp (less the files the regex matches).
# Tests whose name contains "Long" get the ctest label "long".
function(orvx_tests lib)
  if(NOT ORVX_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "" "EXCLUDE" "" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  orvx_drop_nested_libraries(srcs ${srcs})
  if(arg_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${arg_EXCLUDE}")
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${lib}_tests ${srcs})
  target_link_libraries(${lib}_tests PRIVATE ${lib} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${lib}_tests PRIVATE
    ORVX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    ORVX_SHARED_REFCASES="${PROJECT_SOURCE_DIR}/../shared/refcases")
  gtest_discover_tests(${lib}_tests
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ORVX_TEST_ENVIRONMENT} LABELS ${lib}
    DISCOVERY_TIMEOUT 60)
endfunction()

# The environment every test runs in: the project's own fonts only (see the
# root CMakeLists.txt). Given to gtest_discover_tests as PROPERTIES, and laid
# on the plain tests of a folder by orvx_test_environment() at its end.
set(ORVX_TEST_ENVIRONMENT ENVIRONMENT_MODIFICATION "FONTCONFIG_FILE=set:${PROJECT_BINARY_DIR}/test-fonts/fonts.conf")
function(orvx_test_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 "FONTCONFIG_FILE=set:${PROJECT_BINARY_DIR}/test-fonts/fonts.conf")
  endforeach()
endfunction()
