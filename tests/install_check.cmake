# Installs the build tree into a fresh prefix and checks the result: the three assemblers and
# every manual page of man/ are installed, every page belongs to an installed program that
# runs, and (where groff is installed) every page renders without a warning. The prefix is
# removed afterwards, whatever the outcome.
# Usage: cmake -DBUILD_DIR=... -DSOURCE_DIR=... -P install_check.cmake

if(DEFINED ENV{TMPDIR})
  set(base "$ENV{TMPDIR}")
else()
  set(base "/tmp")
endif()
string(RANDOM LENGTH 10 tag)
set(prefix "${base}/vork-install-${tag}")

set(failures "")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  list(APPEND failures "cmake --install failed (${rc}): ${err}")
endif()

file(GLOB pages RELATIVE "${SOURCE_DIR}/man" "${SOURCE_DIR}/man/*.1")
set(programs vork6809 vork6800 vork68hc11)
foreach(page IN LISTS pages)
  string(REGEX REPLACE "\\.1$" "" program "${page}")
  # The language server is built only where its JSON library is installed.
  if(program STREQUAL "vork-lsp" AND NOT EXISTS "${BUILD_DIR}/vork-lsp")
    continue()
  endif()
  list(APPEND programs ${program})
endforeach()
list(REMOVE_DUPLICATES programs)

find_program(GROFF groff)
foreach(program IN LISTS programs)
  set(exe "${prefix}/bin/${program}")
  set(page "${prefix}/share/man/man1/${program}.1")
  if(NOT EXISTS "${exe}")
    list(APPEND failures "${program} is not installed")
  else()
    execute_process(COMMAND "${exe}" --version RESULT_VARIABLE rc OUTPUT_VARIABLE version ERROR_QUIET)
    if(NOT rc EQUAL 0 OR NOT version MATCHES "^${program} ")
      list(APPEND failures "${program} --version gave ${rc}: ${version}")
    endif()
  endif()
  if(NOT EXISTS "${page}")
    list(APPEND failures "the manual page of ${program} is not installed")
  elseif(GROFF)
    execute_process(COMMAND "${GROFF}" -man -ww -z -Tutf8 "${page}" RESULT_VARIABLE rc ERROR_VARIABLE warnings)
    if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
      list(APPEND failures "${program}.1 does not render cleanly: ${warnings}")
    endif()
  endif()
endforeach()

file(REMOVE_RECURSE "${prefix}")
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
if(NOT GROFF)
  message(STATUS "groff not found: the manual pages were not rendered")
endif()
