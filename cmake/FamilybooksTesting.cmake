# fb_add_tests(<name> SOURCES <files...> LIBS <libs...> [LABEL <label>])
#
# One GoogleTest executable per folder; every TEST becomes a CTest test.
# LABEL groups tests (the engine tests carry "engine" so that the sanitizer
# build can run just those).
function(fb_add_tests name)
  if(NOT FB_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  # Test code is compiled without optimisation (the code under test keeps its
  # build type's): the tests' own code runs in well under a minute, while
  # optimising their many template-heavy files took most of the build.
  target_compile_options(${name} PRIVATE -O0)
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  set(labels "${T_LABEL}")
  if(NOT labels)
    set(labels "unit")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${labels}"
    DISCOVERY_TIMEOUT 120)
endfunction()

# fb_layer(<lib> [LABEL <label>] [DEPS <libs...>] [TEST_DEPS <libs...>])
#
# A layer folder: every *.cpp of the folder that is not a *_test.cpp goes into
# the static library <lib>; every *_test.cpp goes into the test executable
# <lib>_tests. The folder's parent is the include root, so code includes
# "platform/file.h", "tps/pager.h" and so on.
function(fb_layer lib)
  cmake_parse_arguments(L "" "LABEL" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(lib_sources ${all_sources})
  if(test_sources)
    list(REMOVE_ITEM lib_sources ${test_sources})
  endif()
  if(lib_sources)
    add_library(${lib} STATIC ${lib_sources})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${lib} PUBLIC ${L_DEPS} Threads::Threads)
  else()
    # A layer whose code is all in headers so far.
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${lib} INTERFACE ${L_DEPS} Threads::Threads)
  endif()
  if(test_sources)
    fb_add_tests(${lib}_tests SOURCES ${test_sources} LIBS ${lib} ${L_TEST_DEPS} LABEL "${L_LABEL}")
  endif()
endfunction()

# fb_add_render_tests(<name> SOURCES <files...> LIBS <libs...> [ART])
#
# Offscreen tests of windows through the Qt renderer: fb_add_tests linked
# with the renderer, their screenshots going to screenshots/ in the build
# folder (FB_SCREENSHOT_DIR). ART builds the program's artwork
# (app/art/*.png) in as Qt resources under ":/art".
function(fb_add_render_tests name)
  if(NOT FB_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(R "ART" "" "SOURCES;LIBS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  fb_add_tests(${name} SOURCES ${R_SOURCES} LIBS ${R_LIBS} fb_ui_qt)
  target_compile_definitions(${name} PRIVATE FB_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  if(R_ART)
    file(GLOB art CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/art/*.png)
    qt_add_resources(${name} ${name}_art PREFIX /art BASE ${PROJECT_SOURCE_DIR}/app/art
                     FILES ${art})
  endif()
endfunction()
