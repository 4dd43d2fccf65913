// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The behaviour of the four fields: what happens when the focus leaves one,
// and which typed characters each accepts. It needs from the window only the
// operations of FieldWindow, so it runs against a fake window as well as the
// real one.

#include "conversions.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace konvert {

enum class Field : std::uint8_t { Dekadni, NeoDekadni, Binarni, Hex };

// What the field rules need from the window. Letting EConvertError leave
// leaveField() is the sixth operation: the window reports it in its error box.
class FieldWindow {
public:
    virtual std::string text(Field field) const = 0;
    // Sets the text without raising an exit or a key filter.
    virtual void setText(Field field, std::string_view text) = 0;
    // Called while the focus is leaving `field`, this cancels that move.
    virtual void setFocus(Field field) = 0;
    virtual void selectAll(Field field) = 0;
    // Shows a modal information box and returns once it is dismissed.
    virtual void showMessage(std::string_view message) = 0;

protected:
    ~FieldWindow() = default;
};

inline constexpr std::string_view overflowMessage = "Prekoracenje";

// A field's own reading and rendering: signed or unsigned decimal, binary or
// hex. readField throws EConvertError for a decimal field whose text is not
// an integer.
[[nodiscard]] Reading readField(Field field, std::string_view text);
std::string renderField(Field field, Word word);

// What a field's rendering can hold: only characters of `alphabet`, at most
// `length` of them. The window makes room for that many of the widest.
struct RenderingBound {
    std::string_view alphabet;
    int length;
};
RenderingBound renderingBound(Field field);

// Runs when the focus leaves `field`. Reads its text; on success writes the
// word into the three other fields and never into `field` itself. A text that
// does not fit changes nothing and gets the focus back with its text selected
// (after the "Prekoracenje" box for the signed field only). A decimal text
// that is not an integer throws EConvertError before anything is written.
void leaveField(FieldWindow& window, Field field);

// What a paste puts into `field`. For the binary and hex fields, a text that
// is the field's digits in a common notation gives just the digits: white
// space around it; " ", "_" or "'" between digit groups; a "0b"/"0B" prefix
// (binary); a "0x"/"0X"/"$"/"#" prefix or an "h"/"H" suffix (hex). Any other
// text, and every text for a decimal field, is returned unchanged.
std::string cleanPastedText(Field field, std::string_view text);

// Whether a typed character (a Unicode code point) may enter `field`:
// Backspace and the field's own digits ("+" and "-" too in the signed field).
bool acceptsKey(Field field, char32_t key);

// The key filter: replaces a character that `field` does not accept by 0.
inline void filterKey(Field field, char32_t& key)
{
    if (!acceptsKey(field, key))
        key = 0;
}

}  // namespace konvert
