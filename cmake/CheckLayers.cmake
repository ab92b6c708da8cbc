# The layering rule, checked over the source tree: no file includes a header of a higher layer, no library
# includes another library's private (src/) header, and no test includes a private header of a layer other
# than the one it tests. Run as `cmake -DROOT=<source dir> -P CheckLayers.cmake`; fails listing every
# offending include.
#
# Layers, lowest first: win < host System < ObjectModeler < XML < Documents < UI < Automation < Integration
# < PDM client and siblings < module < applications. Tests take the layer they test; the shared test
# support, the end-to-end suites and the benchmarks stand above everything and may include anything public;
# the module suites' fixtures in tests/support/module are the module's.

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
