// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "form_rules.h"

#include "texts.h"
#include "unicode.h"

#include <stdexcept>
#include <utility>

namespace forms {

// Decides whether a focus move, click, typed character or paste may go through, and runs the
// edits' handlers on the way. Moves pass through moveFocus(), which settles a move made around the
// form, runs the exit of the edit being left and then enters the target; a move noticed afterwards
// takes focusArrived() and settle() instead. Both paths rely on entered_, the control last entered
// by the rules. Callers compare boxes_ before and after a move to learn whether a box made their
// event stale, and pastes that wait are matched to their answers by number.
void FormRules::start()
{
    if (window_.controlCount() == 0)
        return;
    entered_ = 0;
    window_.focus(0, Route::Tab);
    window_.selectAll(0);
}

bool FormRules::hasExit(Control control)
{
    const EditEvents* events = window_.events(control);
    return events && events->OnExit;
}

bool FormRules::guard(const std::function<void()>& handler)
{
    return guarded(handler, [this](const std::exception& failure) { window_.showFailure(failure); });
}

bool FormRules::cleanPaste(Control edit, std::u16string& text)
{
    EditEvents& events = *window_.events(edit);
    if (!events.OnPaste)
        return true;
    std::string cleaned = utf8(text);
    if (!guard([&] { events.OnPaste(&events.sender_, cleaned); }))
        return false;
    text = utf16(cleaned);
    return true;
}

// A failure that escapes the handler is no refusal in itself: the result is false only when
// handlerSetsFocus() was called during the run.
bool FormRules::runExit(Control edit)
{
    // The edit's text is whole before the handler reads it.
    window_.commitPending(edit);
    // A box in the handler runs events, which may settle a move around the
    // form and so run another exit inside this one.
    const bool outer = std::exchange(exiting_, true);
    exitCancelled_ = false;
    const int boxes = boxes_;
    EditEvents& events = *window_.events(edit);
    guard([&] { events.OnExit(&events.sender_); });
    // Restored to the outer value, not to false: after a nested exit the outer handler is still
    // running, and held() must keep blocking moves.
    exiting_ = outer;
    if (exitCancelled_ && boxes_ == boxes) {
        const std::string words = refusalText(window_.text(edit), events.name_, events.takes_);
        window_.announceRefusal(edit, words);
        window_.showRefusalReason(edit, words);
    }
    return !exitCancelled_;
}

bool FormRules::moveFocus(Control control, Route route)
{
    if (held())
        return false;  // the running handler, or the box, decides where the focus goes
    // The focus may already have reached another control around the form. Without settling first,
    // the exit of the edit in entered_ would be skipped, because focused() no longer names that
    // edit.
    if (!settle())
        return false;
    const Control left = window_.focused();
    if (left != control && left != NoControl && hasExit(left) && !runExit(left))
        return false;
    entered_ = control;  // first: its focus-in is then no move around the form
    window_.focus(control, route);
    // Entered by keyboard, an edit has its text selected, whatever the
    // toolkit does on its own when the window is inactive.
    if (route == Route::Tab || route == Route::Backtab)
        window_.selectAll(control);
    return true;
}

bool FormRules::tab(bool forward)
{
    const int count = window_.controlCount();
    if (count == 0)
        return false;
    const Control at = window_.focused();
    // Adding count - 1 steps back without going negative: of 4 controls, Shift+Tab at 0 gives (0 +
    // 3) % 4 = 3, and Tab at 3 gives 4 % 4 = 0.
    const Control target = at == NoControl ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    return moveFocus(target, forward ? Route::Tab : Route::Backtab);
}

bool FormRules::enterFromOutside(Control control)
{
    const int boxes = boxes_;
    // When the control already has the focus there is nothing to leave, but an exit may still be
    // due from a move around the form. While held, moveFocus() gives the refusal.
    const bool entered = window_.focused() == control && !held() ? settle() : moveFocus(control, Route::Outside);
    return entered && boxes_ == boxes;
}

bool FormRules::focusFromOutside(Control control)
{
    // Read before the move, since afterwards the focus is on the control either way. An edit that
    // already had the focus keeps its selection.
    const bool moving = window_.focused() != control;
    if (!enterFromOutside(control))
        return false;
    if (moving)
        window_.selectAll(control);
    return true;
}

void FormRules::handlerSetsFocus()
{
    if (exiting_)
        exitCancelled_ = true;
}

void FormRules::focusArrived(Control control)
{
    // One pending settle serves several arrivals, because settle() looks at where the focus is
    // when it runs, not at where it first arrived.
    if (exiting_ || control == entered_ || settlePending_)
        return;
    settlePending_ = true;
    window_.settleLater();
}

bool FormRules::settle()
{
    // The flag is cleared before any handler runs. If a move settles early, the call asked for by
    // settleLater() then finds nothing due and returns true.
    if (!std::exchange(settlePending_, false))
        return true;
    const Control reached = window_.focused();
    if (reached == NoControl || reached == entered_)
        return true;
    if (entered_ != NoControl && hasExit(entered_) && !runExit(entered_))
        return false;
    entered_ = reached;
    window_.selectAll(reached);  // as when entered by Tab
    return true;
}

bool FormRules::press(Control control, Buttons button, Buttons held)
{
    const int boxes = boxes_;
    if (moveFocus(control, Route::Press) && boxes_ == boxes)
        return true;
    // Also reached when the move succeeded but a box was shown: the control may then have the
    // focus, yet it still does not get the click.
    refused_ = {control, button, held | button};
    return false;
}

bool FormRules::isRestOfRefusedClick(Mouse event, Control receiver, Buttons button, Buttons held)
{
    switch (event) {
    case Mouse::Press:
    case Mouse::DoublePress:
        refused_ = {};
        return false;
    case Mouse::Release:
        if (!(refused_.held & button))
            return false;
        // With buttons 1 and 2 held (1 | 2 = 3), releasing 1 leaves 2, so moves over the control
        // stay kept from it until 2 is released too.
        refused_.held &= ~button;
        return true;
    case Mouse::Move:
        return refused_.control != NoControl && receiver == refused_.control && (held & refused_.held) != 0;
    case Mouse::Menu:
        // Compared with the button, not with what is still held, so a menu asked for after the
        // release is kept away as well.
        return refused_.control != NoControl && refused_.button == button;
    }
    return false;
}

bool FormRules::refusesWhole(Control edit, std::u16string_view text)
{
    if (window_.readOnly(edit))
        return true;
    // Only the first line is judged, so a long text whose first line is short is not refused.
    const auto refusal = pasteRefusal(firstLine(text));
    if (refusal)
        window_.refusePaste(edit, *refusal);
    return refusal.has_value();
}

KeyFilter FormRules::keyFilter(Control edit)
{
    return [this, edit](char32_t key) {
        EditEvents& events = *window_.events(edit);
        // The handler works on the filter's own copy of the key, so a character it substitutes is
        // what the filter returns.
        const bool kept = !events.OnKeyPress || guard([&] { events.OnKeyPress(&events.sender_, key); });
        return kept ? key : char32_t(0);
    };
}

Typing FormRules::typing(Control edit, std::u32string_view typed, bool chord)
{
    if (window_.readOnly(edit))
        return {};
    return typeKey(typed, chord, keyFilter(edit));
}

std::optional<std::u32string> FormRules::commit(Control edit, std::u32string_view committed)
{
    if (window_.readOnly(edit))
        return std::nullopt;
    return committedText(committed, keyFilter(edit));
}

bool FormRules::admitDrop(Control edit)
{
    if (window_.readOnly(edit))
        return false;
    const int boxes = boxes_;
    return window_.focused() == edit || (moveFocus(edit, Route::Drop) && boxes_ == boxes);
}

bool FormRules::paste(Control edit, std::u16string_view pasted, int from, int to)
{
    return !pasted.empty() && write(edit, pasted, from, to);
}

bool FormRules::admitWrite(Control edit, std::u16string_view written)
{
    if (refusesWhole(edit, written))
        return false;
    window_.commitPending(edit);
    return enterFromOutside(edit);
}

bool FormRules::write(Control edit, std::u16string_view written, int from, int to)
{
    // Asked again even after admitWrite(), because an exit handler run in between may have made
    // the edit read-only.
    if (refusesWhole(edit, written))
        return false;
    std::u16string line(firstLine(written));
    if (!cleanPaste(edit, line))
        return false;
    window_.replace(edit, from, to, line);
    return true;
}

unsigned FormRules::askPaste(Control edit, bool byUser)
{
    if (window_.readOnly(edit) || (!byUser && held()))
        return 0;
    // A new number outdates the paste before it: once 2 is asked for, an answer to 1 no longer
    // matches. A request turned down above leaves the waiting paste alone.
    asked_ = {asked_.number + 1, edit, byUser};
    return asked_.number;
}

bool FormRules::takeAsked(unsigned asked)
{
    const bool stands = asked != 0 && asked == asked_.number && asked_.edit != NoControl
                     && (!asked_.byUser || window_.focused() == asked_.edit);
    // A late answer to an older paste must not end the wait of the current one, so only a matching
    // number clears it.
    if (asked == asked_.number)
        asked_.edit = NoControl;
    return stands;
}

// takeAsked() comes first so that an empty answer still ends the wait.
bool FormRules::pasteAnswered(unsigned asked, std::u16string_view pasted) { return takeAsked(asked) && !pasted.empty(); }

void FormRules::pasteUnanswered(unsigned asked, PasteSource source)
{
    // Copied first, since takeAsked() resets asked_.edit.
    const Control edit = asked_.edit;
    if (takeAsked(asked))
        window_.refusePaste(edit, unansweredPaste(source));
}

bool guarded(const std::function<void()>& handler, const std::function<void(const std::exception&)>& show)
{
    try {
        handler();
        return true;
    } catch (const std::exception& failure) {
        show(failure);
    } catch (...) {
        show(std::runtime_error("Unknown failure"));
    }
    return false;
}

}  // namespace forms
