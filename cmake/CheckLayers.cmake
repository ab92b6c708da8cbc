# The layering rule, checked over the source tree: no file includes a header of a higher layer, no library
# includes another library's private (src/) header, no test includes a private header of a layer other than
# the one it tests, and inside each module library no subsystem folder includes a header of a higher folder
# (the order is cmake/ModuleFolders.cmake). Run as `cmake -DROOT=<source dir> -P CheckLayers.cmake`; fails
# listing every offending include.
#
# Layers, lowest first: win < host System < ObjectModeler < XML < Documents < UI < Automation < Integration
# < PDM client and siblings < module < applications. Tests take the layer they test; the shared test
# support, the end-to-end suites and the benchmarks stand above everything and may include anything public;
# the module suites' fixtures in tests/support/module are the module's.

cmake_minimum_required(VERSION 3.20)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: pass -DROOT=<source dir>")
endif()

# Folder prefix -> rank; the first prefix that matches a path gives its layer.
set(layers
  "platform/win/=0" "platform/host/System/=1" "platform/host/ObjectModeler/=2" "platform/host/XML/=3"
  "platform/host/Documents/=4" "platform/host/UI/=5" "platform/host/Automation/=6" "platform/host/Integration/=7"
  "platform/pdm/=8" "platform/siblings/=8"
  "PublicInterfaces/=9" "KORVtiDLL.m/=9" "KORVtiCommands.m/=9" "KORVtiLargeAssembly.m/=9"
  "apps/=10")
set(top_rank 10)

# The subsystem folders of the module libraries; the order is the project's, whatever tree is checked.
include("${CMAKE_CURRENT_LIST_DIR}/ModuleFolders.cmake")

function(layer_of path out)
  set(rank -1)
  set(p "${path}")
  # A test has the layer of the folder it mirrors; the module suites' own fixtures are the module's.
  if(p MATCHES "^tests/support/module/(.*)$")
    set(p "KORVtiDLL.m/${CMAKE_MATCH_1}")
  elseif(p MATCHES "^tests/platform/(.*)$")
    set(p "platform/${CMAKE_MATCH_1}")
  elseif(p MATCHES "^tests/(KORVti[A-Za-z]+)/(.*)$")
    set(p "${CMAKE_MATCH_1}.m/${CMAKE_MATCH_2}")
  elseif(p MATCHES "^tests/apps/(.*)$")
    set(p "apps/${CMAKE_MATCH_1}")
  elseif(p MATCHES "^(tests|bench)/")
    set(${out} ${top_rank} PARENT_SCOPE)
    return()
  endif()
  foreach(entry IN LISTS layers)
    string(REPLACE "=" ";" fields "${entry}")
    list(GET fields 0 prefix)
    list(GET fields 1 r)
    string(LENGTH "${prefix}" n)
    string(SUBSTRING "${p}" 0 ${n} head)
    if(head STREQUAL prefix)
      set(rank ${r})
      break()
    endif()
  endforeach()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# The library folder a private header belongs to: the part of its path before "/src/".
function(library_of path out)
  if(path MATCHES "^(.*)/src/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE headers RELATIVE "${ROOT}" LIST_DIRECTORIES false
  "${ROOT}/platform/*.h" "${ROOT}/PublicInterfaces/*.h" "${ROOT}/KORVti*.m/*.h" "${ROOT}/apps/*.h"
  "${ROOT}/tests/*.h")
foreach(h IN LISTS headers)
  get_filename_component(name "${h}" NAME)
  string(MAKE_C_IDENTIFIER "${name}" key)
  if(DEFINED owner_${key})
    message(FATAL_ERROR "CheckLayers: two headers named ${name}: ${owner_${key}} and ${h}")
  endif()
  set(owner_${key} "${h}")
endforeach()

# The module library and subsystem folder a file of a module library's src/ belongs to: "<library>;<folder>",
# the folder "." for the root of src/; empty for any other file.
function(module_folder_of path out)
  if(path MATCHES "^(KORVti[A-Za-z]+)\\.m/src/([^/]+)/")
    set(${out} "${CMAKE_MATCH_1};${CMAKE_MATCH_2}" PARENT_SCOPE)
  elseif(path MATCHES "^(KORVti[A-Za-z]+)\\.m/src/[^/]+$")
    set(${out} "${CMAKE_MATCH_1};." PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# The rank of a folder in its library's order (the root of src/ above all); -1 for a folder not listed.
function(folder_rank library folder out)
  if(folder STREQUAL ".")
    set(${out} 1000 PARENT_SCOPE)
    return()
  endif()
  set(rank 0)
  foreach(line IN LISTS ${library}_folders)
    string(REPLACE " " ";" peers "${line}")
    if(folder IN_LIST peers)
      set(${out} ${rank} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# A public header is its library folder's when a module source of the same name implements it.
file(GLOB_RECURSE module_sources RELATIVE "${ROOT}" LIST_DIRECTORIES false "${ROOT}/KORVti*.m/src/*.cpp")
foreach(c IN LISTS module_sources)
  get_filename_component(stem "${c}" NAME_WE)
  string(MAKE_C_IDENTIFIER "${stem}" key)
  module_folder_of("${c}" where)
  set(implementer_${key} "${where}")
endforeach()

function(header_folder_of header out)
  if(header MATCHES "^PublicInterfaces/")
    get_filename_component(stem "${header}" NAME_WE)
    string(MAKE_C_IDENTIFIER "${stem}" key)
    if(DEFINED implementer_${key})
      set(${out} "${implementer_${key}}" PARENT_SCOPE)
    else()
      set(${out} "" PARENT_SCOPE)
    endif()
    return()
  endif()
  module_folder_of("${header}" where)
  set(${out} "${where}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}" LIST_DIRECTORIES false
  "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp" "${ROOT}/PublicInterfaces/*.h" "${ROOT}/KORVti*.m/*.h"
  "${ROOT}/KORVti*.m/*.cpp" "${ROOT}/apps/*.h" "${ROOT}/apps/*.cpp" "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp"
  "${ROOT}/bench/*.h" "${ROOT}/bench/*.cpp")

set(faults "")
foreach(src IN LISTS sources)
  layer_of("${src}" src_rank)
  if(src_rank LESS 0)
    continue()
  endif()
  set(is_test FALSE)
  if(src MATCHES "^(tests|bench)/")
    set(is_test TRUE)
  endif()
  library_of("${src}" src_lib)
  module_folder_of("${src}" src_folder)
  set(src_folder_rank -1)
  if(src_folder)
    list(GET src_folder 0 src_module)
    list(GET src_folder 1 src_sub)
    folder_rank(${src_module} "${src_sub}" src_folder_rank)
    if(src_folder_rank LESS 0)
      string(APPEND faults "  ${src}: its folder ${src_sub} has no place in the order of ${src_module}'s folders\n")
    endif()
  endif()
  file(STRINGS "${ROOT}/${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" included "${line}")
    get_filename_component(name "${included}" NAME)
    string(MAKE_C_IDENTIFIER "${name}" key)
    if(NOT DEFINED owner_${key})
      continue()  # a system or third-party header
    endif()
    set(header "${owner_${key}}")
    if(header MATCHES "^tests/support/[^/]+$")
      continue()  # the shared test support serves every suite
    endif()
    if(src_folder_rank GREATER_EQUAL 0)
      header_folder_of("${header}" header_folder)
      if(header_folder)
        list(GET header_folder 0 header_module)
        list(GET header_folder 1 header_sub)
        if(header_module STREQUAL src_module AND NOT header_sub STREQUAL src_sub)
          folder_rank(${header_module} "${header_sub}" header_folder_rank)
          if(header_folder_rank GREATER_EQUAL src_folder_rank)
            string(APPEND faults
              "  ${src}: includes ${name} (${header}) of subsystem folder ${header_sub}, not below ${src_sub}\n")
            continue()
          endif()
        endif()
      endif()
    endif()
    layer_of("${header}" header_rank)
    if(header_rank GREATER src_rank)
      string(APPEND faults "  ${src}: includes ${name} (${header}) of a higher layer\n")
      continue()
    endif()
    library_of("${header}" header_lib)
    if(header_lib STREQUAL "" OR header_lib STREQUAL src_lib)
      continue()
    endif()
    if(is_test)
      if(NOT header_rank EQUAL src_rank)
        string(APPEND faults "  ${src}: includes ${name}, a private header of ${header_lib} in another layer\n")
      endif()
    else()
      string(APPEND faults "  ${src}: includes ${name}, a private header of ${header_lib}\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that break the layering:\n${faults}")
endif()
list(LENGTH sources count)
message(STATUS "layering holds in ${count} files")
