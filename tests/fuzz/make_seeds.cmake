# Builds the seed corpus: every source of the examples, of the golden runs (listing and
# relocatable-object goldens) and of the CPU test routines, each copied twice behind an
# option byte (the fuzz target's first byte): " " (0x20) runs it with -s only, "w" (0x77)
# with -l -c -e -g -s -x.
# Run as: cmake -DSOURCE_DIR=<repo> -DCORPUS_DIR=<dir> -P make_seeds.cmake
file(REMOVE_RECURSE "${CORPUS_DIR}")
file(MAKE_DIRECTORY "${CORPUS_DIR}")
file(GLOB_RECURSE sources "${SOURCE_DIR}/examples/*.asm" "${SOURCE_DIR}/tests/golden/*.asm"
     "${SOURCE_DIR}/tests/output/ro_golden/*.asm" "${SOURCE_DIR}/tests/*/routines/*.asm")
set(index 0)
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  file(WRITE "${CORPUS_DIR}/seed-${index}-plain" " ${text}")
  file(WRITE "${CORPUS_DIR}/seed-${index}-listed" "w${text}")
  math(EXPR index "${index} + 1")
endforeach()
