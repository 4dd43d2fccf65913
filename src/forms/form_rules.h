// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The rules of a form, apart from any toolkit: when an edit's exit runs, what
// cancels a move, which parts of a click are kept from a control, and what a
// key types. A toolkit's layer tells FormRules what happened in its own
// events and does what the answers say; FormRules reaches back only through
// the few operations of FormWindow. forms.h states the same rules in words.
// Beside it: what typing does to an edit (typing.h), the texts the rules
// show (texts.h) and where a window and its text fit (layout.h).

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "form_types.h"
#include "typing.h"

namespace forms {

// A control of a form: its place in the form's tab order.
using Control = int;
inline constexpr Control NoControl = -1;

// How a move of the focus was asked for.
enum class Route : std::uint8_t {
    Tab,
    Backtab,
    Press,  // a press of any mouse button on the control
    Drop,   // something dropped on it
    Outside,  // asked for from outside: assistive technology writing or clicking
};

// Mouse buttons as a toolkit numbers them, one bit each.
using Buttons = unsigned;

// What the rules need from a toolkit's form.
class FormWindow {
public:
    virtual int controlCount() const = 0;
    // The control of this form that has the focus, or NoControl.
    virtual Control focused() const = 0;
    // The events of `control`, or nullptr when it is no edit.
    virtual EditEvents* events(Control control) = 0;
    // Puts what an input method is still composing in `edit` into its text,
    // as committing it would, so that the exit reads what the edit will hold.
    virtual void commitPending(Control edit) = 0;
    // Shows a failure that escaped a handler in the error box (through
    // failureText()), modally.
    virtual void showFailure(const std::exception& failure) = 0;
    // The text of `edit`, UTF-8.
    virtual std::string text(Control edit) const = 0;
    // Tells assistive technology that the exit of `edit` refused the move,
    // and why: `words` (UTF-8), which the rules made (refusalText()).
    virtual void announceRefusal(Control edit, const std::string& words) = 0;
    // Shows the same words under `edit`, for a while, where a sighted user
    // otherwise sees only the selection.
    virtual void showRefusalReason(Control edit, const std::string& words) = 0;
    virtual void focus(Control control, Route route) = 0;
    virtual void selectAll(Control control) = 0;  // nothing for a control that is no edit
    // Calls FormRules::settle() once the event being handled is over.
    virtual void settleLater() = 0;

    // What the paste rules need of an edit. Texts are UTF-16, and offsets
    // count its units.
    virtual bool readOnly(Control edit) const = 0;
    // A paste into `edit` is refused whole: a beep, and `reason` (UTF-8,
    // the rules' words) shown under the field.
    virtual void refusePaste(Control edit, const std::string& reason) = 0;
    // Puts `text` in place of the edit's characters `from` to `to` (in
    // order, inside its text), the cursor after it.
    virtual void replace(Control edit, int from, int to, std::u16string_view text) = 0;

protected:
    ~FormWindow() = default;
};

class FormRules {
public:
    explicit FormRules(FormWindow& window) : window_(window) {}

    // The form is shown: its first control gets the focus and, as when
    // entered by Tab, its text selected.
    void start();

    // A move to `control` by `route`: the exit of the edit that has the focus
    // runs first, then the control is entered (by Tab or Shift+Tab with its
    // text selected). Returns false when the exit gave the focus to a
    // control, or an exit is already running: the move did not happen. An
    // exit that refuses a move without a box of its own has it announced.
    bool moveFocus(Control control, Route route);
    // Tab (forward) or Shift+Tab: a move to the next or previous control.
    bool tab(bool forward);
    // Something from outside the form acts on `control`: assistive
    // technology writes into (or erases from) an edit, or clicks a button. As
    // a click on it would, the focused edit's exit runs first and `control`
    // is entered, so that leaving an edit written into converts. Returns
    // false when the act must change nothing: an exit is running, that exit
    // took the focus back, or a box shown during it made the act stale.
    bool enterFromOutside(Control control);
    // Assistive technology moves the focus to `control`: entered as by
    // enterFromOutside(), and an edit the focus moved to has its text
    // selected, as when the focus arrives around the form. Returns false
    // when the move was refused.
    bool focusFromOutside(Control control);

    // An exit handler gives the focus to a control: that cancels the move in
    // progress. Outside an exit it changes nothing here.
    void handlerSetsFocus();

    // The focus came to `control` by a route the form did not take (a
    // screen reader, the window manager, a program): the exit of the edit
    // last entered is due, and runs in settle(), once the event is over.
    void focusArrived(Control control);
    // Runs the exit left due by focusArrived(), if any. On success the control
    // now focused counts as entered, with its text selected; returns false
    // when the exit took the focus back.
    bool settle();

    // The parts of a click, as the rules tell them apart; each port maps its
    // toolkit's mouse events to them. A double click is a press and a
    // release, then a DoublePress in place of the second press (Qt's
    // MouseButtonDblClick, Windows' WM_LBUTTONDBLCLK and its kin) and its
    // release: two clicks, each of its own. Menu is a context menu asked for
    // by a mouse button.
    enum class Mouse : std::uint8_t { Press, DoublePress, Release, Move, Menu };
    // A press of `button` (with `held` down, the button included) on a
    // control that does not have the focus: the move there. Returns false when
    // the press must be kept from the control: the move was refused, or a box
    // shown during it made the press stale. The rest of that click is then
    // kept away as well (isRestOfRefusedClick).
    bool press(Control control, Buttons button, Buttons held);
    // Whether a mouse event belongs to a click whose press was kept from its
    // control. `receiver` is the control it is for (NoControl for anything
    // else), `button` the button that changed (for Menu: the button that asks
    // for a context menu) and `held` the buttons down. A press or a double
    // press anywhere starts a new click and is never kept here: the second
    // click of a double click is an attempt of its own, as the first was,
    // since what the first was refused for may have changed since.
    bool isRestOfRefusedClick(Mouse event, Control receiver, Buttons button, Buttons held);
    // One of the program's boxes was shown, or is about to be: what is
    // being handled is stale. (Whether a box is open now is boxOpened()'s.)
    void markStale() { ++boxes_; }
    // A box of the program's opens over the form, and closes again. While
    // one is open, as while an exit runs, nothing moves the focus around
    // the form and nothing is entered from outside.
    void boxOpened() { ++openBoxes_; }
    void boxClosed() { --openBoxes_; }

    // The key filter of `edit`: its OnKeyPress, through which every typed
    // or committed character goes; a failure that escapes it discards the
    // character, as 0 does.
    KeyFilter keyFilter(Control edit);
    // What a key that types `typed` does to `edit`: typeKey() through its
    // key filter; nothing for a read-only edit, whose filter is not asked.
    Typing typing(Control edit, std::u32string_view typed, bool chord);
    // What an input method's commit puts into `edit`: committedText()
    // through its key filter; nothing for a read-only edit.
    std::optional<std::u32string> commit(Control edit, std::u32string_view committed);

    // The user pastes `pasted` into `edit` over its characters `from` to
    // `to` (the clipboard by key or menu, the X selection by a middle click,
    // a drop). Nothing pasted (no text, or an empty one) changes nothing, as
    // the system's edit does. Otherwise as write(). Returns whether the
    // edit took it.
    bool paste(Control edit, std::u16string_view pasted, int from, int to);
    // Another program (assistive technology, a dictation tool, a message
    // sent to the edit) is about to write `written` into `edit`, or erase
    // from it (an empty text): refused whole first, without leaving the
    // focused field, when the edit is read-only or the text too long (with
    // the paste's beep and reason); then what an input method composes there
    // is settled and the edit entered as by enterFromOutside(). Returns
    // whether the write may go on, through write() or the erasure.
    bool admitWrite(Control edit, std::u16string_view written);
    // Something is dropped on `edit` from elsewhere (a drag from another
    // field or program): refused for a read-only edit, and otherwise a move
    // there (Route::Drop) when it does not have the focus, which a box shown
    // during it makes stale, as it does a press. Returns whether the drop's
    // text may go in, through paste().
    bool admitDrop(Control edit);
    // Writes `written` into `edit` over characters `from` to `to` as a paste
    // goes in: refused whole when the edit is read-only or the text too
    // long; its first line, as OnPaste leaves it. An empty text erases.
    // Returns whether the edit took it.
    bool write(Control edit, std::u16string_view written, int from, int to);

    // A paste from the clipboard or the X selection waits for the program
    // that holds it, which hands its text over in its own time; the window
    // goes on meanwhile, keys, clicks and assistive technology included.
    // The user (`byUser`) or assistive technology asks for a paste into
    // `edit`: returns the number its answer comes back with. A paste asked
    // for later gives this one up, and so does, for the user's, the focus
    // leaving `edit`: nothing then goes in where the user no longer is.
    // Returns 0, and the holder is not asked, for a read-only edit, which
    // takes no paste by any route, and for a paste from outside while a box
    // is open or an exit runs: nothing is entered from outside then.
    unsigned askPaste(Control edit, bool byUser);
    // The holder answered paste `asked` with `pasted`: true when it still
    // stands and brought a text, which then goes in as any paste does (over
    // the edit's selection as it is now; from outside, admitted first as
    // admitWrite() says). A paste of nothing (no text, or an empty one)
    // changes nothing by any route: the focused edit is not left for it.
    // Either way the paste no longer waits.
    bool pasteAnswered(unsigned asked, std::u16string_view pasted);
    // The holder did not answer paste `asked` within PasteWait: one that
    // still stands is refused whole, with the beep and unansweredPaste()'s
    // reason, and changes nothing; a later answer is not taken.
    void pasteUnanswered(unsigned asked, PasteSource source);

private:
    bool hasExit(Control control);
    bool runExit(Control edit);
    // Calls `handler`; a failure that escapes it is shown. False then.
    bool guard(const std::function<void()>& handler);
    // Runs the edit's OnPaste on `text`, which it may rewrite; false when a
    // failure escaped it: then nothing goes in.
    bool cleanPaste(Control edit, std::u16string& text);
    // An exit runs or a box is open: the focus stays where it is.
    bool held() const { return exiting_ || openBoxes_ > 0; }
    // Whether `edit` refuses `text` whole; the paste's refusal is shown.
    bool refusesWhole(Control edit, std::u16string_view text);

    FormWindow& window_;
    Control entered_ = NoControl;  // the control the focus last came to through the rules
    bool settlePending_ = false;   // the focus reached a control around the form
    bool exiting_ = false;         // an exit handler is running
    bool exitCancelled_ = false;   // ... and it gave the focus to a control
    int boxes_ = 0;                // boxes shown so far
    int openBoxes_ = 0;            // ... and open now
    struct AskedPaste {
        unsigned number = 0;  // of the last paste asked for
        Control edit = NoControl;  // NoControl once it no longer waits
        bool byUser = false;
    } asked_;
    // The paste `asked`, if it still stands; it no longer waits then.
    bool takeAsked(unsigned asked);
    struct RefusedClick {
        Control control = NoControl;
        Buttons button = 0;
        Buttons held = 0;
    } refused_;
};

// Calls `handler`; a failure that escapes it goes to `show` (the error box),
// and the program goes on. Returns false when that happened.
bool guarded(const std::function<void()>& handler, const std::function<void(const std::exception&)>& show);

}  // namespace forms
