// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The main window: four fields that show one 16-bit word as signed decimal,
// unsigned decimal, binary and hexadecimal, and a "Konvert" button whose only
// effect is to take the focus. Each handler hands its event to the field
// rules of the core; leaving a field rewrites the other three.

#include "edit_fields.h"
#include "forms.h"

class TForm1 : public TForm {
public:
    TForm1();

    TLabel Label1;
    TEdit edDekadni;
    TLabel Label2;
    TEdit edNeoDekadni;
    TLabel Label3;
    TEdit edBinarni;
    TLabel Label4;
    TEdit edHex;
    TButton Button1;

    void edDekadniExit(TObject* Sender);
    void edNeoDekadniExit(TObject* Sender);
    void edBinarniExit(TObject* Sender);
    void edHexExit(TObject* Sender);
    void edDekadniKeyPress(TObject* Sender, char32_t& Key);
    void edNeoDekadniKeyPress(TObject* Sender, char32_t& Key);
    void edBinarniKeyPress(TObject* Sender, char32_t& Key);
    void edHexKeyPress(TObject* Sender, char32_t& Key);

private:
    TEditFields Fields{edDekadni, edNeoDekadni, edBinarni, edHex};
};
