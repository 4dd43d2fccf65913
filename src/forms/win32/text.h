// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// Text between the program (UTF-8), the form's rules (UTF-16 and the key
// filter's characters) and Windows (UTF-16 in wchar_t), every conversion of
// the port in one place. What is no character becomes U+FFFD, as
// forms/unicode.h decides for every port; between Windows and the rules the
// units are the same and go across as they are.

#include <string>
#include <string_view>

std::wstring Wide(std::string_view text);
std::string Narrow(std::wstring_view text);

// The same UTF-16 units, as Windows and as the rules hold them.
std::wstring Wide(std::u16string_view text);
std::u16string_view Units(std::wstring_view text);

// Characters as the key filter sees them, and back: a surrogate pair is one.
std::wstring Wide(std::u32string_view text);
std::u32string Characters(std::wstring_view text);
