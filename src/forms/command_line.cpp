// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "command_line.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace forms {
namespace {

// Reads a program's arguments in order and stops at the first that calls for an answer: the help,
// the version, or a refusal that quotes it. Kept options are stepped over together with their
// values, and when nothing else turns up the result is empty. The answers are only built as text
// here; showing them and exiting are left to the caller.
std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (const std::string_view part : parts)
        text.append(part);
    return text;
}

std::string help(const Program& program, std::span<const ToolkitOption> kept)
{
    constexpr std::string_view own[][2] = {{"--help", "show this help and exit"}, {"--version", "show the version and exit"}};
    std::size_t width = 0;
    // Measured as "-name value": for "platform" with the value "xcb" that is 1 + 8 + 1 + 3 = 13,
    // wider than the 9 of "--version".
    for (const ToolkitOption& option : kept)
        width = std::max(width, 1 + option.name.size() + 1 + option.value.size());
    for (const auto& [option, what] : own)
        width = std::max(width, option.size());

    std::string text = joined({"Usage: ", program.name, " [OPTION]...\n", program.summary, "\n\n"});
    const auto row = [&](std::string_view option, std::string_view value, std::string_view what) {
        const std::size_t length = option.size() + (value.empty() ? 0 : 1 + value.size());
        text += joined({"  ", option, value.empty() ? "" : " ", value});
        // The unsigned subtraction cannot wrap, since width was measured over these same rows: at
        // width 13, "--help" gets 13 - 6 + 2 = 9 spaces.
        text.append(width - length + 2, ' ');
        text += joined({what, "\n"});
    };
    for (const ToolkitOption& option : kept)
        row(joined({"-", option.name}), option.value, option.help);
    for (const auto& [option, what] : own)
        row(option, {}, what);
    text += "\nAny other argument is refused, with exit status 2.\n";
    return text;
}

CommandLineAnswer refusal(const Program& program, std::string_view why, std::string_view argument, std::string_view after)
{
    return {RefusedCommandLine, {}, joined({program.name, ": ", why, argument, after, "\nTry '", program.name, " --help'.\n"})};
}

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(std::span<const std::string_view> arguments, const Program& program,
                                                   std::span<const ToolkitOption> kept)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help")
            return CommandLineAnswer{0, help(program, kept), {}};
        if (argument == "--version")
            return CommandLineAnswer{0, joined({program.name, " ", program.version, "\n"}), {}};
        // The toolkit takes "--name" for "-name".
        const std::string_view name = argument.starts_with("--") ? argument.substr(2)
                                    : argument.starts_with('-')  ? argument.substr(1)
                                                                 : std::string_view();
        const bool isKept = !name.empty() && std::any_of(kept.begin(), kept.end(), [&](const ToolkitOption& option) {
            return option.name == name;
        });
        // A lone "-" is reported as an unexpected argument but "--" as an unknown option; both
        // leave an empty name, which is never kept.
        if (!isKept)
            return refusal(program, argument.size() > 1 && argument.starts_with('-') ? "unknown option '" : "unexpected argument '",
                           argument, "'");
        // Steps onto the value without examining it: in "-platform --help" the second word is the
        // value, and no help is shown.
        if (++i == arguments.size())
            return refusal(program, "option '", argument, "' needs a value");
    }
    return std::nullopt;
}

}  // namespace forms
