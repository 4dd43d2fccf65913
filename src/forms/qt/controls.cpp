// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT
// The controls other than the edit: the label and the button.

#include "forms.h"

#include <string>

TLabel::TLabel(TForm* owner, const char* name, TBounds bounds, const char* caption)
    : QLabel(QString::fromUtf8(caption), owner)
{
    owner->place(this, name, bounds);
    resize(sizeHint().width(), height());
}

std::string TLabel::Caption() const { return text().toStdString(); }

TButton::TButton(TForm* owner, const char* name, TBounds bounds, const char* caption)
    : QPushButton(owner), owner_(owner)
{
    // Captioned only now: setting the caption makes the button's interface
    // for assistive technology, which made in the base class's constructor
    // would be Qt's own.
    setText(QString::fromUtf8(caption));
    owner->place(this, name, bounds);
    owner->addControl(this);
    setAutoDefault(false);
    setDefault(false);
}

bool TButton::focusFromOutside()
{
    const forms::Control control = owner_->controlOf(this);
    return control == forms::NoControl || owner_->rules_.focusFromOutside(control);
}

bool TButton::clickFromOutside()
{
    const forms::Control control = owner_->controlOf(this);
    if (control != forms::NoControl && !owner_->rules_.enterFromOutside(control))
        return false;
    click();
    return true;
}
