// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The four fields of a main window, in their order, for the window tests.

#include "Unit1.h"

#include <QEvent>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>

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

// Counts the events a widget receives that `counts` picks.
class EventCounter : public QObject {
public:
    EventCounter(QWidget* widget, std::function<bool(QEvent*)> counts) : counts_(std::move(counts))
    {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += counts_(event);
        return false;
    }

private:
    std::function<bool(QEvent*)> counts_;
};
