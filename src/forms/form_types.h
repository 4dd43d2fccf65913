// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The types that every toolkit's form library shares with the program.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A rectangle in pixels at 96 pixels per inch; the form scales it to the screen.
struct TBounds {
    int left, top, width, height;
};

// What raises an event: the handlers learn which control it was.
class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
// `Key` is one typed character (a Unicode code point); 0 discards it.
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
// `Text` is the pasted text in UTF-8, which the handler may rewrite.
using TPasteEvent = std::function<void(TObject* Sender, std::string& Text)>;

namespace forms {

class FormRules;

// An edit's three events, held once for every port: each port's TEdit
// derives from this, the program sets them, and FormRules calls them with
// the edit as their sender. With them, what the edit is described as, from
// which FormRules words a refusal.
class EditEvents {
public:
    explicit EditEvents(TObject& sender) : sender_(sender) {}
    EditEvents(const EditEvents&) = delete;
    EditEvents& operator=(const EditEvents&) = delete;

    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    TPasteEvent OnPaste;

protected:
    ~EditEvents() = default;
    // The port's Describe() tells this first: the edit's name and what it
    // takes (UTF-8).
    void described(std::string_view name, std::string_view takes)
    {
        name_ = name;
        takes_ = takes;
    }

private:
    friend class FormRules;
    TObject& sender_;
    std::string name_;
    std::string takes_;
};

// Where a paste's text comes from: the clipboard, or the X selection that a
// middle click pastes.
enum class PasteSource : std::uint8_t { Clipboard, Selection };

// The longest text a paste may bring, in characters (code points): far
// beyond any number, and short enough that the window answers at once with it selected in a field.
inline constexpr int PasteLimit = 4096;

// How long a paste waits for the program that holds the clipboard (or the X
// selection) to hand its text over, in milliseconds: ample for any program
// that answers at all. The window goes on meanwhile.
inline constexpr int PasteWait = 2000;

}  // namespace forms
