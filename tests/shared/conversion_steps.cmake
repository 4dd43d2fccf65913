# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
# conversion_steps_header(TABLE HEADER): writes HEADER, a C++ header that
# holds each step of TABLE (see conversion_steps.txt) as a constant
# steps::NAME of conversion_step.h, its texts as wide literals. A line that
# is not a step stops the configuration, naming it. Made again when TABLE
# changes.
function(conversion_steps_header table header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  set(controls signed unsigned binary hex)
  set(control_names Signed Unsigned Binary Hex)
  file(STRINGS ${table} lines ENCODING UTF-8)
  set(constants "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(REPLACE "|" ";" raw "${line}")
    set(cells "")
    foreach(cell IN LISTS raw)
      string(STRIP "${cell}" cell)
      string(REPLACE "\\" "\\\\" cell "${cell}")
      string(REPLACE "\"" "\\\"" cell "${cell}")
      list(APPEND cells "${cell}")
    endforeach()
    list(LENGTH cells count)
    if(NOT count EQUAL 11)
      message(FATAL_ERROR "${table}: not a step (${count} cells, not 11): ${line}")
    endif()
    list(GET cells 0 name)
    list(GET cells 1 field)
    list(GET cells 2 typed)
    list(GET cells 3 leave)
    list(SUBLIST cells 4 4 texts)
    list(GET cells 8 focus)
    list(GET cells 9 shows)
    list(GET cells 10 words)
    if(NOT name MATCHES "^[a-z_][a-z0-9_]*$")
      message(FATAL_ERROR "${table}: a step's name is a C++ identifier: ${line}")
    endif()

    list(FIND controls "${field}" at)
    if(at GREATER_EQUAL 0)
      list(GET control_names ${at} field)
    elseif(field STREQUAL "")
      set(field Nowhere)
    else()
      message(FATAL_ERROR "${table}: no field \"${field}\": ${line}")
    endif()
    list(FIND controls "${focus}" at)
    if(at GREATER_EQUAL 0)
      list(GET control_names ${at} focus)
    elseif(focus STREQUAL "Konvert")
      set(focus Button)
    else()
      message(FATAL_ERROR "${table}: the focus is in a field or on Konvert: ${line}")
    endif()
    set(leaves "Tab" "Shift+Tab" "Konvert" "")
    set(leave_names Tab ShiftTab Click Not)
    list(FIND leaves "${leave}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${table}: a field is left by Tab, Shift+Tab or Konvert: ${line}")
    endif()
    list(GET leave_names ${at} leave)
    set(shown "" refusal box)
    set(shown_names Nothing Refusal Box)
    list(FIND shown "${shows}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${table}: a step shows a refusal, a box or nothing: ${line}")
    endif()
    list(GET shown_names ${at} shows)

    set(literals "")
    foreach(text IN LISTS texts)
      if(text STREQUAL "=")
        list(APPEND literals "nullptr")
      else()
        list(APPEND literals "L\"${text}\"")
      endif()
    endforeach()
    list(JOIN literals ", " literals)
    string(APPEND constants "inline const Step ${name}{${field}, L\"${typed}\", Leave::${leave}, {${literals}}, ${focus}, "
      "Shows::${shows}, L\"${words}\"};\n")
  endforeach()
  file(CONFIGURE OUTPUT ${header} CONTENT "// Made by CMake from the steps' table: change the table, not this file.
#pragma once

#include \"conversion_step.h\"

namespace steps {

${constants}
}  // namespace steps
" @ONLY)
endfunction()
