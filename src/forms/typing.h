// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// What a key, an input method's commit and another program's write do to an
// edit's text and selection, once the edit's key filter has seen what they
// type. No toolkit.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

// The key filter: returns the character to type, or 0 to discard it.
using KeyFilter = std::function<char32_t(char32_t key)>;

// One step of typing into an edit: a run of characters inserted where the
// cursor is (over the selection), or the character before the cursor erased.
struct TypingStep {
    enum class Kind : std::uint8_t { Insert, Erase } kind;
    std::u32string text;  // for Insert

    bool operator==(const TypingStep&) const = default;
};

// What a key press or an input method's commit does to an edit once the key
// filter has seen each of its characters.
struct Typing {
    // Every character passed unchanged and the key is plain: the edit
    // handles the key itself, as it would without a filter (undo included).
    bool editsOwn = false;
    // Otherwise only these steps, in order. None when nothing passed: then
    // the edit, its selection included, stays as it was.
    std::vector<TypingStep> steps;
};

// Where an edit's text is selected, in characters: from the anchor to the
// cursor, which is where the selection ends as it was made; equal when
// nothing is selected.
struct Selection {
    int anchor = 0;
    int cursor = 0;

    bool operator==(const Selection&) const = default;
};

// Where `selection` stands once `length` characters were put in at `at` by
// something other than typing there (assistive technology): the selected
// characters stay selected, no more unless the text went in among them, and
// a cursor with nothing selected at `at` goes past the text, as typing would
// leave it.
Selection afterInsert(Selection selection, int at, int length);

// Where `selection` stands once characters `from` to `to` were erased by
// something other than typing (assistive technology): what stays of the
// selected characters stays selected, and a cursor moves with the text
// after it, or to `from` when it stood among the erased characters.
Selection afterErase(Selection selection, int from, int to);

// The characters of `typed` that `filter` lets through, as it left them.
std::u32string filtered(std::u32string_view typed, const KeyFilter& filter);

// What a key that types `typed` does; `chord` when a modifier such as Ctrl
// made those characters. Backspace (8) erases; other control codes (below
// 32, and 127 to 159) type nothing.
Typing typeKey(std::u32string_view typed, bool chord, const KeyFilter& filter);

// What an input method's commit puts into an edit: the whole commit as
// `filter` leaves each character, when every one passes and none is a
// control character (below 32, 127 to 159: a commit is text, never an
// edit); nothing otherwise, and nothing for an empty commit. Nothing going
// in leaves the edit as it was before the composition.
std::optional<std::u32string> committedText(std::u32string_view committed, const KeyFilter& filter);

}  // namespace forms
