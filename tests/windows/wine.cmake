# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Tests of Windows programs run under Wine, in a prefix of the build's own
# that one test makes first. Wine's crash dialog is turned off (a crashing
# test would wait on it), and so are the .NET and HTML engines it would
# offer to install.
set(KONVERT_WINE_ENV "WINEPREFIX=${CMAKE_BINARY_DIR}/wine;WINEDEBUG=-all;WINEDLLOVERRIDES=winedbg.exe=d\\;winemenubuilder.exe=d\\;mscoree=d\\;mshtml=d")
add_test(NAME wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
set_tests_properties(wine_prefix PROPERTIES ENVIRONMENT "${KONVERT_WINE_ENV}" FIXTURES_SETUP wine TIMEOUT 120 LABELS wine)

# wine_test(TEST LAYER): TEST runs in the prefix; it is of LAYER and of wine.
# The prefix has one Wine server, which each test ends when it is done, so
# they run one at a time.
function(wine_test test layer)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${KONVERT_WINE_ENV}" FIXTURES_REQUIRED wine LABELS "${layer};wine"
    RESOURCE_LOCK wine_prefix)
endfunction()
