// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The application object: owns the event loop, names the program, and is the
// one place where a failure escaping an event handler is caught and shown.

#include <QApplication>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QMessageBox;
class TForm;

class TApplication : public QApplication {
public:
    // Without a display to open windows on, prints two lines on stderr (what
    // was tried, and the platform's reason) and ends the process with exit
    // code 1.
    TApplication(int& argc, char** argv);

    // The executable's file name without its directory, cut at its first ".",
    // every character after the first in lower case: "/opt/KONVERT.EXE" gives
    // "Konvert". Captions the boxes.
    static QString TitleFor(const QString& executablePath);
    const QString& Title() const { return title_; }

    // Shows the main form and runs the event loop until it is closed.
    int Run(TForm& mainForm);

    // The first form created that still exists: the boxes stand over it.
    TForm* MainForm() const { return mainForm_; }

    // Calls `handler`; a failure that escapes it is shown in the error box.
    // Returns false when that happened.
    bool Guard(const std::function<void()>& handler);

    // The error box: the failure's message, with a "." appended when its last
    // character comes after "." in the code table (a message ending in "." or
    // "!" keeps its end), the error icon and one OK; modal.
    //
    // Both boxes are transient for the main form, offer no minimise or
    // maximise, and come back if a window manager minimises one anyway and
    // the main form is then activated.
    void ShowException(const std::exception& failure);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    friend class TForm;
    friend void ShowMessage(const QString& message);
    void execBox(QMessageBox& box);
    bool isRestOfRefusedClick(QObject* receiver, QEvent* event);

    QString title_;
    QPointer<TForm> mainForm_;
    int boxesShown_ = 0;  // a box in the middle of a mouse press makes it stale

    // A press kept from a control (its move was refused, or a box made it
    // stale) and the buttons of it still held: the rest of that click, its
    // release, moves, double click and context menu, is kept away as well.
    struct RefusedClick {
        QPointer<QWidget> control;
        Qt::MouseButton button = Qt::NoButton;
        Qt::MouseButtons held;
    } refused_;
};

// The running application object.
TApplication* Application();

// The information box: the message and one OK (default and cancel alike), no
// icon, captioned with the application title, its frame centred on the screen
// of the main form; modal.
void ShowMessage(const QString& message);
