// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The texts the form rules show: what a refusal says, what a paste is
// refused for, the error box's text, the window's title. No toolkit.

#include "form_types.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace forms {

// The window title that a program's file name gives: the name up to its
// first dot, its first character as it stands and the rest in lower case,
// as `lower` (the platform's own case mapping) gives it.
std::u16string titleOf(std::u16string_view fileName, const std::function<std::u16string(std::u16string_view)>& lower);

// What assistive technology is told of a refused move: the text the edit
// holds, its name and what it takes (UTF-8). A text of more than `limit`
// characters is cut as the error box cuts it, "…" in place of its middle, so
// that a refused paste of thousands of digits is not read out whole.
std::string refusalText(std::string_view text, std::string_view name, std::string_view takes, std::size_t limit = 100);

// What a single-line edit takes of a pasted text (UTF-16): its first line,
// as the system's own edit does ("12" of a spreadsheet cell's "12\r\n"),
// ended by any line break: CR, LF, U+0085, U+2028 or U+2029.
std::u16string_view firstLine(std::u16string_view pasted);

// Why the text `pasted` (UTF-16) is refused whole: it has more than
// PasteLimit characters, counted as a user counts them (a character outside
// the Basic Multilingual Plane is one, not its two units). Nothing when it may
// go in.
std::optional<std::string> pasteRefusal(std::u16string_view pasted);

// Why a paste whose text never came is refused: the program holding the
// clipboard (or the X selection) did not answer within PasteWait.
std::string unansweredPaste(PasteSource source);

// The error box's text for a failure's message (UTF-16): a "." appended when
// its last character comes after "." in the code table, then at most `limit`
// units, "…" in place of the middle, so that a box for a pasted megabyte
// still fits on the screen.
std::u16string errorBoxText(std::u16string message, std::size_t limit = 100);

}  // namespace forms
