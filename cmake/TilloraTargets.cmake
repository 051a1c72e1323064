# Helpers that keep each subsystem's CMake short: sources are picked up by folder,
# so adding a file to a subsystem never means editing a list.

# Precompiled headers: the Qt and standard headers nearly every file of a target includes.
# Each target gets the widest set its own links allow, so the engine never sees a widget header.
option(TILLORA_PCH "Precompile the common Qt and standard headers of each target" ON)
set(TILLORA_PCH_CORE
  <algorithm> <functional> <memory> <optional> <vector>
  <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList>
  <QObject> <QPointer> <QString> <QStringList> <QVariant>)
set(TILLORA_PCH_ENGINE ${TILLORA_PCH_CORE} <QColor> <QNetworkReply> <QNetworkRequest>)
set(TILLORA_PCH_WIDGETS ${TILLORA_PCH_ENGINE}
  <QComboBox> <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit> <QPainter> <QPushButton>
  <QVBoxLayout> <QWidget>)

# tillora_precompile(target CORE|ENGINE|WIDGETS [TESTS]): TESTS adds GoogleTest and QTest.
function(tillora_precompile target layer)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  # A batch reads the common headers once for several files already: the precompiled header
  # then costs more (its own compile, a 270 MB image mapped per batch) than it saves.
  if(NOT TILLORA_PCH OR TILLORA_UNITY)
    return()
  endif()
  set(headers ${TILLORA_PCH_${layer}})
  if(ARG_TESTS)
    list(APPEND headers <gtest/gtest.h> <QTest>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# The widest header set a target may precompile, read from what it links.
function(tillora_pch_layer out deps)
  if(deps MATCHES "Widgets|tillora_ui|tillora_sales|tillora_payments|tillora_visitors|tillora_hospitality")
    set(${out} WIDGETS PARENT_SCOPE)
  elseif(deps MATCHES "Qt6::Gui|tillora_core|tillora_platform")
    set(${out} ENGINE PARENT_SCOPE)
  else()
    set(${out} CORE PARENT_SCOPE)
  endif()
endfunction()

function(tillora_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.h ${folder}/*.qrc)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  tillora_pch_layer(layer "${ARG_DEPS}")
  tillora_precompile(${name} ${layer})
endfunction()

# A sanitized build runs several times slower: its tests get more time before they count as hung.
if(TILLORA_SANITIZE)
  set(TILLORA_TEST_TIMEOUT 600)
else()
  set(TILLORA_TEST_TIMEOUT 120)
endif()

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
  if(ARG_ENGINE)
    tillora_pch_layer(layer "${ARG_DEPS}")
    if(layer STREQUAL "CORE")
      set(layer ENGINE)   # the test support links the engine
    endif()
  else()
    set(layer WIDGETS)
  endif()
  tillora_precompile(${name} ${layer} TESTS)
  # No ENVIRONMENT here: the discovery script writes a list value as separate arguments, which
  # shifts every property after it (the labels and the timeout were silently lost). The test
  # mains choose the offscreen platform and the certificate folder is compiled in.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${TILLORA_TEST_TIMEOUT} LABELS ${name})
endfunction()
