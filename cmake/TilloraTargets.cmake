# Helpers that keep each subsystem's CMake short: sources are picked up by folder,
# so adding a file to a subsystem never means editing a list.

function(tillora_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.h ${folder}/*.qrc)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test executable per folder; every GoogleTest case becomes its own CTest test. ENGINE
# tests run without widgets; the others get the widget fixtures and application.
function(tillora_test name folder)
  cmake_parse_arguments(ARG "ENGINE" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h ${folder}/*.qrc)
  if(NOT sources)
    return()
  endif()
  if(ARG_ENGINE)
    add_executable(${name} ${sources} $<TARGET_OBJECTS:tillora_test_main>)
    target_link_libraries(${name} PRIVATE tillora_test_support ${ARG_DEPS})
  else()
    add_executable(${name} ${sources} $<TARGET_OBJECTS:tillora_widget_test_main>)
    target_link_libraries(${name} PRIVATE tillora_widget_test_support ${ARG_DEPS})
  endif()
  add_dependencies(${name} test_certs)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TILLORA_CERT_DIR=${TILLORA_CERT_DIR}"
               TIMEOUT 120 LABELS ${name})
endfunction()
