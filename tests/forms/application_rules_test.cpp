// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "application_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace forms {
namespace {

using Log = std::vector<std::string>;
using Mouse = FormRules::Mouse;
constexpr Buttons Left = 1;

// A form of two edits with no toolkit, made and gone with the application:
// the second edit's exit refuses every move when `refuses` is set.
class FakeForm final : public FormWindow, public TObject {
public:
    explicit FakeForm(ApplicationRules& application) : application_(application)
    {
        edit_.OnExit = [this](TObject*) {
            exit();
            if (refuses)
                rules.handlerSetsFocus();
        };
        application_.add(rules);
        rules.start();
    }
    ~FakeForm() { application_.remove(rules); }
    FakeForm(const FakeForm&) = delete;
    FakeForm& operator=(const FakeForm&) = delete;

    FormRules rules{*this};
    Control focus_ = NoControl;
    bool refuses = false;
    std::function<void()> exit = [] {};

    int controlCount() const override { return 2; }
    Control focused() const override { return focus_; }
    EditEvents* events(Control control) override { return control == 0 ? &edit_ : nullptr; }
    void commitPending(Control) override {}
    void showFailure(const std::exception&) override {}
    std::string text(Control) const override { return {}; }
    void announceRefusal(Control, const std::string&) override {}
    void showRefusalReason(Control, const std::string&) override {}
    void focus(Control control, Route) override { focus_ = control; }
    void selectAll(Control) override {}
    void settleLater() override {}
    bool readOnly(Control) const override { return false; }
    void refusePaste(Control, const std::string&) override {}
    void replace(Control, int, int, std::u16string_view) override {}

    // Whether the focus moves around the form: not while a box is open
    // over it. Leaves it where it was.
    bool movesFocus()
    {
        const Control at = focus_;
        if (!rules.tab(true))
            return false;
        rules.moveFocus(at, Route::Tab);
        return true;
    }

private:
    struct Edit : EditEvents {
        using EditEvents::EditEvents;
    };
    ApplicationRules& application_;
    Edit edit_{*this};
};

// A box is open over the forms that were there when it opened, and closes on
// those that are still there: a form made under it is free of it, then held
// by the next box as the others are; one gone under it is no matter.
TEST(ApplicationRules, ABoxIsOneScopeOverTheFormsItOpenedOn)
{
    ApplicationRules application;
    FakeForm first(application);
    auto gone = std::make_unique<FakeForm>(application);
    std::unique_ptr<FakeForm> second;
    application.box([&] {
        EXPECT_FALSE(first.movesFocus());
        EXPECT_FALSE(gone->movesFocus());
        second = std::make_unique<FakeForm>(application);
        gone.reset();
        EXPECT_TRUE(second->movesFocus()) << "made while the box is open, so not under it";
    });
    EXPECT_TRUE(first.movesFocus());
    EXPECT_TRUE(second->movesFocus());
    application.box([&] {
        EXPECT_FALSE(first.movesFocus());
        EXPECT_FALSE(second->movesFocus()) << "its open boxes count balanced through the first box";
    });
    EXPECT_TRUE(first.movesFocus());
    EXPECT_TRUE(second->movesFocus());
}

// The caller that waits is answered before a box shows, never while it is
// open. While a call whose caller waits for its return runs, a box it brings
// is held: it is open over the forms from then on, so input that comes
// before it shows is held as by an open box, and it shows once the call has
// returned, when the port calls back.
TEST(ApplicationRules, TheWaitingCallerIsAnsweredFirstAndAHeldBoxIsOpenAtOnce)
{
    ApplicationRules application;
    Log log;
    application.answerWaitingCaller = [&] { log.push_back("answered"); };
    application.showHeldLater = [&] { log.push_back("show later"); };
    FakeForm first(application);
    FakeForm second(application);

    application.box([&] { log.push_back("box"); });
    EXPECT_EQ(log, (Log{"answered", "box"}));

    log.clear();
    first.exit = [&] { application.box([&] { log.push_back("held box"); }); };
    const bool admitted = application.answerFirst([&] { return first.rules.enterFromOutside(1); });
    EXPECT_FALSE(admitted) << "the box made the write stale";
    first.exit = [] {};
    EXPECT_EQ(log, (Log{"show later"}));
    EXPECT_FALSE(first.movesFocus()) << "input before the held box shows";
    EXPECT_FALSE(second.movesFocus());
    application.showHeldBoxes();
    EXPECT_EQ(log, (Log{"show later", "answered", "held box"}));
    EXPECT_TRUE(first.movesFocus());
    EXPECT_TRUE(second.movesFocus());
}

// A press one form refused keeps the rest of its click away wherever it goes:
// the release on any form, a move only on the control it was kept from; a
// press anywhere starts a new click.
TEST(ApplicationRules, TheRestOfARefusedClickIsKeptOnEveryForm)
{
    ApplicationRules application;
    FakeForm first(application);
    FakeForm second(application);
    first.refuses = true;
    ASSERT_FALSE(first.rules.press(1, Left, Left));

    struct Case {
        Mouse part;
        const FakeForm* on;
        Control receiver;
        Buttons held;
        bool kept;
    } const cases[] = {
        {Mouse::Move, &first, 1, Left, true},
        {Mouse::Move, &second, 1, Left, false},
        {Mouse::Move, nullptr, NoControl, Left, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(application.isRestOfRefusedClick(c.part, c.on ? &c.on->rules : nullptr, c.receiver, Left, c.held), c.kept)
            << "case " << (&c - cases);
    EXPECT_TRUE(application.isRestOfRefusedClick(Mouse::Release, &second.rules, 0, Left, 0)) << "the release, on the other form";
    EXPECT_FALSE(application.isRestOfRefusedClick(Mouse::Move, &first.rules, 1, Left, Left)) << "the click is over";

    ASSERT_FALSE(first.rules.press(1, Left, Left));
    EXPECT_FALSE(application.isRestOfRefusedClick(Mouse::Press, &second.rules, 0, Left, Left));
    EXPECT_FALSE(application.isRestOfRefusedClick(Mouse::Release, &first.rules, 1, Left, 0)) << "a new click";
}

// Every mouse event of a port, as the port hands it over: a press, or the
// second press of a double click, is the move to the control it lands on,
// an attempt of its own; the rest of a refused click is kept on either form,
// its menu whether it comes before the second press (Qt) or after the
// release (Windows). The first form's edit refuses every move; the second
// form refuses none.
TEST(ApplicationRules, EachPressOfADoubleClickIsAnAttemptOnEveryPort)
{
    constexpr Buttons Right = 2;
    struct Event {
        Mouse part;
        int form;  // 0: the first, 1: the second
        Control receiver;
        Buttons button, held;
        bool kept;
    };
    const struct {
        const char* what;
        std::vector<Event> events;
        int attempts;  // the first form's exits run
    } cases[] = {
        {"a refused click, then its release",
         {{Mouse::Press, 0, 1, Left, Left, true},
          {Mouse::Move, 0, 1, 0, Left, true},
          {Mouse::Release, 0, 1, Left, 0, true},
          {Mouse::Move, 0, 1, 0, 0, false}},
         1},
        {"a double click on a refused field",
         {{Mouse::Press, 0, 1, Left, Left, true},
          {Mouse::Release, 0, 1, Left, 0, true},
          {Mouse::DoublePress, 0, 1, Left, Left, true},
          {Mouse::Release, 0, 1, Left, 0, true}},
         2},
        {"a right double click on a refused field, its menus in either order",
         {{Mouse::Press, 0, 1, Right, Right, true},
          {Mouse::Menu, 0, 1, Right, 0, true},
          {Mouse::Release, 0, 1, Right, 0, true},
          {Mouse::Menu, 0, 1, Right, 0, true},
          {Mouse::DoublePress, 0, 1, Right, Right, true},
          {Mouse::Release, 0, 1, Right, 0, true},
          {Mouse::Menu, 0, 1, Right, 0, true}},
         2},
        {"a double click on the field that has the focus",
         {{Mouse::Press, 0, 0, Left, Left, false},
          {Mouse::Release, 0, 0, Left, 0, false},
          {Mouse::DoublePress, 0, 0, Left, Left, false},
          {Mouse::Release, 0, 0, Left, 0, false}},
         0},
        {"a refused click's release on the other form",
         {{Mouse::Press, 0, 1, Left, Left, true}, {Mouse::Release, 1, 0, Left, 0, true}},
         1},
        {"a click on the other form, after a refused one, is its own",
         {{Mouse::Press, 0, 1, Right, Right, true},
          {Mouse::Release, 0, 1, Right, 0, true},
          {Mouse::Press, 1, 1, Right, Right, false},
          {Mouse::Menu, 1, 1, Right, 0, false},
          {Mouse::Release, 1, 1, Right, 0, false},
          {Mouse::DoublePress, 1, 1, Right, Right, false},
          {Mouse::Release, 1, 1, Right, 0, false}},
         1},
        {"a double press on the other form ends the refused click",
         {{Mouse::Press, 0, 1, Right, Right, true},
          {Mouse::Release, 0, 1, Right, 0, true},
          {Mouse::DoublePress, 1, 1, Right, Right, false},
          {Mouse::Menu, 0, 1, Right, 0, false}},
         1},
    };
    for (const auto& c : cases) {
        ApplicationRules application;
        FakeForm first(application);
        FakeForm second(application);
        first.refuses = true;
        int attempts = 0;
        first.exit = [&attempts] { ++attempts; };
        FakeForm* const forms[] = {&first, &second};
        for (const Event& e : c.events) {
            FakeForm& on = *forms[e.form];
            const bool takesFocus = on.focus_ != e.receiver;
            EXPECT_EQ(application.keepsMouse(e.part, &on.rules, e.receiver, e.button, e.held, takesFocus), e.kept)
                << c.what << ", event " << (&e - c.events.data());
        }
        EXPECT_EQ(attempts, c.attempts) << c.what;
    }
}

// The error box's words for a failure: the program's, once it has said what
// they are; what() before.
TEST(ApplicationRules, TheFailureTextIsTheProgramsOnceSet)
{
    const std::runtime_error failure("Prekoracenje");
    EXPECT_EQ(failureText(failure), "Prekoracenje");
    setFailureText([](const std::exception& f) { return std::string("said: ") + f.what(); });
    EXPECT_EQ(failureText(failure), "said: Prekoracenje");
    setFailureText({});
    EXPECT_EQ(failureText(failure), "Prekoracenje");
}

}  // namespace
}  // namespace forms
