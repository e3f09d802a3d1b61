# Small helpers so each folder's CMakeLists.txt stays a few lines.
include_guard(GLOBAL)
include(GoogleTest)

add_library(tessaly_options INTERFACE)
# Aggregates with defaults are filled partly on purpose.
target_compile_options(tessaly_options INTERFACE -Wall -Wextra -Wno-unused-parameter
  -Wno-missing-field-initializers)
target_compile_definitions(tessaly_options INTERFACE
  QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)
if(TESSALY_SANITIZE)
  target_compile_options(tessaly_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tessaly_options INTERFACE -fsanitize=address,undefined)
endif()

# tessaly_bind_own_calls(<target>): a call inside the library binds to the library's own
# definition when it is linked, so the loader looks up only what crosses a library boundary; the
# application libraries' calls to themselves were a large share of its work before the first
# frame. Data (vtables, type information, meta-objects) is still looked up, so a program that
# copies it shares one instance.
function(tessaly_bind_own_calls target)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(${target} PRIVATE LINKER:-Bsymbolic-functions)
  endif()
endfunction()

# Precompiled headers of Qt that every Qt target reuses: one for the logic, which sees no widget,
# and one with the widget base for the screens.
add_library(tessaly_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(tessaly_pch PUBLIC tessaly_options Qt6::Core Qt6::Gui)
target_precompile_headers(tessaly_pch PUBLIC
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
  <QtCore/QDateTime> <QtCore/QTimer> <QtCore/QDebug>
  <memory> <functional> <vector> <optional> <string>)
add_library(tessaly_pch_ui OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(tessaly_pch_ui PUBLIC tessaly_options Qt6::Core Qt6::Gui Qt6::Widgets)
target_precompile_headers(tessaly_pch_ui PUBLIC
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
  <QtCore/QDateTime> <QtCore/QTimer> <QtCore/QDebug> <QtWidgets/QWidget>
  <memory> <functional> <vector> <optional> <string>)

# tessaly_use_pch(<target> [UI]): UI for a target that links Qt Widgets.
function(tessaly_use_pch target)
  if("UI" IN_LIST ARGN)
    target_precompile_headers(${target} REUSE_FROM tessaly_pch_ui)
  else()
    target_precompile_headers(${target} REUSE_FROM tessaly_pch)
  endif()
endfunction()

# tessaly_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# A test that links the screens' side (tessaly_app_ui, the host, the engine's view or Qt Widgets)
# runs under a widget application with the widget harness; every other test links the logic alone.
function(tessaly_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(_ui OFF)
  foreach(_lib IN LISTS T_LIBS)
    if(_lib MATCHES "^(tessaly_app_ui|tessaly_host_core|tessaly_engine_view|tessaly_host_core|Qt6::Widgets|Qt6::PrintSupport)$")
      set(_ui ON)
    endif()
  endforeach()
  if(_ui)
    target_link_libraries(${name} PRIVATE tessaly_test_support_ui ${T_LIBS})
    tessaly_use_pch(${name} UI)
  else()
    target_link_libraries(${name} PRIVATE tessaly_test_support tessaly_test_main ${T_LIBS})
    tessaly_use_pch(${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}"
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSALY_BIN_DIR=${TESSALY_BIN_DIR}")
endfunction()
