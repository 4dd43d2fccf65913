// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "application_rules.h"

#include <algorithm>
#include <utility>

namespace forms {

namespace {

FailureText& failureTextHook()
{
    // Built on first use, so a hook set during static initialisation elsewhere finds it already
    // constructed.
    static FailureText hook;
    return hook;
}

}  // namespace

void setFailureText(FailureText text) { failureTextHook() = std::move(text); }

std::string failureText(const std::exception& failure)
{
    const FailureText& hook = failureTextHook();
    return hook ? hook(failure) : std::string(failure.what());
}

void ApplicationRules::add(FormRules& form) { forms_.push_back(&form); }

void ApplicationRules::remove(FormRules& form)
{
    std::erase(forms_, &form);
    // Open boxes hold their own copies of the form list; a pointer left there would have close()
    // call a form that is gone.
    for (std::vector<FormRules*>& over : open_)
        std::erase(over, &form);
}

ApplicationRules::Scope ApplicationRules::open()
{
    // A list, because its iterators survive other boxes opening and closing while this scope is
    // still in use.
    const Scope scope = open_.insert(open_.end(), forms_);
    for (FormRules* form : *scope)
        form->boxOpened();
    return scope;
}

void ApplicationRules::close(Scope scope)
{
    for (FormRules* form : *scope)
        form->boxClosed();
    open_.erase(scope);
}

void ApplicationRules::box(std::function<void()> run)
{
    for (FormRules* form : forms_)
        form->markStale();
    if (answering_ > 0) {
        // The scope opens now although run waits, so close() later reaches the same forms, less
        // those removed meanwhile.
        held_.push_back({std::move(run), open()});
        return;
    }
    if (answerWaitingCaller)
        answerWaitingCaller();
    const Scope scope = open();
    run();
    close(scope);
}

bool ApplicationRules::answerFirst(const std::function<bool()>& call)
{
    ++answering_;
    const bool answer = call();
    // Calls can nest: with two running, the inner return leaves the count at 1 and the boxes stay
    // held until the outer one ends.
    if (--answering_ == 0 && !held_.empty() && showHeldLater)
        showHeldLater();
    return answer;
}

void ApplicationRules::showHeldBoxes()
{
    // Emptying held_ first lets a box shown here hold further ones without disturbing this loop.
    for (Held& held : std::exchange(held_, {})) {
        if (answerWaitingCaller)
            answerWaitingCaller();
        held.run();
        close(held.scope);
    }
}

bool ApplicationRules::isRestOfRefusedClick(FormRules::Mouse part, const FormRules* on, Control receiver, Buttons button,
                                            Buttons held)
{
    bool kept = false;
    // The call stands left of the "||" so that every form hears of the event even after one has
    // claimed it.
    for (FormRules* form : forms_)
        kept = form->isRestOfRefusedClick(part, form == on ? receiver : NoControl, button, held) || kept;
    return kept;
}

bool ApplicationRules::keepsMouse(FormRules::Mouse part, FormRules* on, Control receiver, Buttons button, Buttons held,
                                  bool takesFocus)
{
    using Mouse = FormRules::Mouse;
    if (isRestOfRefusedClick(part, on, receiver, button, held))
        return true;
    const bool press = part == Mouse::Press || part == Mouse::DoublePress;
    // press() comes last because it attempts the move; the earlier conditions must rule out other
    // events first.
    return press && on && receiver != NoControl && takesFocus && !on->press(receiver, button, held);
}

}  // namespace forms
