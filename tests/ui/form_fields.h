// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The four fields of a main window, in their order, for the window tests.

#include "Unit1.h"

#include <QStringList>

#include <array>

inline std::array<TEdit*, 4> fieldsOf(TForm1& form)
{
    return {&form.edDekadni, &form.edNeoDekadni, &form.edBinarni, &form.edHex};
}

inline QStringList textsOf(TForm1& form)
{
    QStringList texts;
    for (TEdit* edit : fieldsOf(form))
        texts << edit->text();
    return texts;
}
