// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "form_rules.h"

#include "unicode.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace forms {
namespace {

// A control code: what a key types to edit (Backspace) or to command, not text.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

}  // namespace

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
    const Control target = at == NoControl ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    return moveFocus(target, forward ? Route::Tab : Route::Backtab);
}

bool FormRules::enterFromOutside(Control control)
{
    const int boxes = boxes_;
    const bool entered = window_.focused() == control && !held() ? settle() : moveFocus(control, Route::Outside);
    return entered && boxes_ == boxes;
}

bool FormRules::focusFromOutside(Control control)
{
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
    if (exiting_ || control == entered_ || settlePending_)
        return;
    settlePending_ = true;
    window_.settleLater();
}

bool FormRules::settle()
{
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
        refused_.held &= ~button;
        return true;
    case Mouse::Move:
        return refused_.control != NoControl && receiver == refused_.control && (held & refused_.held) != 0;
    case Mouse::Menu:
        return refused_.control != NoControl && refused_.button == button;
    }
    return false;
}

bool FormRules::refusesWhole(Control edit, std::u16string_view text)
{
    if (window_.readOnly(edit))
        return true;
    const auto refusal = pasteRefusal(firstLine(text));
    if (refusal)
        window_.refusePaste(edit, *refusal);
    return refusal.has_value();
}

KeyFilter FormRules::keyFilter(Control edit)
{
    return [this, edit](char32_t key) {
        EditEvents& events = *window_.events(edit);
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
    asked_ = {asked_.number + 1, edit, byUser};
    return asked_.number;
}

bool FormRules::takeAsked(unsigned asked)
{
    const bool stands = asked != 0 && asked == asked_.number && asked_.edit != NoControl
                     && (!asked_.byUser || window_.focused() == asked_.edit);
    if (asked == asked_.number)
        asked_.edit = NoControl;
    return stands;
}

bool FormRules::pasteAnswered(unsigned asked, std::u16string_view pasted) { return takeAsked(asked) && !pasted.empty(); }

void FormRules::pasteUnanswered(unsigned asked, PasteSource source)
{
    const Control edit = asked_.edit;
    if (takeAsked(asked))
        window_.refusePaste(edit, unansweredPaste(source));
}

std::u32string filtered(std::u32string_view typed, const KeyFilter& filter)
{
    std::u32string kept;
    for (const char32_t key : typed)
        if (const char32_t passed = filter(key); passed != 0)
            kept += passed;
    return kept;
}

Typing typeKey(std::u32string_view typed, bool chord, const KeyFilter& filter)
{
    const std::u32string kept = filtered(typed, filter);
    if (kept == typed && !chord)
        return {true, {}};
    Typing typing;
    std::u32string run;
    const auto insertRun = [&] {
        if (!run.empty())
            typing.steps.push_back({TypingStep::Kind::Insert, std::exchange(run, {})});
    };
    for (const char32_t c : kept) {
        if (!isControl(c)) {
            run += c;
            continue;
        }
        insertRun();
        if (c == U'\b')
            typing.steps.push_back({TypingStep::Kind::Erase, {}});
    }
    insertRun();
    return typing;
}

TBounds keptOnScreen(TBounds frame, TBounds area)
{
    const auto kept = [](int at, int size, int from, int room) { return std::max(std::min(at, from + room - size), from); };
    return {kept(frame.left, frame.width, area.left, area.width), kept(frame.top, frame.height, area.top, area.height), frame.width,
            frame.height};
}

int fittedFontSize(int largest, const std::function<bool(int size)>& fits)
{
    for (int size = largest; size > SmallestFittedSize; --size)
        if (fits(size))
            return size;
    return std::min(largest, SmallestFittedSize);
}

std::u16string titleOf(std::u16string_view fileName, const std::function<std::u16string(std::u16string_view)>& lower)
{
    const std::u16string_view name = fileName.substr(0, fileName.find(u'.'));
    const bool pair = name.size() > 1 && name[0] >= 0xd800 && name[0] <= 0xdbff && name[1] >= 0xdc00 && name[1] <= 0xdfff;
    const std::size_t first = std::min<std::size_t>(name.size(), pair ? 2 : 1);
    return std::u16string(name.substr(0, first)) + lower(name.substr(first));
}

std::optional<std::u32string> committedText(std::u32string_view committed, const KeyFilter& filter)
{
    if (committed.empty() || std::any_of(committed.begin(), committed.end(), isControl))
        return std::nullopt;
    std::u32string kept = filtered(committed, filter);
    if (kept.size() != committed.size())
        return std::nullopt;
    return kept;
}

Selection afterInsert(Selection selection, int at, int length)
{
    if (selection.anchor == selection.cursor) {
        const int cursor = selection.cursor >= at ? selection.cursor + length : selection.cursor;
        return {cursor, cursor};
    }
    // The first selected character moves if it stands at `at` or after; the
    // end of the selection only if a selected character stands after `at`.
    const auto moved = [&](int boundary, bool first) {
        return boundary > at || (first && boundary == at) ? boundary + length : boundary;
    };
    const bool forward = selection.anchor < selection.cursor;
    return {moved(selection.anchor, forward), moved(selection.cursor, !forward)};
}

Selection afterErase(Selection selection, int from, int to)
{
    const auto moved = [&](int offset) { return offset <= from ? offset : offset >= to ? offset - (to - from) : from; };
    return {moved(selection.anchor), moved(selection.cursor)};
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

std::string refusalText(std::string_view text, std::string_view name, std::string_view takes, std::size_t limit)
{
    // Where each character of the UTF-8 text starts.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80)
            starts.push_back(i);
    std::string shown(text);
    if (starts.size() > limit) {
        const std::size_t head = limit / 2;
        const std::size_t tail = limit - head - 1;
        shown = std::string(text.substr(0, starts[head])) + "\u2026" + std::string(text.substr(starts[starts.size() - tail]));
    }
    return shown + " does not fit: " + std::string(name) + " takes " + std::string(takes);
}

std::u16string_view firstLine(std::u16string_view pasted)
{
    return pasted.substr(0, pasted.find_first_of(u"\r\n\u0085\u2028\u2029"));
}

std::optional<std::string> pasteRefusal(std::u16string_view pasted)
{
    if (pasted.size() <= std::size_t(PasteLimit))
        return std::nullopt;  // no more units than the limit, so no more characters
    std::size_t length = pasted.size();
    for (std::size_t i = 1; i < pasted.size(); ++i)
        if (pasted[i - 1] >= 0xd800 && pasted[i - 1] <= 0xdbff && pasted[i] >= 0xdc00 && pasted[i] <= 0xdfff)
            --length;  // a surrogate pair
    if (length <= std::size_t(PasteLimit))
        return std::nullopt;
    return "Not pasted: " + std::to_string(length) + " characters, and a field takes at most " + std::to_string(PasteLimit)
         + ".";
}

std::string unansweredPaste(PasteSource source)
{
    return std::string("Not pasted: the program holding the ") + (source == PasteSource::Clipboard ? "clipboard" : "selection")
         + " did not answer within " + std::to_string(PasteWait / 1000) + " seconds.";
}

std::u16string errorBoxText(std::u16string message, std::size_t limit)
{
    if (!message.empty() && message.back() > u'.')
        message += u'.';
    if (message.size() <= limit)
        return message;
    const auto lowSurrogate = [](char16_t c) { return c >= 0xdc00 && c <= 0xdfff; };
    std::size_t head = limit / 2;
    std::size_t tail = limit - head - 1;
    if (lowSurrogate(message[head]))
        --head;
    if (lowSurrogate(message[message.size() - tail]))
        --tail;
    return message.substr(0, head) + u'\u2026' + message.substr(message.size() - tail);
}

}  // namespace forms
