// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "edit_fields.h"

#include "forms.h"

// Forwards each request of the field rules to one of four edits, picked by the numeric value of
// the Field. The argument order therefore matters, and the edits, held by pointer, must outlive
// this object.
TEditFields::TEditFields(TEdit& dekadni, TEdit& neoDekadni, TEdit& binarni, TEdit& hex)
    : edits_{&dekadni, &neoDekadni, &binarni, &hex}
{
}

std::string TEditFields::text(konvert::Field field) const { return edit(field).Text(); }

void TEditFields::setText(konvert::Field field, std::string_view text) { edit(field).SetText(text); }

void TEditFields::setFocus(konvert::Field field) { edit(field).SetFocus(); }

void TEditFields::selectAll(konvert::Field field) { edit(field).SelectAll(); }

void TEditFields::showMessage(std::string_view message) { ShowMessage(message); }
