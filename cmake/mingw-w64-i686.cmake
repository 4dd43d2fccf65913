# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Builds for 32-bit Windows with MinGW-w64. Its tests run under Wine's
# 32-bit loader (Debian's wine32:i386) where that runs: where the kernel runs
# 32-bit code. Elsewhere they are built and checked, not run.
set(CMAKE_SYSTEM_PROCESSOR i686)
execute_process(COMMAND /usr/lib/wine/wine --version RESULT_VARIABLE wine32_runs OUTPUT_QUIET ERROR_QUIET)
if(wine32_runs EQUAL 0)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
