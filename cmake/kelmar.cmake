# Helpers shared by the subsystem libraries and the tests.

# kc_add_library(name DEPENDS lib... EXCLUDE folder...): one library (shared
# in Debug builds, static otherwise) from every source of the calling folder
# (and its subfolders, less the excluded ones, which make libraries of their
# own), with precompiled Qt headers, its units compiled in batches
# (kc_unity_sources below).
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
  if(KC_UNITY_BUILD)
    # After the folder's CMakeLists.txt, which may still add sources or give
    # a source properties of its own.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL kc_unity_sources ${name})")
  endif()
  if(KC_LIBRARY_TYPE STREQUAL "SHARED")
    # The installed program finds its subsystems in lib/ beside it.
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${name} LIBRARY DESTINATION lib)
  endif()
endfunction()

# kc_unity_sources(target): compiles the units of a library in batches of
# up to KC_UNITY_BATCH units of one folder each, one translation unit per
# batch, so that the Qt headers, the debug information of their types and
# the templates they instantiate are compiled once per batch instead of once
# per unit. CMake's own unity build includes the units by absolute path,
# which would give every clone its own ccache keys; these batch files
# include them by their path below the source folder. A unit that cannot
# share a translation unit (a source with compile definitions of its own, or
# one marked SKIP_UNITY_BUILD_INCLUSION) is compiled on its own. A unit in a
# batch must not reuse a name that another unit of its folder defines in an
# anonymous namespace or as static.
function(kc_unity_sources target)
  get_target_property(_all ${target} SOURCES)
  set(_units "")
  foreach(_s ${_all})
    if(NOT _s MATCHES "\\.cpp$" OR _s MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(_abs ${_s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_source_file_property(_defs ${_abs} COMPILE_DEFINITIONS)
    get_source_file_property(_opts ${_abs} COMPILE_OPTIONS)
    get_source_file_property(_skip ${_abs} SKIP_UNITY_BUILD_INCLUSION)
    if(_defs OR _opts OR _skip OR NOT _abs MATCHES "^${PROJECT_SOURCE_DIR}/")
      continue()
    endif()
    list(APPEND _units ${_abs})
  endforeach()
  list(SORT _units)
  set(_batches "")
  set(_content "")
  set(_count 0)
  set(_folder "")
  set(_index 0)
  set(_members "")
  list(APPEND _units "<end>")
  foreach(_u ${_units})
    get_filename_component(_dir ${_u} DIRECTORY)
    if(_count GREATER 0 AND (_count EQUAL KC_UNITY_BATCH OR NOT _dir STREQUAL _folder OR _u STREQUAL "<end>"))
      if(_count GREATER 1)
        set(_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/batch_${_index}.cpp)
        file(CONFIGURE OUTPUT ${_file} CONTENT
             "// The units of one folder of ${target}, compiled together (kc_unity_sources).\n${_content}")
        list(APPEND _batches ${_file})
        set_source_files_properties(${_members} PROPERTIES HEADER_FILE_ONLY ON)
        math(EXPR _index "${_index} + 1")
      endif()
      set(_content "")
      set(_count 0)
      set(_members "")
    endif()
    if(_u STREQUAL "<end>")
      break()
    endif()
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_u})
    string(APPEND _content "#include \"${_rel}\"\n")
    list(APPEND _members ${_u})
    set(_folder ${_dir})
    math(EXPR _count "${_count} + 1")
  endforeach()
  target_sources(${target} PRIVATE ${_batches})
endfunction()

# kc_add_tests(DIR folder LIBS lib... ALONE test...): the tests of
# tests/<folder> and its subfolders, one test per tst_*.cpp
# (tests/core/app/tst_startup.cpp is the test core/app/tst_startup), all in
# one program (core_tests) that runs the test its first argument names in a
# process of its own: one program links and runs its code generators once
# for the folder instead of once per test. A test named in ALONE (e.g.
# app/tst_startup) gets a program of its own instead (core_app_tst_startup),
# for a library that only it links. Registered with CTest, run offscreen.
# Called from tests/CMakeLists.txt, so that every test shares the support
# library's precompiled header.
function(kc_add_tests)
  cmake_parse_arguments(KC "" "DIR" "LIBS;LABELS;ALONE" ${ARGN})
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${KC_DIR}/tst_*.cpp)
  list(SORT _tests)
  string(REPLACE "/" "_" _program "${KC_DIR}_tests")
  set(_shared "")
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    get_filename_component(_folder ${_t} DIRECTORY)
    file(RELATIVE_PATH _dir ${CMAKE_CURRENT_SOURCE_DIR} ${_folder})
    file(RELATIVE_PATH _own ${CMAKE_CURRENT_SOURCE_DIR}/${KC_DIR} ${_folder}/${_n})
    set(_name ${_dir}/${_n})
    set_source_files_properties(${_t} PROPERTIES COMPILE_DEFINITIONS KC_TEST_NAME="${_name}")
    if(_own IN_LIST KC_ALONE)
      string(REPLACE "/" "_" _target "${_name}")
      _kc_test_program(${_target} ${_t})
    else()
      list(APPEND _shared ${_t})
      set(_target ${_program})
    endif()
    add_test(NAME ${_name} COMMAND ${_target} ${_name})
    set_property(GLOBAL PROPERTY KC_TEST_PROGRAM_${_name} ${_target})
    set_tests_properties(${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --single-process;KC_TEMPLATE_DB=${KC_TEMPLATE_DB};KC_DELIVERED_DB=${KC_DELIVERED_DB};KC_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      LABELS "${KC_DIR};${KC_LABELS}")
    kc_tests_timeout(600 ${_name})
  endforeach()
  if(_shared)
    _kc_test_program(${_program} ${_shared})
  endif()
endfunction()

# The limit of the tests given, in seconds: CTest's, and QtTest's own for a
# test function (QTEST_FUNCTION_TIMEOUT, 300 s unless set), which must not
# come first: on a machine loaded far beyond its cores QtTest's watchdog
# may miss the end of a function and count on over the next ones (it ended
# the change order with "Test function timed out" after 420 s at a load of
# 21 on 8 cores). 600 s for each test of kc_add_tests: a test that takes
# under a minute on idle cores takes up to five on a machine loaded so.
function(kc_tests_timeout seconds)
  math(EXPR _ms "${seconds} * 1000")
  foreach(_t ${ARGN})
    get_test_property(${_t} ENVIRONMENT _env)
    if(NOT _env)
      set(_env "")
    endif()
    list(FILTER _env EXCLUDE REGEX "^QTEST_FUNCTION_TIMEOUT=")
    list(APPEND _env "QTEST_FUNCTION_TIMEOUT=${_ms}")
    set_tests_properties(${_t} PROPERTIES TIMEOUT ${seconds} ENVIRONMENT "${_env}")
  endforeach()
endfunction()

# Runs tests of kc_add_tests once more in another time zone (test name
# "<test>@<zone>"), with their environment, limit, labels and locks.
function(kc_add_zone_tests zone)
  string(REGEX REPLACE ".*/" "" _short ${zone})
  foreach(_t ${ARGN})
    get_property(_program GLOBAL PROPERTY KC_TEST_PROGRAM_${_t})
    if(NOT _program)
      message(FATAL_ERROR "kc_add_zone_tests: no test ${_t}")
    endif()
    get_test_property(${_t} ENVIRONMENT _env)
    get_test_property(${_t} LABELS _labels)
    get_test_property(${_t} RESOURCE_LOCK _lock)
    get_test_property(${_t} TIMEOUT _timeout)
    add_test(NAME ${_t}@${_short} COMMAND ${_program} ${_t})
    set_tests_properties(${_t}@${_short} PROPERTIES ENVIRONMENT "${_env};TZ=${zone}" LABELS "${_labels};zone"
                         TIMEOUT ${_timeout})
    if(_lock)
      set_tests_properties(${_t}@${_short} PROPERTIES RESOURCE_LOCK "${_lock}")
    endif()
  endforeach()
endfunction()

# A test program of kc_add_tests from the given tests, with the libraries of
# the calling kc_add_tests (KC_LIBS).
function(_kc_test_program target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE kc_test_support ${KC_LIBS} kc_qt_test)
  target_precompile_headers(${target} REUSE_FROM kc_test_support)
  # Each test includes its own moc output, so the file that would gather the
  # rest is empty: loading the precompiled header for it would cost more
  # than the whole file.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  # A test file added to a folder after the first build must go through moc
  # too, but the code generator's step knows only the files it ran on last
  # time: when the program's files change, its mark of the last run goes, so
  # that the step runs again.
  set(_list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen_sources.txt)
  string(REPLACE ";" "\n" _list "${ARGN}")
  set(_old "")
  if(EXISTS ${_list_file})
    file(READ ${_list_file} _old)
  endif()
  if(NOT _old STREQUAL _list)
    file(WRITE ${_list_file} "${_list}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
