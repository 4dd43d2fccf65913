// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "text.h"

#include "unicode.h"

// Units() reinterprets a buffer in place and Wide() copies it unit by unit, so both need the two
// types equally wide.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wchar_t is a UTF-16 unit");

std::wstring Wide(std::string_view text) { return Wide(forms::utf16(text)); }

std::string Narrow(std::wstring_view text) { return forms::utf8(Units(text)); }

std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

// Copies nothing: the result points into the caller's buffer and must not outlive it.
std::u16string_view Units(std::wstring_view text) { return {reinterpret_cast<const char16_t*>(text.data()), text.size()}; }

std::wstring Wide(std::u32string_view text) { return Wide(forms::utf16(text)); }

std::u32string Characters(std::wstring_view text) { return forms::utf32(Units(text)); }
