// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// Leaving a field (one reading and three renderings written into a window)
// against a baseline that does the same with std::from_chars and
// std::to_chars.

#include "fields.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <string>

namespace {

using konvert::Field;

// Times konvert::leaveField against a hand-written equivalent, both working on the same in-memory
// window. TextsWindow keeps the four texts in an array indexed by Field and ignores focus,
// selection and messages, so drawing costs nothing. The benchmark argument, 0 to 3, picks the
// field to leave. RatioReporter stores the CPU times under the benchmark names, and main builds
// the same names to look them up, so the registered names and range must agree with the ones
// formatted there.
class TextsWindow final : public konvert::FieldWindow {
public:
    std::array<std::string, 4> texts;

    std::string& operator[](Field field) { return texts[static_cast<std::size_t>(field)]; }
    std::string text(Field field) const override { return texts[static_cast<std::size_t>(field)]; }
    void setText(Field field, std::string_view text) override { (*this)[field] = text; }
    void setFocus(Field) override {}
    void selectAll(Field) override {}
    void showMessage(std::string_view) override {}
};

// kFields, kTexts and the names in main run in parallel: index 3 is the hex field, its text "BEEF"
// and its label "edHex".
constexpr Field kFields[] = {Field::Dekadni, Field::NeoDekadni, Field::Binarni, Field::Hex};
constexpr const char* kTexts[] = {"-12345", "54321", "1010101010101010", "BEEF"};

void render(std::string& out, Field field, unsigned word)
{
    // Sixteen binary digits are the longest text. to_chars writes no terminator, so the length
    // comes from `end`.
    char buffer[17];
    char* end = buffer;
    switch (field) {
    case Field::Dekadni:
        // The narrowing cast reads the word as two's complement: 53191 becomes -12345.
        end = std::to_chars(buffer, buffer + 17, static_cast<int>(static_cast<std::int16_t>(word))).ptr;
        break;
    case Field::NeoDekadni:
        end = std::to_chars(buffer, buffer + 17, word).ptr;
        break;
    case Field::Binarni:
    case Field::Hex: {
        const int width = field == Field::Binarni ? 16 : 4;
        char digits[17];
        char* last = std::to_chars(digits, digits + 17, word, field == Field::Binarni ? 2 : 16).ptr;
        const auto count = last - digits;
        // to_chars gives lower-case digits without leading zeros, hence the padding and toupper:
        // hex 0xFF has count 2 and width 4, so two zeros go in front. The word must fit 16 bits,
        // or the padding length would turn negative.
        std::fill(buffer, buffer + (width - count), '0');
        std::transform(digits, last, buffer + (width - count), [](char c) { return char(std::toupper(c)); });
        end = buffer + width;
        break;
    }
    }
    out.assign(buffer, static_cast<std::size_t>(end - buffer));
}

void baselineLeave(TextsWindow& window, Field field)
{
    const std::string text = window.text(field);
    const int base = field == Field::Binarni ? 2 : field == Field::Hex ? 16 : 10;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    const bool fits = field == Field::Dekadni ? value >= -32768 && value <= 32767 : value >= 0 && value <= 65535;
    // The `end` test refuses trailing characters such as "12x", which from_chars would otherwise
    // accept as 12. A refused text leaves the other fields as they were.
    if (error != std::errc() || end != text.data() + text.size() || !fits)
        return;
    // The mask turns a negative value into its 16-bit pattern, -12345 into 53191, which keeps
    // within render's widths.
    for (Field other : kFields)
        if (other != field)
            render(window[other], other, static_cast<unsigned>(value) & 0xFFFF);
}

// The function is a template argument, so each instantiation calls its own directly. The texts are
// set up outside the timed loop.
template <void (*Leave)(TextsWindow&, Field)>
void leaveEachField(benchmark::State& state)
{
    const auto index = static_cast<std::size_t>(state.range(0));
    TextsWindow window;
    window.texts = {kTexts[0], kTexts[1], kTexts[2], kTexts[3]};
    for (auto _ : state) {
        Leave(window, kFields[index]);
        // Makes the compiler treat the texts as used, so that it cannot drop the writes.
        benchmark::DoNotOptimize(window.texts);
    }
}

void programLeave(TextsWindow& window, Field field) { konvert::leaveField(window, field); }

}  // namespace

BENCHMARK(leaveEachField<programLeave>)->Name("leaveField")->DenseRange(0, 3);
BENCHMARK(leaveEachField<baselineLeave>)->Name("baseline")->DenseRange(0, 3);

// Prints Google Benchmark's table, then leaveField's time over the baseline's
// for each field.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The key includes the argument, as in "leaveField/0"; a later run of the same name
        // replaces the earlier figure.
        for (const Run& run : runs)
            nanoseconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

int main(int argc, char* argv[])
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* names[] = {"edDekadni", "edNeoDekadni", "edBinarni", "edHex"};
    std::printf("\nleaveField / baseline (CPU time):");
    for (int i = 0; i < 4; ++i) {
        char program[32];
        char baseline[32];
        std::snprintf(program, sizeof program, "leaveField/%d", i);
        std::snprintf(baseline, sizeof baseline, "baseline/%d", i);
        std::printf(" %s %.2f%s", names[i], reporter.nanoseconds[program] / reporter.nanoseconds[baseline],
                    i < 3 ? "," : "\n");
    }
    benchmark::Shutdown();
    return 0;
}
