// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// What assistive technology sees of the form library's windows, beyond what
// Qt's own interfaces give.

#include <QAccessibleInterface>
#include <QPointer>
#include <QString>
#include <QWidget>

// A form as a window; an edit with its whole text in one attribute run (a
// screen reader reads an edit's text run by run, and Qt's empty runs cut its
// last character); null for anything else.
QAccessibleInterface* formsAccessible(const QString& className, QObject* object);

// Tells assistive technology something the window does not show: a
// notification, invisible on screen, that appears with the message, which a
// screen reader speaks as it comes.
class Announcer {
public:
    explicit Announcer(QWidget* window);
    ~Announcer();
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    void Announce(const QString& message);

private:
    class Notification;
    class Words;
    QAccessible::Id id_ = 0;
    QAccessible::Id wordsId_ = 0;
    Notification* notification_ = nullptr;  // both owned by Qt's accessibility cache
    Words* words_ = nullptr;
};

// While it lives, assistive technology is told nothing of what changes in
// `object` (nothing at all is held back for null); everything else it is told
// as usual.
class Unannounced {
public:
    explicit Unannounced(QObject* object);
    ~Unannounced();
    Unannounced(const Unannounced&) = delete;
    Unannounced& operator=(const Unannounced&) = delete;

private:
    QObject* previous_;
    bool installed_ = false;
};
