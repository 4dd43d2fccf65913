// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// Starts programs on the current X display (with no window manager) and
// prints, as medians over many runs, the time from exec until the program's
// window is mapped and its resident memory once idle; then, once each under
// callgrind, the instructions it runs until it is idle after its first frame.
// The first program is compared with each of the others.
//
//   startup_bench RUNS NAME=EXECUTABLE NAME=EXECUTABLE ...

#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Measures programs one at a time from outside, through the X server, /proc and callgrind. For
// each program, measure repeatedly calls start, waits in waitForMap, reads the resident memory and
// calls stop, then does one more round under callgrind for the instruction count. waitForMap takes
// any window mapped directly on the root as the program's own, so nothing else may open windows
// meanwhile. main must select the root window's events before the first measurement, and it
// divides the first program's figures by those of each other program.
struct Program {
    std::string name;
    std::vector<std::string> command;
};

pid_t start(const std::vector<std::string>& command)
{
    std::fflush(nullptr);  // or the child would print what is still buffered
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        // execv wants pointers to mutable characters but does not change them; the array must end
        // in a null pointer.
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(126);
        // execv searches no PATH, so the executable must be given as a path. It returns only on
        // failure, and _exit then leaves without running the parent's exit handlers in the child.
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for a top-level window to be mapped; false after `timeout`.
bool waitForMap(Display* display, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        // Empties Xlib's queue before polling: events already read from the socket would not wake
        // poll, and the wait could run out with the MapNotify in hand.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display))
                return true;
        }
        // Recomputed each round, so that unrelated events cannot push the deadline back.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || poll(&descriptor, 1, int(left.count())) <= 0)
            return false;
    }
}

// Waiting for the exit reaps the child and keeps runs from overlapping; under callgrind it also
// means that the profile has been written before it is read.
void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // rfind at position 0 tests for a prefix. strtol skips the blanks and stops at the unit, so
    // "VmRSS:   20480 kB" gives 20480.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Takes a copy, so sorting leaves the caller's order alone. The middle two are averaged for an
// even count: 1, 2, 4, 9 gives 3. The vector must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
    double mapMs = 0;
    double rssMiB = 0;
    double instructions = 0;
};

std::optional<Figures> measure(Display* display, const Program& program, int runs)
{
    std::vector<double> times, memory;
    for (int run = 0; run < runs; ++run) {
        // Discards events left from the previous program, so that an old MapNotify cannot end the
        // next wait at once.
        XSync(display, True);
        const Clock::time_point begin = Clock::now();
        const pid_t pid = start(program.command);
        const bool mapped = waitForMap(display, std::chrono::seconds(20));
        const Clock::time_point end = Clock::now();
        if (!mapped) {
            stop(pid);
            std::fprintf(stderr, "%s: no window was mapped\n", program.name.c_str());
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // idle after the first frame
        memory.push_back(double(residentKiB(pid)) / 1024);
        // `end` was taken before the pause, so the half second of idling is not counted.
        times.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        stop(pid);
    }

    // Instructions until idle after the first frame, under callgrind.
    const std::string out = "/tmp/konvert-startup-" + std::to_string(getpid()) + ".callgrind";
    // This process's id in the file name keeps simultaneous benchmarks from sharing a profile.
    std::vector<std::string> command = {"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
    command.insert(command.end(), program.command.begin(), program.command.end());
    XSync(display, True);
    const pid_t pid = start(command);
    // Programs run many times slower under callgrind, hence the longer limit.
    if (!waitForMap(display, std::chrono::seconds(120))) {
        stop(pid);
        return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stop(pid);
    double instructions = 0;
    std::ifstream profile(out);
    // Either line carries the total after its colon; if both occur, the later one wins.
    for (std::string line; std::getline(profile, line);)
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            instructions = std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    std::remove(out.c_str());
    return Figures{median(times), median(memory), instructions};
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS NAME=EXECUTABLE NAME=EXECUTABLE ...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_bench: no X display\n");
        return 1;
    }
    // Has the server report windows that other clients map on the root; without it waitForMap
    // would always time out.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    const int runs = std::atoi(argv[1]);
    std::vector<Program> programs;
    for (int i = 2; i < argc; ++i) {
        const std::string spec = argv[i];
        // Splits at the first '=', so the path may contain more of them. Without any, npos + 1
        // wraps to 0 and the whole argument serves as both name and path.
        const std::size_t equals = spec.find('=');
        programs.push_back({spec.substr(0, equals), {spec.substr(equals + 1)}});
    }

    std::vector<Figures> figures;
    std::printf("%-10s %22s %20s %22s\n", "program", "exec to mapped (ms)", "idle RSS (MiB)", "instructions to idle");
    for (const Program& program : programs) {
        const std::optional<Figures> f = measure(display, program, runs);
        if (!f)
            return 1;
        figures.push_back(*f);
        std::printf("%-10s %22.1f %20.1f %22.0f\n", program.name.c_str(), f->mapMs, f->rssMiB, f->instructions);
    }
    std::printf("\nmedians of %d runs; instructions from one run under callgrind\n", runs);
    // A ratio below 1 favours the first program: 40 ms against 50 ms prints 0.80.
    for (std::size_t i = 1; i < programs.size(); ++i)
        std::printf("%s / %s: time %.2f, memory %.2f, instructions %.2f\n", programs[0].name.c_str(),
                    programs[i].name.c_str(), figures[0].mapMs / figures[i].mapMs, figures[0].rssMiB / figures[i].rssMiB,
                    figures[0].instructions / figures[i].instructions);
    XCloseDisplay(display);
    return 0;
}
