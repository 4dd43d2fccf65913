// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace forms {
namespace {

// Shared by the tests below: the name starts the usage line, each error and the version line, so
// "--version" gives "konvert 1.2.3".
constexpr Program konvert{"konvert", "1.2.3", "Shows one word."};
// Names carry no dashes here, as the parser takes either "-platform" or "--platform". Help lists
// them with one dash, in this order.
constexpr ToolkitOption kept[] = {{"platform", "NAME", "the platform"}, {"display", "NAME", "the display"}};

// An empty optional means the window should open; otherwise the answer holds the exit status, the
// standard output text and the error text.
std::optional<CommandLineAnswer> answer(const std::vector<std::string_view>& arguments)
{
    return answerCommandLine(arguments, konvert, kept);
}

// Brackets keep empty arguments visible in a failure message: one empty argument prints as "[]",
// no arguments as nothing.
std::string joined(const std::vector<std::string_view>& arguments)
{
    std::string text;
    for (const std::string_view argument : arguments)
        text.append("[").append(argument).append("]");
    return text;
}

TEST(CommandLine, TheKeptOptionsWithTheirValuesOpenTheWindow)
{
    for (const std::vector<std::string_view>& arguments : std::vector<std::vector<std::string_view>>{
             {},
             {"-platform", "xcb"},
             {"--platform", "offscreen"},
             {"-display", ":1", "-platform", "xcb"},
             {"-platform", "--help"},  // a value, as the toolkit takes it
         })
        EXPECT_EQ(answer(arguments), std::nullopt) << joined(arguments);
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput)
{
    const CommandLineAnswer version{0, "konvert 1.2.3\n", {}};
    EXPECT_EQ(answer({"--version"}), version);
    // "-reverse" alone is refused with status 2, so this passes only if reading stops at
    // "--version".
    EXPECT_EQ(answer({"-platform", "xcb", "--version", "-reverse"}), version);  // answered before the rest is read

    // Descriptions line up two spaces after the longest entry: "-platform NAME" has 14 characters,
    // so each starts 16 past the indent and "--help" gets 10 spaces.
    const CommandLineAnswer help{0,
                                 "Usage: konvert [OPTION]...\n"
                                 "Shows one word.\n"
                                 "\n"
                                 "  -platform NAME  the platform\n"
                                 "  -display NAME   the display\n"
                                 "  --help          show this help and exit\n"
                                 "  --version       show the version and exit\n"
                                 "\n"
                                 "Any other argument is refused, with exit status 2.\n",
                                 {}};
    EXPECT_EQ(answer({"--help"}), help);
    // The first of the two decides.
    EXPECT_EQ(answer({"--help", "--version"}), help);
}

// Reading goes left to right and the first argument not taken decides the message. A lone dash or
// an empty string counts as a word, not an option.
TEST(CommandLine, AnythingElseIsRefusedWithStatusTwo)
{
    const struct {
        std::vector<std::string_view> arguments;
        // Only the middle of the message; the loop adds the program name before it and the hint
        // after it.
        std::string error;
    } cases[] = {
        // the toolkit's options that would change the caption, the layout or the look
        {{"-qwindowtitle", "X"}, "unknown option '-qwindowtitle'"},
        {{"-reverse"}, "unknown option '-reverse'"},
        {{"--reverse"}, "unknown option '--reverse'"},
        {{"-style", "windows"}, "unknown option '-style'"},
        {{"-qwindowgeometry", "100x100"}, "unknown option '-qwindowgeometry'"},
        // spellings of the program's own that it does not take
        {{"-help"}, "unknown option '-help'"},
        {{"-v"}, "unknown option '-v'"},
        {{"--platform=xcb"}, "unknown option '--platform=xcb'"},
        // words, and a kept option without its value
        {{"12"}, "unexpected argument '12'"},
        {{"-"}, "unexpected argument '-'"},
        {{""}, "unexpected argument ''"},
        {{"-platform"}, "option '-platform' needs a value"},
        {{"-platform", "xcb", "-display"}, "option '-display' needs a value"},
        {{"-reverse", "--help"}, "unknown option '-reverse'"},  // read from the first
    };
    for (const auto& [arguments, error] : cases) {
        const std::string wanted = std::string("konvert: ").append(error).append("\nTry 'konvert --help'.\n");
        // The output must be empty too, so a refusal writes nothing to standard output.
        EXPECT_EQ(answer(arguments), (CommandLineAnswer{2, {}, wanted})) << joined(arguments);
    }
}

TEST(CommandLine, WithNoKeptOptionsOnlyHelpAndVersion)
{
    const std::vector<std::string_view> platform{"-platform", "xcb"};
    // The same arguments open the window when the table lists "platform".
    EXPECT_EQ(answerCommandLine(platform, konvert, {})->exitStatus, 2);
    const std::vector<std::string_view> help{"--help"};
    // The column shrinks with the list: "--version" is now longest at 9 characters, so "--help" is
    // padded with 5 spaces.
    EXPECT_EQ(answerCommandLine(help, konvert, {})->output,
              "Usage: konvert [OPTION]...\nShows one word.\n\n  --help     show this help and exit\n"
              "  --version  show the version and exit\n\nAny other argument is refused, with exit status 2.\n");
}

}  // namespace
}  // namespace forms
