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

# One precompiled header of Qt that every Qt target reuses.
add_library(tessaly_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(tessaly_pch PUBLIC tessaly_options Qt6::Core Qt6::Gui Qt6::Widgets)
target_precompile_headers(tessaly_pch PUBLIC
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
  <QtCore/QDateTime> <QtCore/QTimer> <QtCore/QDebug> <QtWidgets/QWidget>
  <memory> <functional> <vector> <optional> <string>)

function(tessaly_use_pch target)
  target_precompile_headers(${target} REUSE_FROM tessaly_pch)
endfunction()

# tessaly_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
function(tessaly_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE tessaly_test_support ${T_LIBS})
  tessaly_use_pch(${name})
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
