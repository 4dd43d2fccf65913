// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "Unit1.h"

#include "conversions.h"
#include "fields.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>

using konvert::Field;

// The window as designed: outer bounds, then each control's name, bounds in
// pixels at 96 pixels per inch, and caption or initial text. The edits and
// the button take the focus in the order they stand here.
TForm1::TForm1()
    : TForm("Form1",           {192, 107, 227, 370}, "DAZUDOV IRIVEDAZOZ"),
      Label1(this, "Label1",             {24, 16, 140, 20}, "Oznacen dekadni"),
      edDekadni(this, "edDekadni",       {24, 48, 169, 28}, "0"),
      Label2(this, "Label2",             {24, 88, 159, 20}, "Neoznacen dekadni"),
      edNeoDekadni(this, "edNeoDekadni", {24, 120, 169, 28}, "0"),
      Label3(this, "Label3",             {24, 160, 57, 20}, "Binarni"),
      edBinarni(this, "edBinarni",       {24, 192, 169, 28}, "0"),
      Label4(this, "Label4",             {24, 232, 115, 20}, "Heksadekadni"),
      edHex(this, "edHex",               {24, 256, 169, 28}, "0"),
      Button1(this, "Button1",           {72, 304, 75, 25}, "Konvert")
{
    // A conversion's failure is shown with its whole message, which may hold
    // a NUL where what() stops.
    forms::setFailureText([](const std::exception& failure) {
        const auto* conversion = dynamic_cast<const konvert::EConvertError*>(&failure);
        return conversion ? conversion->message() : std::string(failure.what());
    });
    // What a screen reader says of each field, and what its tooltip shows.
    edDekadni.Describe(Label1.Caption(), "\u221232768 \u2026 32767");
    edNeoDekadni.Describe(Label2.Caption(), "0 \u2026 65535");
    edBinarni.Describe(Label3.Caption(), "up to 16 binary digits");
    edHex.Describe(Label4.Caption(), "up to 4 hexadecimal digits");
    // The widest text a conversion writes shows whole, whatever font the form found.
    for (const auto& [edit, field] : {std::pair<TEdit*, Field>{&edDekadni, Field::Dekadni}, {&edNeoDekadni, Field::NeoDekadni},
                                      {&edBinarni, Field::Binarni}, {&edHex, Field::Hex}}) {
        const konvert::RenderingBound bound = konvert::renderingBound(field);
        edit->FitText(bound.alphabet, bound.length);
    }

    edDekadni.OnExit = std::bind_front(&TForm1::edDekadniExit, this);
    edDekadni.OnKeyPress = std::bind_front(&TForm1::edDekadniKeyPress, this);
    edNeoDekadni.OnExit = std::bind_front(&TForm1::edNeoDekadniExit, this);
    edNeoDekadni.OnKeyPress = std::bind_front(&TForm1::edNeoDekadniKeyPress, this);
    edBinarni.OnExit = std::bind_front(&TForm1::edBinarniExit, this);
    edBinarni.OnKeyPress = std::bind_front(&TForm1::edBinarniKeyPress, this);
    edHex.OnExit = std::bind_front(&TForm1::edHexExit, this);
    edHex.OnKeyPress = std::bind_front(&TForm1::edHexKeyPress, this);
    // A paste into the binary or hex field keeps only the digits of a common
    // notation ("0xFF" gives "FF"); the decimal fields read what they get.
    edBinarni.OnPaste = [](TObject*, std::string& text) { text = konvert::cleanPastedText(Field::Binarni, text); };
    edHex.OnPaste = [](TObject*, std::string& text) { text = konvert::cleanPastedText(Field::Hex, text); };
}

void TForm1::edDekadniExit(TObject*) { konvert::leaveField(Fields, Field::Dekadni); }
void TForm1::edNeoDekadniExit(TObject*) { konvert::leaveField(Fields, Field::NeoDekadni); }
void TForm1::edBinarniExit(TObject*) { konvert::leaveField(Fields, Field::Binarni); }
void TForm1::edHexExit(TObject*) { konvert::leaveField(Fields, Field::Hex); }

void TForm1::edDekadniKeyPress(TObject*, char32_t& Key) { konvert::filterKey(Field::Dekadni, Key); }
void TForm1::edNeoDekadniKeyPress(TObject*, char32_t& Key) { konvert::filterKey(Field::NeoDekadni, Key); }
void TForm1::edBinarniKeyPress(TObject*, char32_t& Key) { konvert::filterKey(Field::Binarni, Key); }
void TForm1::edHexKeyPress(TObject*, char32_t& Key) { konvert::filterKey(Field::Hex, Key); }
