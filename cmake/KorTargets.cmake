# Helpers that give every target of ours the same warnings, include layout and test registration.

set(KOR_WARNINGS -Wall -Wextra -Werror)
# The tests' own warnings. Once it optimises, GCC 12 follows the tests' constant lists and strings into the
# standard library's inlined code and reports out-of-bounds accesses, reads and overlapping copies that cannot
# happen there (vector insertion behind a bounds check, string concatenation); -Werror made every optimised
# build with tests fail on them. GCC 13 no longer reports them, and the debug tree's AddressSanitizer catches
# real ones: the optimised test builds of GCC 12 leave those checks out.
set(KOR_TEST_WARNINGS ${KOR_WARNINGS})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  foreach(check array-bounds stringop-overread restrict)
    list(APPEND KOR_TEST_WARNINGS $<$<NOT:$<CONFIG:Debug>>:-Wno-${check}>)
  endforeach()
endif()

# kor_library(NAME [SHARED|STATIC] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A layer library: public headers in include/ beside the sources.
function(kor_library name)
  cmake_parse_arguments(ARG "SHARED;STATIC;MODULE" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDES" ${ARGN})
  set(kind SHARED)
  if(ARG_STATIC)
    set(kind STATIC)
  endif()
  add_library(${name} ${kind} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KOR_WARNINGS})
  # A unique symbol marks its library, and every library bound to it, as never unloadable: the host must be
  # able to unload and reload the module's libraries together with the platform libraries they bring.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  if(ARG_INCLUDES)
    target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# kor_test(NAME SOURCES ... LIBS ... [INTERNALS LIB ...] [DEPENDS ...] [COST N])
# One GoogleTest executable; its cases are discovered when CTest runs. COST tells CTest that its cases run
# long, so that a run starts them first rather than wait for them at its end. INTERNALS names the libraries of the
# tested layer whose private headers (their src/ folders) the cases may include; no test reaches another
# layer's.
function(kor_test name)
  cmake_parse_arguments(ARG "" "COST" "SOURCES;LIBS;INTERNALS;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KOR_TEST_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} KORTestSupport GTest::gmock GTest::gtest_main)
  foreach(lib ${ARG_INTERNALS})
    get_target_property(dir ${lib} SOURCE_DIR)
    target_include_directories(${name} PRIVATE ${dir}/src)
  endforeach()
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  target_compile_definitions(${name} PRIVATE
    KOR_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
    KOR_TEST_LIB_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
    KOR_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Cases are named by their name generators alone: the printed parameter (often a byte dump that changes
  # from run to run) stays out of the CTest name.
  set(properties ENVIRONMENT "KOR_TEST_LIB_DIR=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
  if(ARG_COST)
    list(APPEND properties COST ${ARG_COST})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()
