// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The form library on Qt Widgets. forms.h includes this file and states the
// rules; FormRules carries them out. Here Qt's events are turned into calls
// of FormRules, and what is Qt's own is done: the window and its fonts, the
// screen, the icon, the boxes' frames, the paste limit's tooltip.

#include "application_rules.h"
#include "command_line.h"
#include "form_rules.h"
#include "form_types.h"
#include "look.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Announcer;
class QMessageBox;
class TForm;

// A static caption that sizes itself to its text.
class TLabel : public QLabel, public TObject {
public:
    TLabel(TForm* owner, const char* name, TBounds bounds, const char* caption);

    std::string Caption() const;  // UTF-8
};

class TEdit : public QLineEdit, public TObject, public forms::EditEvents {
public:
    static constexpr qsizetype PasteLimit = forms::PasteLimit;

    TEdit(TForm* owner, const char* name, TBounds bounds, const char* text);

    // What assistive technology says of the edit: its name, and what it takes
    // (also shown as its tooltip). UTF-8.
    void Describe(std::string_view name, std::string_view description);

    // Makes the edit's font smaller, if it must be, so that any `length`
    // characters of `alphabet` show whole inside the edit.
    void FitText(std::string_view alphabet, int length);

    std::string Text() const;  // UTF-8
    // Raises no event. Assistive technology is not told of a change in an
    // edit without the focus: it reads the new text when the focus comes.
    void SetText(std::string_view text);
    void SetFocus();  // from inside OnExit, cancels the move in progress
    void SelectAll();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TForm;
    friend class EditAccessible;
    friend class AtSpiGate;

    // Where the character at `offset` stands on the screen.
    QRect characterRect(int offset) const;
    void type(const std::vector<forms::TypingStep>& steps);
    // Puts what an input method is composing here into the text, filtered.
    void commitPending();
    // The user pastes the clipboard over the selection (at the cursor when
    // nothing is selected), or the X selection at the cursor, as the edit
    // stands once the text has come; the window goes on while it comes.
    void pasteFrom(QClipboard::Mode mode);
    // Assistive technology pastes the clipboard here: `paste` gets its text
    // once it has come, when there is one and the paste still stands;
    // `refused` is called otherwise (also when its holder did not answer,
    // and then the edit says so).
    void pasteFromOutside(std::function<void(const QString& pasted)> paste, std::function<void()> refused);
    // Pastes `pasted` over characters `start` to `end` (-1: the end of the
    // text), the cursor then after it: a paste of the user's (`byUser`:
    // nothing pasted changes nothing), or a write from outside. False when
    // it was refused, and then nothing changed, the selection included.
    bool pasteText(const QString& pasted, int start, int end, bool byUser);
    // Writes at character `at`, leaving the selection on the characters it
    // was on; false when the write was refused, and then nothing changed.
    bool insertText(int at, const QString& inserted);
    // Erases characters `start` to `end` (-1: the end of the text; in either
    // order), leaving the selection on the characters it was on that stay;
    // nothing for an empty range.
    void eraseText(int start, int end);
    // Whether `written` may be written into the edit from outside (an empty
    // text: an erasure), as FormRules::admitWrite decides: refused whole
    // first, then the focused edit is left and this one entered, as a click
    // would. False when that was refused, and then the write must change
    // nothing, the focus included.
    bool admitWrite(const QString& written);
    // Assistive technology moves the focus here: the focused edit is left
    // first, and this one entered with its text selected. False when that
    // was refused.
    bool focusFromOutside();
    forms::Selection selection() const;
    void select(forms::Selection selection);
    // Shows `text` in a tooltip under the edit: why an input was refused,
    // or the field's hint.
    void showTip(const QString& text);

    TForm* owner_;
    std::string fitAlphabet_;  // what FitText was given, fitted again at another scale
    int fitLength_ = 0;
    QString refusal_;  // why the last paste was refused
    QString preedit_;  // what an input method is composing here
    // The text and selection from before the composition began.
    std::optional<std::pair<QString, forms::Selection>> beforeComposing_;
};

// A push button that is neither the default nor the cancel button.
class TButton : public QPushButton, public TObject {
public:
    TButton(TForm* owner, const char* name, TBounds bounds, const char* caption);

private:
    friend class ButtonAccessible;
    friend class AtSpiGate;

    // Assistive technology moves the focus here: the focused edit is left
    // first, as a press on the button would leave it. False when that was
    // refused.
    bool focusFromOutside();
    // A click that assistive technology asks for: the button is entered
    // first, as a press on it would, and clicked only if that was not
    // refused. False when it was.
    bool clickFromOutside();

    TForm* owner_;
};

class TForm : public QWidget, public TObject, private forms::FormWindow {
public:
    // `outer` is the window's frame, title bar included.
    TForm(const char* name, TBounds outer, const char* caption);
    ~TForm() override;

protected:
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TLabel;
    friend class TEdit;
    friend class TButton;
    friend class TApplication;

    // Places a control at its designed bounds, scaled; a control with a
    // name is placed there again when the scale changes.
    void place(QWidget* control, const char* name, TBounds bounds);
    void followScreenLater();
    void followScreen();
    void addControl(QWidget* control);
    void fitOuterSize();
    void keepOnScreen();
    // Takes the look from the application's palette: the selection's and
    // the frame's colours where the palette's fall short, and the ring.
    void restyle();
    void styleControl(QWidget* control) const;
    // The ring that shows the focus on `control`, on the form around it.
    QRegion ringAround(const QWidget* control) const;
    // The control's place in the tab order, or forms::NoControl.
    forms::Control controlOf(const QObject* object) const;
    QWidget* widget(forms::Control control) const { return tabOrder_[static_cast<std::size_t>(control)]; }

    // forms::FormWindow
    int controlCount() const override;
    forms::Control focused() const override;
    forms::EditEvents* events(forms::Control control) override;
    void commitPending(forms::Control edit) override;
    void showFailure(const std::exception& failure) override;
    void focus(forms::Control control, forms::Route route) override;
    void selectAll(forms::Control control) override;
    void settleLater() override;
    bool readOnly(forms::Control edit) const override;
    void refusePaste(forms::Control edit, const std::string& reason) override;
    void replace(forms::Control edit, int from, int to, std::u16string_view text) override;

    std::string text(forms::Control edit) const override;
    void announceRefusal(forms::Control edit, const std::string& words) override;
    void showRefusalReason(forms::Control edit, const std::string& words) override;

    forms::FormRules rules_{*this};
    std::unique_ptr<Announcer> announcer_;
    TBounds outer_;
    double scale_;  // of the design: the screen's DPI and the desktop's text size
    double ratio_ = 0;  // the screen's pixels per pixel the window was last laid out for
    forms::Look look_{};
    std::vector<QWidget*> tabOrder_;
    std::vector<std::pair<QWidget*, TBounds>> designed_;  // every control, as designed
    bool followPending_ = false;
    bool settling_ = false;  // resized for a new scale, and not yet seen at that size
    bool framed_ = false;  // the window manager's frame has been allowed for
    bool shown_ = false;
};

// The application object: owns the event loop, names the program, and is the
// one place where a failure escaping an event handler is caught and shown.
class TApplication : public QApplication {
public:
    // Without a display to open windows on, prints two lines on stderr (what
    // was tried, and the platform's reason) and ends the process with exit
    // code 1.
    TApplication(int& argc, char** argv);

    // The command line, read before the application object is made (see
    // command_line.h): Qt's -platform, -display and -session go on to Qt;
    // --help and --version are answered on the terminal, any other argument
    // is refused there. Returns the exit status when it was answered.
    static std::optional<int> AnswerCommandLine(int argc, char** argv, const forms::Program& program);

    // The executable's file name without its directory, cut at its first ".",
    // every character after the first in lower case: "/opt/KONVERT.EXE" gives
    // "Konvert". Captions the boxes.
    static QString TitleFor(const QString& executablePath);
    const std::string& Title() const { return title_; }  // UTF-8

    // The program's identity on the desktop ("org.konvert.Konvert"): pairs
    // its windows with its desktop entry and icon.
    static void SetAppId(std::string_view id);

    // Shows the main form and runs the event loop until it is closed.
    int Run(TForm& mainForm);

    // The first form created that still exists: the boxes stand over it.
    TForm* MainForm() const { return mainForm_; }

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
    friend void ShowMessage(std::string_view message);
    void execBox(QMessageBox& box);
    // Tells the rules of a mouse event; true when it must be kept away.
    bool keepsMouse(QObject* receiver, QEvent* event);

    forms::ApplicationRules rules_;
    std::string title_;
    QPointer<TForm> mainForm_;
};

// The running application object.
TApplication* Application();

// The information box: the message (UTF-8) and one OK (default and cancel
// alike), no icon, captioned with the application title, its frame centred
// on the screen of the main form; modal.
void ShowMessage(std::string_view message);
