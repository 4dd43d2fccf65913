// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "form_rules.h"
#include "layout.h"
#include "texts.h"
#include "typing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace forms {
namespace {

using Log = std::vector<std::string>;

// The tests' texts are ASCII.
template <typename Text>
std::string ascii(const Text& text)
{
    std::string narrow;
    for (const auto c : text)
        narrow += static_cast<char>(c);
    return narrow;
}

// A text as a failure message names it: printable ASCII as it is, any other
// unit as \u{hex}, and a long text by its start and its length.
template <typename Text>
std::string shown(const Text& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string named = "\"";
    std::size_t count = 0;
    for (const auto c : text) {
        if (++count > 24)
            break;
        if (c >= 0x20 && c < 0x7f) {
            named += static_cast<char>(c);
            continue;
        }
        std::string hex;
        for (auto unit = static_cast<std::uint32_t>(c); unit != 0 || hex.empty(); unit >>= 4)
            hex.insert(hex.begin(), digits[unit & 15]);
        named += "\\u{" + hex + "}";
    }
    named += count > 24 ? "\"… (" + std::to_string(std::size(text)) + " units)" : "\"";
    return named;
}

// `piece` (a text or a literal) `times` over, in a text of its characters.
template <typename Text>
auto repeated(const Text& piece, int times)
{
    std::basic_string<std::remove_cvref_t<decltype(piece[0])>> text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

constexpr Control A = 0, B = 1, C = 2, Button = 3;  // three edits with exits, then a button
constexpr Buttons Left = 1, Right = 2, Middle = 4;

// A form with no toolkit. Its focus moves when the rules say so and, as a
// toolkit's focus-in would, tells the rules where it arrived; the queued
// settle waits until the test runs the event loop (settleEvents). Every
// request of the rules is logged in order.
class FakeForm final : public FormWindow, public TObject {
public:
    FakeForm()
    {
        for (Control edit = A; edit <= C; ++edit) {
            edits[edit].OnExit = [this, edit](TObject* sender) {
                EXPECT_EQ(sender, static_cast<TObject*>(this));
                log.push_back("exit " + name(edit));
                if (exits.count(edit))
                    exits[edit]();
            };
            edits[edit].OnKeyPress = [this](TObject*, char32_t& key) {
                if (!onKeyPress(key))
                    throw std::runtime_error("refused key");
            };
            edits[edit].OnPaste = [this](TObject*, std::string& text) {
                std::u16string wide(text.begin(), text.end());
                if (!clean(wide))
                    throw std::runtime_error("refused paste");
                text = ascii(wide);
            };
        }
    }

    FormRules rules{*this};
    Control focus_ = NoControl;
    std::map<Control, std::function<void()>> exits;  // what each exit handler does
    Log log;
    bool settleQueued = false;

    int controlCount() const override { return 4; }
    Control focused() const override { return focus_; }
    EditEvents* events(Control control) override { return control == Button ? nullptr : &edits[control]; }
    void showFailure(const std::exception& failure) override { failures.emplace_back(failure.what()); }
    void commitPending(Control edit) override { log.push_back("commit " + name(edit)); }
    std::string text(Control edit) const override { return texts[edit]; }
    void announceRefusal(Control edit, const std::string& words) override
    {
        log.push_back("announce " + name(edit));
        told.push_back("announced " + name(edit) + ": " + words);
    }
    void showRefusalReason(Control edit, const std::string& words) override
    {
        log.push_back("show reason " + name(edit));
        told.push_back("shown " + name(edit) + ": " + words);
    }
    void focus(Control control, Route) override
    {
        log.push_back("focus " + name(control));
        arrive(control);
    }
    void selectAll(Control control) override { log.push_back("select " + name(control)); }
    void settleLater() override { settleQueued = true; }
    bool readOnly(Control edit) const override { return edit == readOnlyEdit; }
    void refusePaste(Control edit, const std::string& reason) override
    {
        log.push_back("refuse " + name(edit) + ": " + reason);
        told.push_back("refused " + name(edit) + ": " + reason);
    }
    void replace(Control edit, int from, int to, std::u16string_view text) override
    {
        log.push_back("replace " + name(edit) + " " + std::to_string(from) + "-" + std::to_string(to) + " "
                      + ascii(text));
        replaced = text;
    }
    std::u16string replaced;  // what the last replace put in

    Control readOnlyEdit = NoControl;
    std::string texts[3];  // of A, B and C, UTF-8
    Log told;  // the words of every refusal the window was given, in order
    // What the edits' OnKeyPress and OnPaste do; false: they fail.
    std::function<bool(char32_t&)> onKeyPress = [](char32_t&) { return true; };
    std::function<bool(std::u16string&)> clean = [](std::u16string&) { return true; };
    std::vector<std::string> failures;  // what the error box showed

    // The focus reaches `control` on its own, as a screen reader moves it.
    void arrive(Control control)
    {
        focus_ = control;
        rules.focusArrived(control);
    }
    // What an edit's SetFocus does: tells the rules, then focuses.
    void handlerSetsFocus(Control control)
    {
        rules.handlerSetsFocus();
        focus(control, Route::Press);
    }
    void settleEvents()
    {
        if (std::exchange(settleQueued, false))
            rules.settle();
    }
    // Started with the focus in A; the log is cleared.
    void start()
    {
        rules.start();
        log.clear();
    }

    static std::string name(Control control) { return control == Button ? "Button" : std::string(1, char('A' + control)); }

private:
    struct Edit : EditEvents {
        explicit Edit(TObject& sender) : EditEvents(sender) {}
        using EditEvents::described;
    };

public:
    Edit edits[3] = {Edit(*this), Edit(*this), Edit(*this)};  // A, B and C
};

const char* routeName(Route route)
{
    static const char* const names[] = {"Tab", "Backtab", "Press", "Drop", "Outside"};
    return names[static_cast<int>(route)];
}

TEST(FormRules, StartsInTheFirstControlWithItsTextSelected)
{
    FakeForm form;
    form.rules.start();
    EXPECT_EQ(form.log, (Log{"focus A", "select A"}));
    EXPECT_FALSE(form.settleQueued) << "the first focus-in is no move around the form";
}

// The exit of the edit being left runs before the control is entered, with
// what an input method was composing in it committed first; only keyboard
// routes select the text of the control entered.
TEST(FormRules, EveryRouteRunsTheExitBeforeEntering)
{
    const struct {
        Route route;
        Log expected;
    } cases[] = {
        {Route::Tab, {"commit A", "exit A", "focus B", "select B"}},
        {Route::Backtab, {"commit A", "exit A", "focus B", "select B"}},
        {Route::Press, {"commit A", "exit A", "focus B"}},
        {Route::Drop, {"commit A", "exit A", "focus B"}},
    };
    for (const auto& c : cases) {
        FakeForm form;
        form.start();
        Control seenFocus = NoControl;
        form.exits[A] = [&] { seenFocus = form.focus_; };
        EXPECT_TRUE(form.rules.moveFocus(B, c.route)) << routeName(c.route);
        EXPECT_EQ(form.log, c.expected) << routeName(c.route);
        EXPECT_EQ(seenFocus, A) << routeName(c.route) << ": the exit runs while the edit still has the focus";
        EXPECT_FALSE(form.settleQueued) << routeName(c.route);
    }
}

TEST(FormRules, ButtonsAndTheSameControlRunNoExit)
{
    FakeForm form;
    form.start();
    EXPECT_TRUE(form.rules.moveFocus(A, Route::Press));
    EXPECT_TRUE(form.rules.moveFocus(Button, Route::Tab));
    EXPECT_TRUE(form.rules.moveFocus(A, Route::Tab));
    EXPECT_EQ(form.log, (Log{"focus A",                                              // a press on itself
                             "commit A", "exit A", "focus Button", "select Button",  // leaving A
                             "focus A", "select A"}));                               // the button has no exit
}

TEST(FormRules, TabCyclesThroughTheControls)
{
    FakeForm form;
    form.start();
    for (const Control expected : {B, C, Button, A}) {
        EXPECT_TRUE(form.rules.tab(true)) << "Tab to " << FakeForm::name(expected);
        EXPECT_EQ(form.focus_, expected) << "Tab to " << FakeForm::name(expected);
    }
    EXPECT_TRUE(form.rules.tab(false));
    EXPECT_EQ(form.focus_, Button);
    form.focus_ = NoControl;  // the focus on nothing of the form
    EXPECT_TRUE(form.rules.tab(false));
    EXPECT_EQ(form.focus_, Button);
}

// An exit handler that gives the focus to a control cancels the move: the
// other control is never entered, by any route.
TEST(FormRules, SetFocusInTheExitCancelsTheMove)
{
    for (const Route route : {Route::Tab, Route::Backtab, Route::Press, Route::Drop}) {
        FakeForm form;
        form.start();
        form.exits[A] = [&] {
            form.handlerSetsFocus(A);
            form.selectAll(A);
        };
        EXPECT_FALSE(form.rules.moveFocus(B, route)) << routeName(route);
        EXPECT_EQ(form.log, (Log{"commit A", "exit A", "focus A", "select A", "announce A", "show reason A"})) << routeName(route);
        EXPECT_EQ(form.focus_, A) << routeName(route);
        EXPECT_FALSE(form.settleQueued) << routeName(route) << ": the focus coming back is no move around the form";

        // The next exit that does not take the focus lets the move happen.
        form.exits.clear();
        EXPECT_TRUE(form.rules.moveFocus(B, route)) << routeName(route);
        EXPECT_EQ(form.focus_, B) << routeName(route);
    }
}

// A refusal that the exit told in a box of its own is not announced again.
TEST(FormRules, ARefusalWithABoxIsNotAnnouncedAgain)
{
    FakeForm form;
    form.start();
    form.exits[A] = [&] {
        form.log.push_back("box");
        form.rules.markStale();
        form.handlerSetsFocus(A);
    };
    EXPECT_FALSE(form.rules.moveFocus(B, Route::Tab));
    EXPECT_EQ(form.log, (Log{"commit A", "exit A", "box", "focus A"}));
}

// A failure escaping the handler has been shown by the layer: the move then
// completes. Outside an exit a SetFocus cancels nothing.
TEST(FormRules, AnExitThatFailsCompletesTheMove)
{
    FakeForm form;
    form.start();
    form.exits[A] = [&] { form.log.push_back("error box"); };
    EXPECT_TRUE(form.rules.moveFocus(C, Route::Tab));
    EXPECT_EQ(form.log, (Log{"commit A", "exit A", "error box", "focus C", "select C"}));
    form.rules.handlerSetsFocus();
    EXPECT_TRUE(form.rules.moveFocus(B, Route::Tab));
    EXPECT_EQ(form.focus_, B);
}

// While an exit runs, its handler decides where the focus goes: a move asked
// for then (a click during a box) does nothing.
TEST(FormRules, NoMoveWhileAnExitRuns)
{
    FakeForm form;
    form.start();
    bool nested = true;
    form.exits[A] = [&] { nested = form.rules.moveFocus(C, Route::Press); };
    EXPECT_TRUE(form.rules.moveFocus(B, Route::Tab));
    EXPECT_FALSE(nested);
    EXPECT_EQ(form.log, (Log{"commit A", "exit A", "focus B", "select B"}));
}

// The focus reaching a control around the form (a screen reader, the window
// manager, a program) runs the exit of the edit last entered once the event
// is over, with the same outcome as a Tab.
TEST(FormRules, AFocusMoveAroundTheFormRunsTheExitAfterwards)
{
    FakeForm form;
    form.start();
    form.arrive(C);
    EXPECT_TRUE(form.log.empty()) << "nothing runs inside the event that moved the focus";
    EXPECT_TRUE(form.settleQueued);
    form.settleEvents();
    EXPECT_EQ(form.log, (Log{"commit A", "exit A", "select C"}));

    // C now counts as entered: the next move around the form leaves it, and
    // so does a Tab.
    form.log.clear();
    form.arrive(B);
    form.settleEvents();
    EXPECT_EQ(form.log, (Log{"commit C", "exit C", "select B"}));
    form.log.clear();
    EXPECT_TRUE(form.rules.tab(true));
    EXPECT_EQ(form.log, (Log{"commit B", "exit B", "focus C", "select C"}));
}

TEST(FormRules, AFocusMoveAroundTheFormIsTakenBackBySetFocus)
{
    FakeForm form;
    form.start();
    form.exits[A] = [&] {
        form.handlerSetsFocus(A);
        form.selectAll(A);
    };
    form.arrive(B);
    form.settleEvents();
    EXPECT_EQ(form.log, (Log{"commit A", "exit A", "focus A", "select A", "announce A", "show reason A"}));
    EXPECT_EQ(form.focus_, A);
    EXPECT_FALSE(form.settleQueued);
}

// A Tab or a press that comes before the queued exit runs it first; when
// that exit takes the focus back, the Tab does not move.
TEST(FormRules, AMoveBeforeTheQueuedExitRunsItFirst)
{
    FakeForm form;
    form.start();
    form.arrive(C);
    EXPECT_TRUE(form.rules.moveFocus(Button, Route::Press));
    EXPECT_EQ(form.log, (Log{"commit A", "exit A", "select C", "commit C", "exit C", "focus Button"}));
    form.settleEvents();  // the queued call finds nothing left to do
    EXPECT_EQ(form.log.size(), 6U);

    FakeForm refusing;
    refusing.start();
    refusing.exits[A] = [&] { refusing.handlerSetsFocus(A); };
    refusing.arrive(C);
    EXPECT_FALSE(refusing.rules.tab(true));
    EXPECT_EQ(refusing.focus_, A);
}

// The focus coming back to the control last entered (the window activated
// again, a box or a menu closed) runs nothing; nor does a focus-in inside an
// exit, where the handler's boxes move the focus.
TEST(FormRules, FocusReturningOrInsideAnExitIsNoMove)
{
    FakeForm form;
    form.start();
    form.arrive(A);
    EXPECT_FALSE(form.settleQueued);
    form.exits[A] = [&] { form.arrive(C); };
    EXPECT_TRUE(form.rules.moveFocus(B, Route::Tab));
    EXPECT_FALSE(form.settleQueued);
    EXPECT_EQ(form.focus_, B);
}

// Text written into a field from outside is what a click into it and a
// paste would be: the focused field is left first, and a refusal there
// refuses the write; a write into the focused field runs no exit, unless a
// move around the form left one due.
TEST(FormRules, AWriteFromOutsideEntersTheFieldFirst)
{
    FakeForm form;
    form.start();
    EXPECT_TRUE(form.rules.enterFromOutside(A));
    EXPECT_TRUE(form.log.empty());
    EXPECT_TRUE(form.rules.enterFromOutside(B));
    EXPECT_EQ(form.log, (Log{"commit A", "exit A", "focus B"}));
    EXPECT_EQ(form.focus_, B);

    form.log.clear();
    form.exits[B] = [&] { form.handlerSetsFocus(B); };
    EXPECT_FALSE(form.rules.enterFromOutside(C));
    EXPECT_EQ(form.log, (Log{"commit B", "exit B", "focus B", "announce B", "show reason B"}));
    EXPECT_EQ(form.focus_, B);

    // While an exit runs (its box open), no field takes a write.
    FakeForm boxed;
    boxed.start();
    std::vector<bool> nested;
    boxed.exits[A] = [&] { nested = {boxed.rules.enterFromOutside(A), boxed.rules.enterFromOutside(C)}; };
    EXPECT_TRUE(boxed.rules.tab(true));
    EXPECT_EQ(nested, (std::vector<bool>{false, false}));
    // Nor while a box is open outside any exit (one held back until a
    // call from outside had its answer).
    boxed.rules.boxOpened();
    EXPECT_FALSE(boxed.rules.enterFromOutside(B));
    EXPECT_FALSE(boxed.rules.enterFromOutside(C));
    EXPECT_FALSE(boxed.rules.tab(true));
    boxed.rules.boxClosed();
    EXPECT_TRUE(boxed.rules.enterFromOutside(C));

    // An exit that shows a box makes the write stale, as it does a press.
    FakeForm erring;
    erring.start();
    erring.exits[A] = [&] { erring.rules.markStale(); };
    EXPECT_FALSE(erring.rules.enterFromOutside(B));
    EXPECT_EQ(erring.focus_, B);

    FakeForm moved;
    moved.start();
    moved.arrive(C);
    EXPECT_TRUE(moved.rules.enterFromOutside(C));
    EXPECT_EQ(moved.log, (Log{"commit A", "exit A", "select C"}));
}

// Every paste route of the user (a key, the menu, a middle click, a drop)
// puts in the first line of its text as OnPaste leaves it, or nothing.
TEST(FormRules, APasteOfNothingChangesNothing)
{
    const std::u16string tooLong(std::size_t(PasteLimit) + 1, u'1');
    const struct {
        std::u16string pasted;
        Log log;
    } cases[] = {
        {u"", {}},  // no text on the clipboard, a picture only, or one held open elsewhere
        {u"12", {"replace A 1-3 12"}},
        {u"12\r\n34", {"replace A 1-3 12"}},
        {u"\n34", {"replace A 1-3 "}},  // an empty first line, as the system's edit takes it
        {tooLong, {"refuse A: Not pasted: 4097 characters, and a field takes at most 4096."}},
        {tooLong + u"\n", {"refuse A: Not pasted: 4097 characters, and a field takes at most 4096."}},
    };
    for (const auto& c : cases) {
        FakeForm form;
        form.start();
        EXPECT_EQ(form.rules.paste(A, c.pasted, 1, 3), c.log.size() == 1 && c.log[0].starts_with("replace"))
            << shown(c.pasted);
        EXPECT_EQ(form.log, c.log) << shown(c.pasted);
    }

    FakeForm form;
    form.start();
    form.clean = [](std::u16string& text) {
        text = text.substr(2);  // "0x12" → "12"
        return true;
    };
    EXPECT_TRUE(form.rules.paste(A, u"0x12", 0, 0));
    form.clean = [](std::u16string&) { return false; };  // a failure escapes OnPaste
    EXPECT_FALSE(form.rules.paste(A, u"12", 0, 0));
    EXPECT_EQ(form.failures, (std::vector<std::string>{"refused paste"}));
    form.readOnlyEdit = A;
    form.clean = [](std::u16string&) { return true; };
    EXPECT_FALSE(form.rules.paste(A, u"12", 0, 0));
    EXPECT_EQ(form.log, (Log{"replace A 0-0 12"}));
}

// OnPaste sees the paste in UTF-8 and what it leaves goes in as it left it,
// characters outside the Basic Multilingual Plane whole; a lone surrogate,
// or a byte of the handler's that starts no character, is U+FFFD.
TEST(FormRules, OnPasteSeesAndLeavesUtf8)
{
    const struct {
        std::u16string pasted;
        std::string seen;
        std::string left;
        std::u16string put;
    } cases[] = {
        {u"12", "12", "12", u"12"},
        {u"\u00e9\u2212\U0001F600", "\u00e9\u2212\U0001F600", "\U0001F600\u00e9", u"\U0001F600\u00e9"},
        {u"1\xd800" u"2", "1\uFFFD2", "1\xff" "2\xc3", u"1\uFFFD2\uFFFD"},
        {u"\xdc00", "\uFFFD", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate in UTF-8 is no character
        {u"x", "x", "\xe2\x88", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        FakeForm form;
        form.start();
        std::string seen;
        form.edits[A].OnPaste = [&](TObject*, std::string& text) {
            seen = text;
            text = c.left;
        };
        EXPECT_TRUE(form.rules.paste(A, c.pasted, 0, 0)) << c.seen;
        EXPECT_EQ(seen, c.seen) << c.seen;
        EXPECT_TRUE(form.replaced == c.put) << c.seen;
    }
}

// A paste waits for the program holding the clipboard while the window
// goes on: its answer is taken only while the paste still stands and brings
// a text, and one that never comes is refused with the reason, once, in the
// edit asked. A paste of nothing is the same by every route: assistive
// technology's into an edit without the focus leaves the focused one no more
// than the user's own does.
TEST(FormRules, APasteWaitsForItsTextOnlyWhileItStands)
{
    const std::string unanswered = "refuse A: Not pasted: the program holding the clipboard did not answer within 2 seconds.";
    enum Step { AskA, AskB, AskAFromOutside, FocusB, FocusA, AnswerFirst, AnswerLast, AnswerNothing, NoAnswerFirst, NoAnswerLast };
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::vector<bool> taken;  // what each answer returned
        Log log;
    } cases[] = {
        {"answered", {AskA, AnswerLast}, {true}, {}},
        {"answered twice", {AskA, AnswerLast, AnswerLast}, {true, false}, {}},
        {"not answered", {AskA, NoAnswerLast}, {}, {unanswered}},
        {"answered after the wait", {AskA, NoAnswerLast, AnswerLast}, {false}, {unanswered}},
        {"the wait ends after the answer", {AskA, AnswerLast, NoAnswerLast}, {true}, {}},
        {"a second paste gives the first up", {AskA, AskA, AnswerFirst, NoAnswerFirst, AnswerLast}, {false, true}, {}},
        {"the first not answered, the second waits", {AskA, AskA, NoAnswerFirst, NoAnswerLast}, {}, {unanswered}},
        {"the user left the edit", {AskA, FocusB, AnswerLast}, {false}, {}},
        {"the user left the edit, no answer", {AskA, FocusB, NoAnswerLast}, {}, {}},
        {"the user is back in the edit", {AskA, FocusB, FocusA, AnswerLast}, {true}, {}},
        {"assistive technology pastes into another edit", {AskB, AnswerLast}, {true}, {}},
        {"assistive technology, no answer", {AskAFromOutside, FocusB, NoAnswerLast}, {}, {unanswered}},
        {"nothing on the clipboard", {AskA, AnswerNothing}, {false}, {}},
        {"nothing on the clipboard, then a paste", {AskA, AnswerNothing, AskA, AnswerLast}, {false, true}, {}},
        {"assistive technology pastes nothing into another edit", {AskB, AnswerNothing}, {false}, {}},
        {"assistive technology pastes nothing, then waits no more", {AskB, AnswerNothing, NoAnswerLast}, {false}, {}},
    };
    for (const auto& c : cases) {
        FakeForm form;
        form.start();
        std::vector<unsigned> asked;
        std::vector<bool> taken;
        for (const Step step : c.steps) {
            switch (step) {
            case AskA: asked.push_back(form.rules.askPaste(A, true)); break;
            case AskB: asked.push_back(form.rules.askPaste(B, false)); break;
            case AskAFromOutside: asked.push_back(form.rules.askPaste(A, false)); break;
            case FocusB: form.focus_ = B; break;
            case FocusA: form.focus_ = A; break;
            case AnswerFirst: taken.push_back(form.rules.pasteAnswered(asked.front(), u"7")); break;
            case AnswerLast: taken.push_back(form.rules.pasteAnswered(asked.back(), u"7")); break;
            case AnswerNothing: taken.push_back(form.rules.pasteAnswered(asked.back(), u"")); break;
            case NoAnswerFirst: form.rules.pasteUnanswered(asked.front(), PasteSource::Clipboard); break;
            case NoAnswerLast: form.rules.pasteUnanswered(asked.back(), PasteSource::Clipboard); break;
            }
        }
        EXPECT_EQ(taken, c.taken) << c.what;
        EXPECT_EQ(form.log, c.log) << c.what;
    }

    // While a box is open nothing is entered from outside: such a paste is
    // not asked at all. The user's own paste into the focused edit is.
    FakeForm form;
    form.start();
    form.rules.boxOpened();
    EXPECT_EQ(form.rules.askPaste(B, false), 0u);
    EXPECT_FALSE(form.rules.pasteAnswered(0, u"7"));
    form.rules.pasteUnanswered(0, PasteSource::Clipboard);
    EXPECT_NE(form.rules.askPaste(A, true), 0u);
    EXPECT_TRUE(form.log.empty()) << form.log[0];
}

// A write from outside is refused whole before the focused field is left
// for it; admitted, it settles the composition and enters as a click would.
// An empty text (an erasure, or a field cleared) is written too.
TEST(FormRules, AWriteFromOutsideIsRefusedWholeFirst)
{
    FakeForm form;
    form.start();
    form.readOnlyEdit = B;
    EXPECT_FALSE(form.rules.admitWrite(B, u""));
    EXPECT_FALSE(form.rules.write(B, u"5", 0, -1));
    EXPECT_TRUE(form.log.empty()) << form.log[0];
    form.readOnlyEdit = NoControl;
    EXPECT_TRUE(form.rules.admitWrite(B, u"5"));
    EXPECT_TRUE(form.rules.write(B, u"", 0, 1));
    EXPECT_EQ(form.log, (Log{"commit B", "commit A", "exit A", "focus B", "replace B 0-1 "}));
    EXPECT_EQ(form.focus_, B);

    form.log.clear();
    form.exits[B] = [&] { form.handlerSetsFocus(B); };
    EXPECT_FALSE(form.rules.admitWrite(C, u"5"));
    EXPECT_EQ(form.log, (Log{"commit C", "commit B", "exit B", "focus B", "announce B", "show reason B"}));
}

// Every way a text goes into an edit, in every state that decides it: the
// user's paste (a middle click, whose press is the move there, then the text
// the selection's holder hands over), another program's write, and its paste
// through the clipboard. The focus starts in A; the edit written into is B,
// but for "focused".
TEST(FormRules, WritesAndPastesByEveryRouteInEveryState)
{
    enum class Way : std::uint8_t { UserPaste, Drop, WriteFromOutside, PasteFromOutside };
    enum class State : std::uint8_t {
        Focused, Unfocused, Nothing, ReadOnly, OverTheLimit, OnPasteFails, ExitRefuses, ExitShowsABox, BoxOpen
    };
    static const char* const ways[] = {"the user's paste", "a drop", "a write from outside", "a paste from outside"};
    static const char* const states[] = {"focused",        "unfocused",     "nothing pasted",   "read-only",
                                         "over the limit", "OnPaste fails", "the exit refuses", "the exit shows a box",
                                         "a box open"};
    const std::string tooLong = "refuse B: Not pasted: 4097 characters, and a field takes at most 4096.";
    using W = Way;
    using S = State;
    const struct {
        Way way;
        State state;
        bool taken;
        Log log;
    } cases[] = {
        {W::UserPaste, S::Focused, true, {"focus A", "replace A 0-0 12"}},
        {W::Drop, S::Focused, true, {"replace A 0-0 12"}},
        {W::WriteFromOutside, S::Focused, true, {"commit A", "replace A 0-0 12"}},
        {W::PasteFromOutside, S::Focused, true, {"commit A", "replace A 0-0 12"}},

        {W::UserPaste, S::Unfocused, true, {"commit A", "exit A", "focus B", "replace B 0-0 12"}},
        {W::Drop, S::Unfocused, true, {"commit A", "exit A", "focus B", "replace B 0-0 12"}},
        {W::WriteFromOutside, S::Unfocused, true, {"commit B", "commit A", "exit A", "focus B", "replace B 0-0 12"}},
        {W::PasteFromOutside, S::Unfocused, true, {"commit B", "commit A", "exit A", "focus B", "replace B 0-0 12"}},

        // A paste of nothing changes nothing, by any route; a write of nothing erases.
        {W::UserPaste, S::Nothing, false, {"commit A", "exit A", "focus B"}},
        {W::Drop, S::Nothing, false, {"commit A", "exit A", "focus B"}},
        {W::WriteFromOutside, S::Nothing, true, {"commit B", "commit A", "exit A", "focus B", "replace B 0-0 "}},
        {W::PasteFromOutside, S::Nothing, false, {}},

        // A read-only field takes nothing, by any route: the holder of a
        // paste is not asked, a drop does not enter it, a write is refused
        // before the focused field is left for it.
        {W::UserPaste, S::ReadOnly, false, {"commit A", "exit A", "focus B"}},
        {W::Drop, S::ReadOnly, false, {}},
        {W::WriteFromOutside, S::ReadOnly, false, {}},
        {W::PasteFromOutside, S::ReadOnly, false, {}},

        {W::UserPaste, S::OverTheLimit, false, {"commit A", "exit A", "focus B", tooLong}},
        {W::Drop, S::OverTheLimit, false, {"commit A", "exit A", "focus B", tooLong}},
        {W::WriteFromOutside, S::OverTheLimit, false, {tooLong}},
        {W::PasteFromOutside, S::OverTheLimit, false, {tooLong}},

        // A failure escaping OnPaste (shown in the error box): nothing goes in,
        // the field was entered.
        {W::UserPaste, S::OnPasteFails, false, {"commit A", "exit A", "focus B"}},
        {W::Drop, S::OnPasteFails, false, {"commit A", "exit A", "focus B"}},
        {W::WriteFromOutside, S::OnPasteFails, false, {"commit B", "commit A", "exit A", "focus B"}},
        {W::PasteFromOutside, S::OnPasteFails, false, {"commit B", "commit A", "exit A", "focus B"}},

        {W::UserPaste, S::ExitRefuses, false, {"commit A", "exit A", "focus A", "announce A", "show reason A"}},
        {W::Drop, S::ExitRefuses, false, {"commit A", "exit A", "focus A", "announce A", "show reason A"}},
        {W::WriteFromOutside, S::ExitRefuses, false, {"commit B", "commit A", "exit A", "focus A", "announce A", "show reason A"}},
        {W::PasteFromOutside, S::ExitRefuses, false, {"commit B", "commit A", "exit A", "focus A", "announce A", "show reason A"}},

        // The exit's box makes what was being handled stale: the move
        // happens, nothing goes in.
        {W::UserPaste, S::ExitShowsABox, false, {"commit A", "exit A", "box", "focus B"}},
        {W::Drop, S::ExitShowsABox, false, {"commit A", "exit A", "box", "focus B"}},
        {W::WriteFromOutside, S::ExitShowsABox, false, {"commit B", "commit A", "exit A", "box", "focus B"}},
        {W::PasteFromOutside, S::ExitShowsABox, false, {"commit B", "commit A", "exit A", "box", "focus B"}},

        // While a box is open nothing is entered: the paste from outside is
        // not even asked.
        {W::UserPaste, S::BoxOpen, false, {}},
        {W::Drop, S::BoxOpen, false, {}},
        {W::WriteFromOutside, S::BoxOpen, false, {"commit B"}},
        {W::PasteFromOutside, S::BoxOpen, false, {}},
    };
    for (const auto& c : cases) {
        const std::string row = std::string(ways[static_cast<int>(c.way)]) + ", " + states[static_cast<int>(c.state)];
        FakeForm form;
        form.start();
        const Control edit = c.state == S::Focused ? A : B;
        std::u16string text = u"12";
        switch (c.state) {
        case S::Focused:
        case S::Unfocused: break;
        case S::Nothing: text.clear(); break;
        case S::ReadOnly: form.readOnlyEdit = B; break;
        case S::OverTheLimit: text.assign(std::size_t(PasteLimit) + 1, u'1'); break;
        case S::OnPasteFails: form.clean = [](std::u16string&) { return false; }; break;
        case S::ExitRefuses: form.exits[A] = [&] { form.handlerSetsFocus(A); }; break;
        case S::ExitShowsABox:
            form.exits[A] = [&] {
                form.log.push_back("box");
                form.rules.markStale();
            };
            break;
        case S::BoxOpen: form.rules.boxOpened(); break;
        }
        FormRules& rules = form.rules;
        bool taken = false;
        switch (c.way) {
        case W::UserPaste:
            if (rules.press(edit, Middle, Middle)) {
                const unsigned asked = rules.askPaste(edit, true);
                EXPECT_EQ(asked == 0, c.state == S::ReadOnly) << row << ": the holder is asked";
                taken = rules.pasteAnswered(asked, text) && rules.paste(edit, text, 0, 0);
            }
            break;
        case W::Drop: taken = rules.admitDrop(edit) && rules.paste(edit, text, 0, 0); break;
        case W::WriteFromOutside: taken = rules.admitWrite(edit, text) && rules.write(edit, text, 0, 0); break;
        case W::PasteFromOutside: {
            const unsigned asked = rules.askPaste(edit, false);
            taken = rules.pasteAnswered(asked, text) && rules.admitWrite(edit, text) && rules.write(edit, text, 0, 0);
            break;
        }
        }
        EXPECT_EQ(taken, c.taken) << row;
        EXPECT_EQ(form.log, c.log) << row;
    }
}

TEST(FormRules, AFocusMoveFromOutsideSelectsWhereItArrives)
{
    FakeForm form;
    form.start();
    form.log.clear();
    EXPECT_TRUE(form.rules.focusFromOutside(A));
    EXPECT_TRUE(form.log.empty());  // already there: the selection stays as the user left it
    EXPECT_TRUE(form.rules.focusFromOutside(B));
    EXPECT_EQ(form.log, (Log{"commit A", "exit A", "focus B", "select B"}));

    form.log.clear();
    form.exits[B] = [&] { form.handlerSetsFocus(B); };
    EXPECT_FALSE(form.rules.focusFromOutside(C));
    EXPECT_EQ(form.log, (Log{"commit B", "exit B", "focus B", "announce B", "show reason B"}));
}

TEST(Selections, AnInsertionKeepsWhatWasSelected)
{
    const struct {
        Selection before;
        int at, length;
        Selection after;
    } cases[] = {
        {{3, 3}, 3, 2, {5, 5}},  // a cursor where the text goes in goes past it, as typing leaves it
        {{2, 2}, 3, 2, {2, 2}},  // before it stays
        {{5, 5}, 3, 2, {7, 7}},  // after it moves with the text
        {{1, 3}, 0, 2, {3, 5}},  // a selection after it moves, forwards
        {{3, 1}, 0, 2, {5, 3}},  // and backwards
        {{1, 3}, 1, 2, {3, 5}},  // at its first character: the same characters stay selected
        {{1, 3}, 3, 2, {1, 3}},  // at its end: no more is selected
        {{3, 1}, 3, 2, {3, 1}},  // ... backwards too
        {{1, 4}, 2, 3, {1, 7}},  // among the selected characters it grows
        {{4, 1}, 2, 3, {7, 1}},  // ... backwards too
        {{2, 2}, 2, 0, {2, 2}},  // nothing inserted moves nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(afterInsert(c.before, c.at, c.length), c.after)
            << c.before.anchor << "," << c.before.cursor << " inserting " << c.length << " at " << c.at;
}

TEST(Selections, AnErasureKeepsWhatStaysSelected)
{
    const struct {
        Selection before;
        int from, to;
        Selection after;
    } cases[] = {
        {{5, 5}, 1, 3, {3, 3}},  // a cursor after the erased text moves with it
        {{0, 0}, 3, 5, {0, 0}},  // before it stays
        {{2, 2}, 1, 3, {1, 1}},  // among it goes to where it was
        {{3, 5}, 0, 1, {2, 4}},  // a selection after it moves, forwards
        {{5, 3}, 0, 1, {4, 2}},  // and backwards
        {{1, 4}, 2, 3, {1, 3}},  // around it shrinks
        {{2, 4}, 1, 3, {1, 2}},  // over its end keeps what stays
        {{1, 3}, 1, 3, {1, 1}},  // erased whole, nothing is selected
    };
    for (const auto& c : cases)
        EXPECT_EQ(afterErase(c.before, c.from, c.to), c.after)
            << c.before.anchor << "," << c.before.cursor << " erasing " << c.from << "-" << c.to;
}

// A press whose move was refused is kept from its control, and so is the
// rest of that click, whichever button: its release, moves with the button
// held and the context menu of a right click. The second press of a double
// click is a click of its own.
TEST(FormRules, NothingOfARefusedClickReachesTheControl)
{
    using Mouse = FormRules::Mouse;
    for (const Buttons button : {Left, Middle, Right}) {
        FakeForm form;
        form.start();
        form.exits[A] = [&] { form.handlerSetsFocus(A); };
        FormRules& rules = form.rules;
        EXPECT_FALSE(rules.isRestOfRefusedClick(Mouse::Press, B, button, button));
        EXPECT_FALSE(rules.press(B, button, button)) << button;
        EXPECT_EQ(form.focus_, A);
        EXPECT_TRUE(rules.isRestOfRefusedClick(Mouse::Move, B, 0, button)) << button;
        EXPECT_FALSE(rules.isRestOfRefusedClick(Mouse::Move, C, 0, button)) << button << ": another control";
        EXPECT_FALSE(rules.isRestOfRefusedClick(Mouse::Release, B, button == Left ? Right : Left, button)) << button;
        EXPECT_TRUE(rules.isRestOfRefusedClick(Mouse::Release, B, button, 0)) << button;
        EXPECT_FALSE(rules.isRestOfRefusedClick(Mouse::Release, B, button, 0)) << button << ": released once";
        EXPECT_FALSE(rules.isRestOfRefusedClick(Mouse::Move, B, 0, 0)) << button << ": hovering";
        EXPECT_EQ(rules.isRestOfRefusedClick(Mouse::Menu, B, Right, 0), button == Right) << button;
        // The second press of a double click is a click of its own: it is
        // refused again, and the rest of it kept.
        EXPECT_FALSE(rules.isRestOfRefusedClick(Mouse::DoublePress, B, button, button));
        EXPECT_FALSE(rules.press(B, button, button)) << button;
        EXPECT_EQ(rules.isRestOfRefusedClick(Mouse::Menu, B, Right, 0), button == Right) << button;
        EXPECT_TRUE(rules.isRestOfRefusedClick(Mouse::Release, B, button, 0)) << button;

        // A new press is a new click: it tries again and is not kept here.
        EXPECT_FALSE(rules.isRestOfRefusedClick(Mouse::Press, B, button, button));
        EXPECT_FALSE(rules.isRestOfRefusedClick(Mouse::Menu, B, Right, 0)) << button;
        EXPECT_FALSE(rules.isRestOfRefusedClick(Mouse::Release, B, button, 0)) << button;
        form.exits.clear();
        EXPECT_TRUE(rules.press(B, button, button)) << button;
        EXPECT_FALSE(rules.isRestOfRefusedClick(Mouse::Release, B, button, 0)) << button;
        EXPECT_EQ(form.focus_, B);
    }
}

// A box shown while a press is handled (the error box of a failed exit)
// makes the press stale: the move happens, but the press and the rest of its
// click are kept from the control.
TEST(FormRules, ABoxMakesThePressStale)
{
    using Mouse = FormRules::Mouse;
    FakeForm form;
    form.start();
    form.exits[A] = [&] { form.rules.markStale(); };
    EXPECT_FALSE(form.rules.press(B, Left, Left));
    EXPECT_EQ(form.focus_, B);
    EXPECT_TRUE(form.rules.isRestOfRefusedClick(Mouse::Release, B, Left, 0));
}

// What a key does once the filter has seen each character it types.
TEST(TypeKey, OnlyWhatPassesReachesTheEdit)
{
    using Kind = TypingStep::Kind;
    const KeyFilter digits = [](char32_t key) { return (key >= U'0' && key <= U'9') || key == U'\b' ? key : 0; };
    const KeyFilter upper = [](char32_t key) { return key >= U'a' && key <= U'z' ? key - 32 : key; };
    const struct {
        const char* what;
        std::u32string typed;
        bool chord;
        KeyFilter filter;
        bool editsOwn;
        std::vector<TypingStep> steps;
    } cases[] = {
        // a plain key whose characters all pass is the edit's own
        {"plain digit", U"7", false, digits, true, {}},
        {"Backspace", U"\b", false, digits, true, {}},
        // a refused key changes nothing, the selection included
        {"refused letter", U"x", false, digits, false, {}},
        {"Enter", U"\r", false, digits, false, {}},
        {"Escape", U"\x1b", false, digits, false, {}},
        {"Ctrl+Z", U"\x1a", true, digits, false, {}},
        {"refused chord", U"\u0459", true, digits, false, {}},
        // otherwise only what passed, as the filter left it
        {"Ctrl+keypad digit", U"5", true, digits, false, {{Kind::Insert, U"5"}}},
        {"compose sequence", U"1\u00e90", false, digits, false, {{Kind::Insert, U"10"}}},
        {"Ctrl+H erases", U"\b", true, digits, false, {{Kind::Erase, {}}}},
        {"digits around an erase", U"1\b2", true, digits, false, {{Kind::Insert, U"1"}, {Kind::Erase, {}}, {Kind::Insert, U"2"}}},
        {"filter rewrites", U"ab", false, upper, false, {{Kind::Insert, U"AB"}}},
        {"control codes that pass type nothing", U"\r\x7f\x85", true, upper, false, {}},
    };
    for (const auto& c : cases) {
        const Typing typing = typeKey(c.typed, c.chord, c.filter);
        EXPECT_EQ(typing.editsOwn, c.editsOwn) << c.what;
        EXPECT_EQ(typing.steps, c.steps) << c.what;
    }
}

// A window that does not fit where it was designed is moved onto the work
// area, never shrunk.
TEST(KeptOnScreen, MovedNeverShrunkTheTitleBarFirst)
{
    const struct {
        TBounds frame, area;
        int left, top;
    } cases[] = {
        {{192, 107, 227, 370}, {0, 0, 1024, 768}, 192, 107},  // fits where designed
        {{900, 107, 227, 370}, {0, 0, 1024, 768}, 797, 107},
        {{192, 600, 227, 370}, {0, 0, 1024, 768}, 192, 398},
        {{192, 107, 227, 370}, {0, 0, 200, 300}, 0, 0},  // larger than the screen: its top left shows
        {{0, 0, 227, 370}, {1024, 30, 800, 600}, 1024, 30},  // a screen right of the first, under a panel
        {{2000, 900, 227, 370}, {1024, 30, 800, 600}, 1597, 260},
    };
    for (const auto& c : cases) {
        const TBounds kept = keptOnScreen(c.frame, c.area);
        EXPECT_EQ((std::vector<int>{kept.left, kept.top, kept.width, kept.height}),
                  (std::vector<int>{c.left, c.top, c.frame.width, c.frame.height}))
            << c.frame.left << "," << c.frame.top << " in " << c.area.width << "x" << c.area.height << " at " << c.area.left << ","
            << c.area.top;
    }
}

// An edit's font is the largest that fits, asked from the top down; the
// smallest when none does.
TEST(FittedFontSize, TheLargestThatFitsAskedFromTheTop)
{
    const struct {
        int largest, fitsFrom;  // sizes up to fitsFrom fit
        int size;
        std::vector<int> asked;
    } cases[] = {
        {16, 16, 16, {16}},
        {16, 12, 12, {16, 15, 14, 13, 12}},
        {16, 8, 8, {16, 15, 14, 13, 12, 11, 10, 9, 8}},
        {10, 0, 7, {10, 9, 8}},  // none fits: the smallest, not asked
        {32, 31, 31, {32, 31}},
        {7, 0, 7, {}},
        {5, 0, 5, {}},  // already below the smallest
    };
    for (const auto& c : cases) {
        std::vector<int> asked;
        const int size = fittedFontSize(c.largest, [&](int s) {
            asked.push_back(s);
            return s <= c.fitsFrom;
        });
        EXPECT_EQ(size, c.size) << c.largest << ", fitting from " << c.fitsFrom;
        EXPECT_EQ(asked, c.asked) << c.largest << ", fitting from " << c.fitsFrom;
    }
}

// The title is the file name to its first dot, lowered after its first
// character; how to lower is the platform's.
TEST(TitleOf, TheNameToItsFirstDotLoweredAfterItsFirstCharacter)
{
    const auto lower = [](std::u16string_view text) {
        std::u16string lowered(text);
        for (char16_t& c : lowered)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
        return u"<" + lowered + u">";  // marks what was handed to the platform
    };
    const struct {
        std::u16string_view name, title;
    } cases[] = {
        {u"KONVERT.EXE", u"K<onvert>"},
        {u"konvert", u"k<onvert>"},
        {u"KonVert.tar.gz", u"K<onvert>"},
        {u".hidden", u"<>"},
        {u"", u"<>"},
        {u"X", u"X<>"},
        {u"\U0001F600ABC.exe", u"\U0001F600<abc>"},  // a pair of surrogates is one character
        {u"\xd83d" u"ABC", u"\xd83d" u"<abc>"},  // a lone high surrogate is one unit
    };
    for (const auto& c : cases) {
        const std::u16string title = titleOf(c.name, lower);
        EXPECT_TRUE(title == c.title) << shown(c.name) << " gave " << shown(title);
    }
}

// Every character goes through the edit's OnKeyPress, which may change or
// discard it; a failure that escapes it discards the character.
TEST(FormRules, TheKeyFilterIsTheEditsHandler)
{
    FakeForm form;
    form.onKeyPress = [](char32_t& key) {
        if (key == U'!')
            return false;
        if (key == U'x')
            key = 0;
        if (key == U'a')
            key = U'A';
        return true;
    };
    const KeyFilter filter = form.rules.keyFilter(A);
    EXPECT_EQ(ascii(std::u32string{filter(U'5'), filter(U'a'), filter(U'x'), filter(U'!')}), std::string("5A\0\0", 4));
    EXPECT_EQ(form.failures, (std::vector<std::string>{"refused key"})) << "the failure is shown";
    EXPECT_EQ(form.failures, (std::vector<std::string>{"refused key"})) << "the failure is shown";
}

// A read-only edit takes no typing and no commit: nothing goes in and
// nothing is erased (Backspace, Ctrl+H), and its key filter is not asked.
TEST(FormRules, NoKeyTypesAndNoCommitGoesIntoAReadOnlyEdit)
{
    FakeForm form;
    int asked = 0;
    form.onKeyPress = [&asked](char32_t&) { return ++asked > 0; };
    const struct {
        std::u32string typed;
        bool chord;
    } keys[] = {{U"5", false}, {U"\b", false}, {U"\b", true}};
    for (const auto& key : keys) {
        const Typing writable = form.rules.typing(A, key.typed, key.chord);
        EXPECT_TRUE(writable.editsOwn || !writable.steps.empty()) << shown(key.typed) << " chord=" << key.chord;
        form.readOnlyEdit = A;
        const int before = asked;
        const Typing readOnly = form.rules.typing(A, key.typed, key.chord);
        EXPECT_FALSE(readOnly.editsOwn) << shown(key.typed) << " chord=" << key.chord;
        EXPECT_TRUE(readOnly.steps.empty()) << shown(key.typed) << " chord=" << key.chord;
        EXPECT_EQ(asked, before) << shown(key.typed) << " chord=" << key.chord << ": the filter was asked";
        form.readOnlyEdit = NoControl;
    }
    EXPECT_EQ(form.rules.commit(A, U"57"), U"57");
    form.readOnlyEdit = A;
    const int before = asked;
    EXPECT_EQ(form.rules.commit(A, U"57"), std::nullopt);
    EXPECT_EQ(asked, before) << "a commit: the filter was asked";
}

// A commit is text: it goes in whole or not at all.
TEST(CommittedText, WholeWhenEveryCharacterPassesAndNoneIsAControlCode)
{
    const KeyFilter digitsUp = [](char32_t key) -> char32_t {
        if (key >= U'a' && key <= U'f')
            return key - U'a' + U'A';
        return (key >= U'0' && key <= U'9') || (key >= U'A' && key <= U'F') || key == U'\b' ? key : 0;
    };
    const struct {
        std::u32string committed;
        std::optional<std::u32string> kept;
    } cases[] = {
        {U"12", U"12"},
        {U"ff", U"FF"},  // as the filter leaves each
        {U"", std::nullopt},
        {U"1x", std::nullopt},
        {U"1\b2", std::nullopt},  // the filter lets Backspace through, a commit does not
        {U"1\u0085", std::nullopt},
        {U"\x7f", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(committedText(c.committed, digitsUp), c.kept) << shown(c.committed);
}

TEST(Guarded, ShowsWhatEscapesAHandler)
{
    const struct {
        const char* what;
        std::function<void()> handler;
        bool completed;
        std::vector<std::string> shown;
    } cases[] = {
        {"no failure", [] {}, true, {}},
        {"a failure", [] { throw std::runtime_error("'' is not a valid integer value"); }, false,
         {"'' is not a valid integer value"}},
        {"anything else thrown", [] { throw 42; }, false, {"Unknown failure"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        const bool completed = guarded(c.handler, [&](const std::exception& failure) { shown.emplace_back(failure.what()); });
        EXPECT_EQ(completed, c.completed) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

// Every kind of refusal reaches the window with its words made here: the
// port shows them and words none of its own.
TEST(Refusals, TheirWordsReachTheWindow)
{
    const std::u16string tooLong(std::size_t(PasteLimit) + 1, u'1');
    const std::string fit = "70000 does not fit: Neoznacen dekadni takes 0 \u2026 65535";
    const std::string over = "Not pasted: 4097 characters, and a field takes at most 4096.";
    const std::string silent = " did not answer within 2 seconds.";
    const struct {
        const char* kind;
        std::function<void(FakeForm&)> act;
        Log told;
    } cases[] = {
        {"the exit refuses a move by Tab", [](FakeForm& form) { form.rules.tab(true); },
         {"announced A: " + fit, "shown A: " + fit}},
        {"the exit refuses a press", [](FakeForm& form) { form.rules.press(C, Left, Left); },
         {"announced A: " + fit, "shown A: " + fit}},
        {"the exit refuses a write from outside", [&](FakeForm& form) { form.rules.admitWrite(B, u"5"); },
         {"announced A: " + fit, "shown A: " + fit}},
        {"a paste over the limit", [&](FakeForm& form) { form.rules.paste(A, tooLong, 0, 0); }, {"refused A: " + over}},
        {"a write from outside over the limit", [&](FakeForm& form) { form.rules.admitWrite(B, tooLong); },
         {"refused B: " + over}},
        {"no answer from the clipboard's holder",
         [](FakeForm& form) { form.rules.pasteUnanswered(form.rules.askPaste(A, true), PasteSource::Clipboard); },
         {"refused A: Not pasted: the program holding the clipboard" + silent}},
        {"no answer from the selection's holder",
         [](FakeForm& form) { form.rules.pasteUnanswered(form.rules.askPaste(A, true), PasteSource::Selection); },
         {"refused A: Not pasted: the program holding the selection" + silent}},
        {"a paste into a read-only field, which says nothing",
         [](FakeForm& form) {
             form.readOnlyEdit = A;
             form.rules.pasteUnanswered(form.rules.askPaste(A, true), PasteSource::Clipboard);
         },
         {}},
    };
    for (const auto& c : cases) {
        FakeForm form;
        form.start();
        form.texts[A] = "70000";
        form.edits[A].described("Neoznacen dekadni", "0 \u2026 65535");
        form.exits[A] = [&] { form.handlerSetsFocus(A); };
        c.act(form);
        EXPECT_EQ(form.told, c.told) << c.kind;
    }
}

// What a refused move and a refused paste say, on every toolkit.
TEST(Refusals, SayWhatWasRefusedAndWhy)
{
    EXPECT_EQ(refusalText("70000", "Neoznacen dekadni", "0 \u2026 65535"), "70000 does not fit: Neoznacen dekadni takes 0 \u2026 65535");
    // A long text is cut in its middle, at whole characters, as the error box cuts it.
    const std::string takes = " does not fit: Binarni takes up to 16 binary digits";
    EXPECT_EQ(refusalText(std::string(100, '1'), "Binarni", "up to 16 binary digits"), std::string(100, '1') + takes);
    EXPECT_EQ(refusalText(std::string(50, '1') + std::string(4046, '0'), "Binarni", "up to 16 binary digits"),
              std::string(50, '1') + "\u2026" + std::string(49, '0') + takes);
    const std::string minuses = repeated("\u2212", 101);
    const std::string cut = refusalText(minuses, "Binarni", "up to 16 binary digits");
    EXPECT_EQ(cut.substr(0, cut.size() - takes.size()), minuses.substr(0, 50 * 3) + "\u2026" + minuses.substr(0, 49 * 3));
    // The limit counts characters: one outside the Basic Multilingual Plane is
    // one, though it takes two UTF-16 units.
    const std::u16string emoji = u"\U0001F600";
    EXPECT_EQ(pasteRefusal(repeated(u"1", PasteLimit)), std::nullopt);
    EXPECT_EQ(pasteRefusal(repeated(u"1", PasteLimit + 1)), "Not pasted: 4097 characters, and a field takes at most 4096.");
    EXPECT_EQ(pasteRefusal(repeated(emoji, PasteLimit)), std::nullopt);
    EXPECT_EQ(pasteRefusal(repeated(emoji, 3000) + repeated(u"1", PasteLimit - 3000)), std::nullopt);
    EXPECT_EQ(pasteRefusal(repeated(emoji, 3000) + repeated(u"1", PasteLimit - 2999)),
              "Not pasted: 4097 characters, and a field takes at most 4096.");
    // A unit of a pair alone, or the two in the wrong order, count one each.
    EXPECT_EQ(pasteRefusal(u"\xdc00\xd800" + repeated(u"1", PasteLimit - 1)),
              "Not pasted: 4097 characters, and a field takes at most 4096.");
    EXPECT_EQ(unansweredPaste(PasteSource::Clipboard),
              "Not pasted: the program holding the clipboard did not answer within 2 seconds.");
    EXPECT_EQ(unansweredPaste(PasteSource::Selection),
              "Not pasted: the program holding the selection did not answer within 2 seconds.");
}

// A single-line edit takes the first line of a pasted text, whatever ends it.
TEST(Pastes, TakeTheFirstLine)
{
    const struct {
        std::u16string_view pasted, taken;
    } cases[] = {
        {u"12", u"12"}, {u"12\r\n", u"12"}, {u"12\n", u"12"}, {u"12\r", u"12"},
        {u"1\r\n2\r\n", u"1"}, {u"\n12", u""}, {u"", u""},
        // the other line breaks: next line, line and paragraph separators
        {u"12\u00853", u"12"}, {u"12\u20283", u"12"}, {u"12\u20293", u"12"}, {u"\u2028", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstLine(c.pasted), c.taken) << shown(c.pasted);
}

TEST(ErrorBoxText, EndsWithAStopAndFitsTheScreen)
{
    const struct {
        std::u16string message;
        std::u16string expected;
    } cases[] = {
        {u"'' is not a valid integer value", u"'' is not a valid integer value."},
        {u"Done.", u"Done."},
        {u"Done!", u"Done!"},  // "!" comes before "." in the code table
        {u"", u""},
        {std::u16string(300, u'7'), std::u16string(50, u'7') + u'\u2026' + std::u16string(48, u'7') + u'.'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorBoxText(c.message), c.expected) << shown(c.message);

    // Never half a surrogate pair on either side of the "…".
    for (const std::u16string& pairs : {u"x" + std::u16string(u"\U0001F600").append(u"\U0001F600") + std::u16string(300, u'7'),
                                        std::u16string(u"\U0001F600") + std::u16string(u"\U0001F600") + std::u16string(u"\U0001F600")}) {
        const std::u16string message = repeated(pairs, 150);
        SCOPED_TRACE(shown(message));
        const std::u16string text = errorBoxText(message);
        const std::size_t at = text.find(u'\u2026');
        ASSERT_NE(at, std::u16string::npos);
        EXPECT_LE(text.size(), 100U);
        EXPECT_FALSE(text[at - 1] >= 0xd800 && text[at - 1] <= 0xdbff) << "a high surrogate alone before the ellipsis";
        EXPECT_FALSE(text[at + 1] >= 0xdc00 && text[at + 1] <= 0xdfff) << "a low surrogate alone after it";
    }
}

}  // namespace
}  // namespace forms
