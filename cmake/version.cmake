# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
# Prints the program's version, which project() in the top CMakeLists.txt
# alone states, as CMake itself reads it:
#   cmake -DBUILD=FOLDER -P cmake/version.cmake    from a configured build
#   cmake -DSOURCE=FOLDER -P cmake/version.cmake   by configuring the source
#                                                  (no program, no tests) in
#                                                  a scratch folder
if(DEFINED BUILD)
  set(build "${BUILD}")
elseif(DEFINED SOURCE)
  string(RANDOM LENGTH 12 name)
  set(build "$ENV{TMPDIR}")
  if(NOT build)
    set(build /tmp)
  endif()
  set(build "${build}/konvert-version-${name}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${build}" -DKONVERT_GUI=OFF -DBUILD_TESTING=OFF
                  OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE_RECURSE "${build}")
    message(FATAL_ERROR "version: configuring ${SOURCE} failed:\n${errors}")
  endif()
  set(scratch TRUE)
else()
  message(FATAL_ERROR "version: give -DBUILD=FOLDER or -DSOURCE=FOLDER")
endif()
load_cache("${build}" READ_WITH_PREFIX "" CMAKE_PROJECT_VERSION)
if(scratch)
  file(REMOVE_RECURSE "${build}")
endif()
if(NOT CMAKE_PROJECT_VERSION)
  message(FATAL_ERROR "version: ${build} names no project version")
endif()
# Standard output, which message() does not write to.
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${CMAKE_PROJECT_VERSION}")
