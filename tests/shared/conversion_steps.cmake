# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
# conversion_steps_header(TABLE HEADER): writes HEADER, a C++ header that
# holds each step of TABLE (see conversion_steps.txt) as a constant
# steps::NAME of conversion_step.h, its texts as wide literals. A line that
# is not a step stops the configuration, naming it. Made again when TABLE
# changes.
# conversion_step_word(CELL WORDS NAMES WHAT): sets CELL, a cell of the
# step on `line` of `table`, to the name in the list NAMES at its word's
# place in the list WORDS; a word not there stops the configuration, saying
# WHAT.
function(conversion_step_word cell words names what)
  list(FIND ${words} "${${cell}}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${table}: ${what}: ${line}")
  endif()
  list(GET ${names} ${at} word)
  set(${cell} "${word}" PARENT_SCOPE)
endfunction()

function(conversion_steps_header table header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  # What a cell may say, and the C++ name each word stands for.
  set(controls signed unsigned binary hex)
  set(control_names Signed Unsigned Binary Hex)
  set(fields ${controls} "")
  set(field_names ${control_names} Nowhere)
  set(focuses ${controls} Konvert)
  set(focus_names ${control_names} Button)
  set(leaves "Tab" "Shift+Tab" "Konvert" "")
  set(leave_names Tab ShiftTab Click Not)
  set(shown "" refusal box)
  set(shown_names Nothing Refusal Box)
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

    conversion_step_word(field fields field_names "no field \"${field}\"")
    conversion_step_word(focus focuses focus_names "the focus is in a field or on Konvert")
    conversion_step_word(leave leaves leave_names "a field is left by Tab, Shift+Tab or Konvert")
    conversion_step_word(shows shown shown_names "a step shows a refusal, a box or nothing")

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
