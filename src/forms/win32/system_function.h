// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// A function of a system DLL, loaded when first wanted (so that the start
// does not pay for it), or null where this Windows lacks it.
template <class Function>
Function systemFunction(const wchar_t* dll, const char* name)
{
    const HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}
