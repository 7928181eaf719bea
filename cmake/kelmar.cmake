# Helpers shared by the subsystem libraries and the tests.

# kc_add_library(name DEPENDS lib... EXCLUDE folder...): one library (shared
# in Debug builds, static otherwise) from every source of the calling folder
# (and its subfolders, less the excluded ones, which make libraries of their
# own), with precompiled Qt headers.
function(kc_add_library name)
  cmake_parse_arguments(KC "" "" "DEPENDS;PUBLIC_LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(_ex ${KC_EXCLUDE})
    list(FILTER _src EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${_ex}/")
  endforeach()
  if(NOT _src)
    # A subsystem that has no sources yet: nothing to compile.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${KC_DEPENDS} ${KC_PUBLIC_LIBS})
    return()
  endif()
  add_library(${name} ${KC_LIBRARY_TYPE} ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${KC_DEPENDS} ${KC_PUBLIC_LIBS})
  target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
  set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR})
  if(KC_LIBRARY_TYPE STREQUAL "SHARED")
    # The installed program finds its subsystems in lib/ beside it.
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${name} LIBRARY DESTINATION lib)
  endif()
endfunction()

# kc_add_tests(DIR folder LIBS lib...): one test executable per tst_*.cpp of
# tests/<folder> and its subfolders (tests/core/app/tst_startup.cpp becomes
# core_app_tst_startup, the test core/app/tst_startup), registered with CTest
# and run offscreen. Called from tests/CMakeLists.txt, so that every test
# shares the support library's precompiled header.
function(kc_add_tests)
  cmake_parse_arguments(KC "" "DIR" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${KC_DIR}/tst_*.cpp)
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    get_filename_component(_folder ${_t} DIRECTORY)
    file(RELATIVE_PATH _dir ${CMAKE_CURRENT_SOURCE_DIR} ${_folder})
    string(REPLACE "/" "_" _target "${_dir}_${_n}")
    add_executable(${_target} ${_t})
    target_link_libraries(${_target} PRIVATE kc_test_support ${KC_LIBS} kc_qt_test)
    target_precompile_headers(${_target} REUSE_FROM kc_test_support)
    # The test's moc output is included by the test itself, so the file that
    # would gather it is empty: loading the precompiled header for it would
    # cost more than the whole file.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${_target}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set_target_properties(${_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    add_test(NAME ${_dir}/${_n} COMMAND ${_target})
    set_tests_properties(${_dir}/${_n} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --single-process;KC_TEMPLATE_DB=${KC_TEMPLATE_DB};KC_DELIVERED_DB=${KC_DELIVERED_DB};KC_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      TIMEOUT 300
      LABELS "${KC_DIR};${KC_LABELS}")
  endforeach()
endfunction()
