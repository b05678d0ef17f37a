# cmake --install of the build in BUILD_DIR into PREFIX: the three programs in
# bin/, their three manual pages in share/man/man1/, and the installed dovetal
# answers --version.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
foreach(installed bin/dovetal bin/dovetal-check bin/dovetal-make-demo-host
                  share/man/man1/dovetal.1 share/man/man1/dovetal-check.1
                  share/man/man1/dovetal-make-demo-host.1)
  if(NOT EXISTS "${PREFIX}/${installed}")
    message(FATAL_ERROR "cmake --install did not put ${installed} under the prefix")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/dovetal" --version RESULT_VARIABLE result OUTPUT_VARIABLE version)
if(NOT result EQUAL 0 OR NOT version MATCHES "Dovetal v1\\.07")
  message(FATAL_ERROR "the installed dovetal --version gave ${result}: ${version}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
