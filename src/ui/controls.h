// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// A thin layer over Qt Widgets with the shape of a classic form library: a form
// owns labels, edits and a button placed at design-time pixel positions, and
// edits raise two events, OnExit and OnKeyPress.
//
// When OnExit fires: when the focus is about to pass from an edit to another
// control of the same form, by Tab, Shift+Tab, or a press of any mouse button
// on another edit or on the button. It runs before that control is entered.
// If the handler gives the focus to a control (SetFocus), the move is
// cancelled and the other control is never entered; nothing of a click whose
// press was refused reaches that control (not its release, its context menu
// or a double click). When the focus reaches another control by any other
// route (assistive technology, the window manager, a program's setFocus), the
// edit's OnExit runs just after, with the same outcome: a SetFocus there
// takes the focus back. Deactivating the window, opening a context menu and
// the program's own boxes do not raise it. A failure that escapes the handler
// is shown in the error box and the move then completes.
//
// When a typed character is filtered: every character that a key press types,
// whatever modifiers are held, and every character that an input method
// commits goes to OnKeyPress before the edit sees it; setting it to 0
// discards it. Keys type as on the classic desktop: Backspace 8, Enter 13,
// Escape 27; with Ctrl, a letter its control code (Ctrl+H is 8), "[", "\" and
// "]" 27 to 29, "^" and "_" 30 and 31, Backspace 127 and Enter 10, and a
// keypad key its own character; AltGr and other level shifts type what they
// show. Keys that type no character (Delete, arrows, Home, End, Shift+Insert,
// Ctrl+Insert, Ctrl+arrows) edit as usual. Pasting and dropping are not typing
// and are not filtered. A paste (Shift+Insert, the context menu, a middle
// click, a drop) of more than PasteLimit characters is refused whole, with a
// beep and a tooltip saying why; a shorter one goes to OnPaste, which may
// rewrite the text before the edit receives it. A drop on another edit of the
// form enters it first, as a click does.

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

using TObject = QObject;

// A rectangle in pixels at 96 pixels per inch; the form scales it to the screen.
struct TBounds {
    int left, top, width, height;
};

class TForm;

// A static caption that sizes itself to its text.
class TLabel : public QLabel {
public:
    TLabel(TForm* owner, const char* name, TBounds bounds, const char* caption);
};

class TEdit : public QLineEdit {
public:
    // The longest text a paste may bring, in UTF-16 units: far beyond any
    // number, and short enough that the window answers at once with it
    // selected in a field.
    static constexpr qsizetype PasteLimit = 4096;

    TEdit(TForm* owner, const char* name, TBounds bounds, const char* text);

    std::function<void(TObject* sender)> OnExit;
    std::function<void(TObject* sender, char32_t& key)> OnKeyPress;
    std::function<void(TObject* sender, std::string& text)> OnPaste;  // text in UTF-8

    // What assistive technology says of the edit: its name, and what it takes
    // (also shown as its tooltip).
    void Describe(const QString& name, const QString& description);

    // Makes the edit's font smaller, if it must be, so that any `length`
    // characters of `alphabet` show whole inside the edit.
    void FitText(std::string_view alphabet, int length);

    std::string Text() const;  // UTF-8
    void SetText(std::string_view text);  // raises no event
    void SetFocus();  // from inside OnExit, cancels the move in progress
    void SelectAll();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The characters of `typed` that OnKeyPress lets through.
    QString accepted(const std::u32string& typed);
    // Types `kept`: Backspace erases, other control codes do nothing.
    void type(const QString& kept);
    void pasteFrom(QClipboard::Mode mode);
    // Pastes `pasted` at character `at`; false when it was refused.
    bool pasteText(const QString& pasted, int at);

    TForm* owner_;
};

// A push button that is neither the default nor the cancel button.
class TButton : public QPushButton {
public:
    TButton(TForm* owner, const char* name, TBounds bounds, const char* caption);
};

class TForm : public QWidget {
public:
    // `outer` is the window's frame, title bar included.
    TForm(const char* name, TBounds outer, const char* caption);

    // Moves the focus to `control`, running OnExit of the edit being left
    // first. Returns false when the move was cancelled.
    bool MoveFocus(QWidget* control, Qt::FocusReason reason);

    // Whether `widget` is one of the controls that take part in the tab order.
    bool IsControl(const QWidget* widget) const;

protected:
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TLabel;
    friend class TEdit;
    friend class TButton;

    void place(QWidget* control, const char* name, TBounds bounds) const;
    void addControl(QWidget* control);
    void fitOuterSize();
    void keepOnScreen();
    // Runs OnExit of `edit`; false when the handler took the focus back.
    bool runExit(TEdit* edit);
    bool settleBypass();

    TBounds outer_;
    double scale_;
    std::vector<QWidget*> tabOrder_;
    QPointer<QWidget> entered_;   // the control the focus last came to through the form
    bool bypassed_ = false;       // the focus reached a control around the form
    bool exiting_ = false;        // an OnExit handler is running
    bool exitCancelled_ = false;  // ... and it gave the focus to a control
    bool framed_ = false;         // the window manager's frame has been allowed for
    bool shown_ = false;
};
