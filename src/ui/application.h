#pragma once

// The application object: owns the event loop, names the program, and is the
// one place where a failure escaping an event handler is caught and shown.

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class QMessageBox;
class TForm;

class TApplication : public QApplication {
public:
    // Without a display to open windows on, prints one line on stderr and
    // ends the process with exit code 1.
    TApplication(int& argc, char** argv);

    // The executable's file name without its directory, cut at its first ".",
    // every character after the first in lower case: "/opt/KONVERT.EXE" gives
    // "Konvert". Captions the boxes.
    static QString TitleFor(const QString& executablePath);
    const QString& Title() const { return title_; }

    // Shows the main form and runs the event loop until it is closed.
    int Run(TForm& mainForm);

    // Calls `handler`; a failure that escapes it is shown in the error box.
    // Returns false when that happened.
    bool Guard(const std::function<void()>& handler);

    // The error box: the failure's message, with a "." appended when its last
    // character comes after "." in the code table (a message ending in "." or
    // "!" keeps its end), the error icon and one OK; modal.
    void ShowException(const std::exception& failure);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    friend void ShowMessage(const QString& message);
    void execBox(QMessageBox& box);

    QString title_;
    int boxesShown_ = 0;  // a box in the middle of a mouse press makes it stale
};

// The running application object.
TApplication* Application();

// The information box: the message and one OK (default and cancel alike), no
// icon, captioned with the application title, centred on the screen; modal.
void ShowMessage(const QString& message);
