# Configures the project in WORK_DIR twice: once with tests and benchmarks on
# but GoogleTest, Google Benchmark and SQLite hidden (each skip must be
# said), once with both off (none of them may even be looked for). This is
# what lets scripts/demo build on a machine without the test packages.
function(configure name)
  set(dir "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${dir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${dir}" -G "${GENERATOR}"
                          -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${ARGN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring ${name} failed:\n${output}")
  endif()
  file(READ "${dir}/CMakeCache.txt" cache)
  set(output "${output}" PARENT_SCOPE)
  set(cache "${cache}" PARENT_SCOPE)
endfunction()

# CMake wraps long messages: compare with every run of blanks as one.
function(expect_said text)
  string(REGEX REPLACE "[ \n]+" " " said "${output}")
  string(FIND "${said}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the configure output does not say \"${text}\":\n${output}")
  endif()
endfunction()

configure(without-packages -DDOVETAL_TESTS=ON -DDOVETAL_BENCH=ON
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
          -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON)
expect_said("GoogleTest not found (Debian package libgtest-dev): the tests are skipped.")
expect_said("Google Benchmark not found (Debian package libbenchmark-dev): dovetal-bench-editor is skipped.")
expect_said("SQLite not found (Debian package libsqlite3-dev)")

configure(program-only -DDOVETAL_TESTS=OFF -DDOVETAL_BENCH=OFF)
expect_said("Tests skipped (DOVETAL_TESTS is OFF).")
expect_said("Benchmarks skipped (DOVETAL_BENCH is OFF).")
foreach(looked_for GTest GTEST benchmark_DIR SQLite3)
  string(FIND "${cache}" "${looked_for}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "a build without tests and benchmarks looked for ${looked_for}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
