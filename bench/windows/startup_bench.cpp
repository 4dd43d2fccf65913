// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// Starts Windows programs one after another and prints, as medians over many
// runs, the time from CreateProcess until the window "DAZUDOV IRIVEDAZOZ" is
// shown, and each program's size. The first program is compared with the
// others. Run under Wine:
//   startup_bench.exe RUNS NAME=PROGRAM.EXE NAME=PROGRAM.EXE ...

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from start to the window shown; negative when it never was.
double startOnce(std::wstring program)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + program + L"\"";
    const Clock::time_point started = Clock::now();
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    double shown = -1;
    while (Clock::now() - started < std::chrono::seconds(20)) {
        const HWND window = FindWindowW(nullptr, L"DAZUDOV IRIVEDAZOZ");
        if (window && IsWindowVisible(window)) {
            shown = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            PostMessageW(window, WM_CLOSE, 0, 0);
            break;
        }
        Sleep(1);
    }
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return shown;
}

long long sizeOf(const std::wstring& program)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(program.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc < 3)
        return 2;
    const int runs = _wtoi(argv[1]);
    std::vector<std::pair<std::wstring, std::wstring>> programs;  // name, path
    for (int i = 2; i < argc; ++i) {
        const std::wstring spec = argv[i];
        programs.emplace_back(spec.substr(0, spec.find(L'=')), spec.substr(spec.find(L'=') + 1));
        startOnce(programs.back().second);  // warm the caches once
    }
    // The programs take turns, so that a slower spell of the machine falls
    // on all of them alike.
    std::vector<std::vector<double>> times(programs.size());
    for (int run = 0; run < runs; ++run)
        for (std::size_t p = 0; p < programs.size(); ++p)
            times[p].push_back(startOnce(programs[p].second));
    std::vector<std::pair<std::wstring, double>> medians;
    std::printf("| | start to shown (median of %d) | size |\n| --- | ---: | ---: |\n", runs);
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::sort(times[p].begin(), times[p].end());
        const double median = times[p][times[p].size() / 2];
        medians.emplace_back(programs[p].first, median);
        std::printf("| %ls | %.1f ms | %.0f kB |\n", programs[p].first.c_str(), median,
                    double(sizeOf(programs[p].second)) / 1024);
    }
    for (std::size_t i = 1; i < medians.size(); ++i)
        std::printf("| %ls / %ls | %.2f | |\n", medians[0].first.c_str(), medians[i].first.c_str(),
                    medians[0].second / medians[i].second);
    return 0;
}
