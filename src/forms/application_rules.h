// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// What spans the forms of a program, apart from any toolkit: a box of the
// program's over every form, the caller from outside that waits for its
// answer while one comes, the rest of a refused click on whichever form it
// goes to, and the text a failure is shown with. A toolkit's application
// object tells ApplicationRules of its forms and boxes and fills its hooks.

#include "form_rules.h"

#include <exception>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace forms {

// What the error box says of a failure that escaped a handler (UTF-8),
// before errorBoxText(): the program knows its own failures and sets this;
// until then, what() says it.
using FailureText = std::function<std::string(const std::exception& failure)>;
void setFailureText(FailureText text);
std::string failureText(const std::exception& failure);

class ApplicationRules {
public:
    // The forms that exist, told of every box and click: a form is added
    // when it is made and removed before it is gone.
    void add(FormRules& form);
    void remove(FormRules& form);

    // Answers the call from outside that waits for the event being handled
    // (assistive technology's call, a message another program sent), as
    // refused: a box is about to come, which makes what it asked stale, and
    // the caller must not wait while the user reads a box it cannot read.
    // The port fills it; nothing waits otherwise.
    std::function<void()> answerWaitingCaller;
    // Calls showHeldBoxes() once the event being handled is over. The port
    // fills it when it holds boxes (answerFirst).
    std::function<void()> showHeldLater;

    // A box of the program's: every form is told one was shown (what is
    // being handled is stale), the waiting caller is answered, and `run`
    // shows it modally. It is open over the forms that exist as it opens,
    // and closes on those of them that still exist: a form made while it
    // is open was never under it. While answerFirst() runs, the box is held
    // instead: open over the forms from now on, as input that comes before
    // it shows must find it, and shown by showHeldBoxes().
    void box(std::function<void()> run);
    // Runs `call`, whose caller waits for what it returns: a box it brings
    // is held until it has returned. Returns what `call` returned.
    bool answerFirst(const std::function<bool()>& call);
    void showHeldBoxes();

    // A mouse event `part` for `receiver`, a control of the form `on`
    // (nullptr and NoControl: anything else), told to every form: whether it
    // belongs to a click whose press some form kept from its control.
    bool isRestOfRefusedClick(FormRules::Mouse part, const FormRules* on, Control receiver, Buttons button, Buttons held);
    // The same event, as a port hands over each of its mouse events: whether
    // it must be kept from `receiver`. A press or double press that is no
    // part of a refused click is, on a control that would take the focus by
    // it (`takesFocus`: it takes the focus by a click, is enabled and has not
    // got it), the move there (FormRules::press), kept when that is refused.
    bool keepsMouse(FormRules::Mouse part, FormRules* on, Control receiver, Buttons button, Buttons held, bool takesFocus);

private:
    using Scope = std::list<std::vector<FormRules*>>::iterator;
    Scope open();
    void close(Scope scope);

    struct Held {
        std::function<void()> run;
        Scope scope;
    };

    std::vector<FormRules*> forms_;
    std::list<std::vector<FormRules*>> open_;  // each open box: the forms it is open over
    std::vector<Held> held_;
    int answering_ = 0;
};

}  // namespace forms
