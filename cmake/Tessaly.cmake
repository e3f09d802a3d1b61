# Small helpers so each folder's CMakeLists.txt stays a few lines.
include_guard(GLOBAL)
include(GoogleTest)

add_library(tessaly_options INTERFACE)
# Aggregates with defaults are filled partly on purpose.
target_compile_options(tessaly_options INTERFACE -Wall -Wextra -Wno-unused-parameter
  -Wno-missing-field-initializers)
target_compile_definitions(tessaly_options INTERFACE
  QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)
# __FILE__ (in every test assertion) names the file relative to the source tree, so a unit
# compiled in another clone of the tree is the same to the compiler cache.
target_compile_options(tessaly_options INTERFACE "-fmacro-prefix-map=${PROJECT_SOURCE_DIR}=.")
# clang stamps a precompiled header with the time it was made, and the compiler cache refuses
# every unit that uses such a header: without this no clang unit is ever taken from the cache.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(tessaly_options INTERFACE "SHELL:-Xclang -fno-pch-timestamp")
endif()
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
# and one with the widget base for the screens. A batch build takes none: a batch parses its Qt
# headers once anyway (one batch: 49.9 s with, 46.6 s without), and the header holds its build
# folder's absolute paths, so no unit using it was ever found in the compiler cache from another
# clone.
set(TESSALY_USE_PCH ON)
if(TESSALY_UNITY_BUILD)
  set(TESSALY_USE_PCH OFF)
endif()
set(_tessaly_pch_headers
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
  <QtCore/QDateTime> <QtCore/QTimer> <QtCore/QDebug>
  <memory> <functional> <vector> <optional> <string>)
function(tessaly_pch_target name)
  add_library(${name} OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch_dummy.cpp)
  target_link_libraries(${name} PUBLIC tessaly_options ${ARGN})
  set(_headers ${_tessaly_pch_headers})
  if("Qt6::Widgets" IN_LIST ARGN)
    list(APPEND _headers <QtWidgets/QWidget>)
  endif()
  target_precompile_headers(${name} PUBLIC ${_headers})
endfunction()
if(TESSALY_USE_PCH)
  tessaly_pch_target(tessaly_pch Qt6::Core Qt6::Gui)
  tessaly_pch_target(tessaly_pch_ui Qt6::Core Qt6::Gui Qt6::Widgets)
endif()

# Test code may compile at an optimisation of its own: at -O0 a batch of tests compiles in less
# than half the time it takes at -O1, while the code under test keeps the build's own level.
set(TESSALY_TEST_OPTIMIZE "" CACHE STRING "Optimisation flag of the test programs alone, e.g. -O0")
if(TESSALY_TEST_OPTIMIZE AND TESSALY_USE_PCH)
  # A precompiled header is only taken by units compiled with its own optimisation.
  tessaly_pch_target(tessaly_pch_test Qt6::Core Qt6::Gui)
  tessaly_pch_target(tessaly_pch_test_ui Qt6::Core Qt6::Gui Qt6::Widgets)
  target_compile_options(tessaly_pch_test PRIVATE ${TESSALY_TEST_OPTIMIZE})
  target_compile_options(tessaly_pch_test_ui PRIVATE ${TESSALY_TEST_OPTIMIZE})
endif()

# A batch build names, per target, the headers a build of one file at a time would precompile,
# so scripts/check-includes compiles each source alone as that build does.
function(_tessaly_note_pch target)
  set(_headers ${_tessaly_pch_headers})
  if("UI" IN_LIST ARGN)
    list(APPEND _headers <QtWidgets/QWidget>)
  endif()
  list(JOIN _headers "\n" _lines)
  file(WRITE ${CMAKE_BINARY_DIR}/pch-headers/${target}.txt "${_lines}\n")
endfunction()

# tessaly_use_pch(<target> [UI]): UI for a target that links Qt Widgets.
function(tessaly_use_pch target)
  if(NOT TESSALY_USE_PCH)
    _tessaly_note_pch(${target} ${ARGN})
    return()
  endif()
  if("UI" IN_LIST ARGN)
    target_precompile_headers(${target} REUSE_FROM tessaly_pch_ui)
  else()
    target_precompile_headers(${target} REUSE_FROM tessaly_pch)
  endif()
endfunction()

# tessaly_test_code(<target> [UI]): a test program or test library, at the tests' optimisation.
function(tessaly_test_code target)
  if(NOT TESSALY_TEST_OPTIMIZE)
    tessaly_use_pch(${target} ${ARGN})
    return()
  endif()
  target_compile_options(${target} PRIVATE ${TESSALY_TEST_OPTIMIZE})
  if(NOT TESSALY_USE_PCH)
    _tessaly_note_pch(${target} ${ARGN})
    return()
  endif()
  if("UI" IN_LIST ARGN)
    target_precompile_headers(${target} REUSE_FROM tessaly_pch_test_ui)
  else()
    target_precompile_headers(${target} REUSE_FROM tessaly_pch_test)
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
    tessaly_test_code(${name} UI)
  else()
    target_link_libraries(${name} PRIVATE tessaly_test_support tessaly_test_main ${T_LIBS})
    tessaly_test_code(${name})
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
