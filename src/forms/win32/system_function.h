// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

// How system DLLs are loaded: LoadLibraryExW, or a test's own, to see the
// loads or to answer them as another Windows does.
inline HMODULE(WINAPI* loadSystemLibrary)(LPCWSTR, HANDLE, DWORD) = LoadLibraryExW;

// A system DLL, from the system folder and never by the search order, which
// would take a DLL of the same name from the program's or the current
// folder. Windows 7 and Vista without update KB2533623 refuse
// LOAD_LIBRARY_SEARCH_SYSTEM32 (ERROR_INVALID_PARAMETER); there the DLL is
// loaded by its full path, and what it loads in turn from that folder first.
inline HMODULE systemModule(const wchar_t* dll)
{
    if (const HMODULE module = loadSystemLibrary(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
        return module;
    if (GetLastError() != ERROR_INVALID_PARAMETER)
        return nullptr;  // not there, or not loadable
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(folder, length) + L'\\' + dll;
    return loadSystemLibrary(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// A function of a system DLL, loaded when first wanted (so that the start
// does not pay for it), or null where this Windows lacks it.
template <class Function>
Function systemFunction(const wchar_t* dll, const char* name)
{
    const HMODULE module = systemModule(dll);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}
