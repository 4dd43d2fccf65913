// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "typing.h"

#include <algorithm>
#include <utility>

namespace forms {
namespace {

// A control code: what a key types to edit (Backspace) or to command, not text.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

}  // namespace

std::u32string filtered(std::u32string_view typed, const KeyFilter& filter)
{
    std::u32string kept;
    for (const char32_t key : typed)
        if (const char32_t passed = filter(key); passed != 0)
            kept += passed;
    return kept;
}

Typing typeKey(std::u32string_view typed, bool chord, const KeyFilter& filter)
{
    const std::u32string kept = filtered(typed, filter);
    if (kept == typed && !chord)
        return {true, {}};
    Typing typing;
    std::u32string run;
    const auto insertRun = [&] {
        if (!run.empty())
            typing.steps.push_back({TypingStep::Kind::Insert, std::exchange(run, {})});
    };
    for (const char32_t c : kept) {
        if (!isControl(c)) {
            run += c;
            continue;
        }
        insertRun();
        if (c == U'\b')
            typing.steps.push_back({TypingStep::Kind::Erase, {}});
    }
    insertRun();
    return typing;
}

std::optional<std::u32string> committedText(std::u32string_view committed, const KeyFilter& filter)
{
    if (committed.empty() || std::any_of(committed.begin(), committed.end(), isControl))
        return std::nullopt;
    std::u32string kept = filtered(committed, filter);
    if (kept.size() != committed.size())
        return std::nullopt;
    return kept;
}

Selection afterInsert(Selection selection, int at, int length)
{
    if (selection.anchor == selection.cursor) {
        const int cursor = selection.cursor >= at ? selection.cursor + length : selection.cursor;
        return {cursor, cursor};
    }
    // The first selected character moves if it stands at `at` or after; the
    // end of the selection only if a selected character stands after `at`.
    const auto moved = [&](int boundary, bool first) {
        return boundary > at || (first && boundary == at) ? boundary + length : boundary;
    };
    const bool forward = selection.anchor < selection.cursor;
    return {moved(selection.anchor, forward), moved(selection.cursor, !forward)};
}

Selection afterErase(Selection selection, int from, int to)
{
    const auto moved = [&](int offset) { return offset <= from ? offset : offset >= to ? offset - (to - from) : from; };
    return {moved(selection.anchor), moved(selection.cursor)};
}

}  // namespace forms
