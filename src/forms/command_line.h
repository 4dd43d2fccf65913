// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// What a program of the form library takes on its command line, decided
// once for every toolkit. The window's caption, geometry, direction and look
// are the program's own whatever is passed, so a toolkit sees only the few
// of its options that say where the window opens (`kept`, each with a
// value: "-platform xcb", "--platform xcb"). The program itself answers
// --help and --version on standard output with exit status 0, without a
// window; any other argument is refused on standard error with exit status 2.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace forms {

// The program as its command line names it: "konvert", "1.0.0", and what it
// does in a sentence.
struct Program {
    std::string_view name;
    std::string_view version;
    std::string_view summary;
};

// An option of the toolkit that goes on to it: its name without dashes, the
// name of its value, and what it does, for the help.
struct ToolkitOption {
    std::string_view name;
    std::string_view value;
    std::string_view help;
};

// What the program answers without opening a window.
struct CommandLineAnswer {
    int exitStatus = 0;
    std::string output;  // for standard output
    std::string error;   // for standard error

    bool operator==(const CommandLineAnswer&) const = default;
};

inline constexpr int RefusedCommandLine = 2;

// The answer to `arguments` (those after the program's own path), read from
// the first: --help or --version answers at once, an unknown argument or a
// kept option without its value is refused. Nothing when the window opens,
// every argument being a kept option with its value.
std::optional<CommandLineAnswer> answerCommandLine(std::span<const std::string_view> arguments, const Program& program,
                                                   std::span<const ToolkitOption> kept);

}  // namespace forms
