# Shared build settings: wxWidgets through wx-config, warnings, sanitizers,
# one precompiled header reused by every target, and the library helper.

find_program(WX_CONFIG NAMES wx-config REQUIRED)
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

function(orvik_wx_query out)
  execute_process(COMMAND ${WX_CONFIG} ${ARGN} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(value UNIX_COMMAND "${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

orvik_wx_query(WX_CXXFLAGS --cxxflags)
orvik_wx_query(WX_BASE_LIBS --libs base,net,xml)
orvik_wx_query(WX_GUI_LIBS --libs std,stc,aui,html,net,xml)

# Pure logic links only these; windows link orvik_wx_gui on top.
add_library(orvik_wx_base INTERFACE)
target_compile_options(orvik_wx_base INTERFACE ${WX_CXXFLAGS})
target_link_libraries(orvik_wx_base INTERFACE ${WX_BASE_LIBS})

find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)

add_library(orvik_wx_gui INTERFACE)
target_link_libraries(orvik_wx_gui INTERFACE orvik_wx_base ${WX_GUI_LIBS} PkgConfig::GTK3)

add_compile_options(-Wall -Wextra -Wpedantic)
if(ORVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ORVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORVIK_FUZZ needs clang: configure with CXX=clang++")
  endif()
  if(ORVIK_TESTS)
    message(FATAL_ERROR "ORVIK_FUZZ builds the fuzz targets alone: configure with -DORVIK_TESTS=OFF")
  endif()
  # The libraries carry the fuzzer's coverage instrumentation too, so the
  # targets link the very libraries the program links.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

set(ORVIK_SOURCE_DATA_DIR "${PROJECT_SOURCE_DIR}/data")

# Precompiled headers, each compiled once and reused. Libraries and the
# logic tests get wxBase headers only: a GUI header in their precompiled
# header would make every object reference GUI type information (UBSan's
# vptr check), and the logic tests must link without wx core.
add_library(orvik_pch OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch.cpp")
target_link_libraries(orvik_pch PUBLIC orvik_wx_base)
target_precompile_headers(orvik_pch PRIVATE "${PROJECT_SOURCE_DIR}/cmake/orvik_pch.h")

add_library(orvik_pch_gui OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch.cpp")
target_link_libraries(orvik_pch_gui PUBLIC orvik_wx_base)
target_precompile_headers(orvik_pch_gui PRIVATE "${PROJECT_SOURCE_DIR}/cmake/orvik_pch_gui.h")

# orvik_library(name SOURCES ... DEPENDS ...): one static library per folder.
function(orvik_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder whose code has not been written yet still names its library.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE orvik_wx_base ${ARG_DEPENDS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC orvik_wx_base ${ARG_DEPENDS})
  target_precompile_headers(${name} REUSE_FROM orvik_pch)
endfunction()
