// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT
// A program that holds X selections and never answers for them, as a hung
// one does: it takes each selection named (CLIPBOARD, PRIMARY), says "owned"
// on its standard output, and then reads nothing from the X server again,
// until the process that started it ends.
//   hung_owner SELECTION …

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // ends with the test, however the test ends
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("hung_owner: no X display\n", stderr);
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    for (int i = 1; i < argc; ++i) {
        const Atom selection = XInternAtom(display, argv[i], False);
        XSetSelectionOwner(display, selection, window, CurrentTime);
        if (XGetSelectionOwner(display, selection) != window) {
            std::fprintf(stderr, "hung_owner: %s not taken\n", argv[i]);
            return 1;
        }
    }
    std::puts("owned");
    std::fflush(stdout);
    for (;;)
        pause();
}
