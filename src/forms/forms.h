// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The form library: a thin layer with the shape of a classic one. A form owns
// labels, edits and a button placed at design-time pixel positions, and edits
// raise three events, OnExit, OnKeyPress and OnPaste. The rules below hold on
// every toolkit; FormRules (form_rules.h) carries them out, and each
// toolkit's port (one folder each) only turns its events into calls of
// FormRules.
//
// When OnExit fires, by the route the focus takes:
// - Tab, Shift+Tab, or a press of any mouse button on another edit or on the
//   button: when the focus is about to pass from an edit to another control
//   of the same form. It runs before that control is entered, once the edit
//   holds what an input method was still composing in it.
// - If the handler gives the focus to a control (SetFocus), the move is
//   cancelled and the other control is never entered; nothing of a click
//   whose press was refused reaches that control (not its release, a move
//   with its button held, or its context menu), and assistive technology is
//   told of the refusal, in the words the rules give it, unless the handler
//   showed a box, which says it already. The second press of a double click
//   is a press of its own: it tries the move again.
// - Any other route (assistive technology, the window manager, a program's
//   setFocus): when the focus has reached another control, the edit's OnExit
//   runs just after, with the same outcome: a SetFocus there takes the focus
//   back.
// - Deactivating the window, opening a context menu and the program's own
//   boxes do not raise it.
// - A failure that escapes the handler is shown in the error box, and the
//   move then completes.
//
// What reaches an edit, by route:
// - Key: every character that a key press types, whatever modifiers are
//   held, goes to OnKeyPress before the edit sees it; setting it to 0
//   discards it, and a key none of whose characters pass changes nothing,
//   the selection included. Keys type as on the classic desktop: Backspace 8,
//   Enter 13, Escape 27; a keypad key the character of its own key, Ctrl held
//   or not; with Ctrl, a letter its control code (Ctrl+H is 8), "[", "\" and
//   "]" 27 to 29, "^" and "_" 30 and 31, Backspace 127 and Enter 10, and any
//   other key nothing, whatever the layout shows or the other modifiers held
//   (Super, AltGr). AltGr without Ctrl, Ctrl+Alt and other level shifts type
//   what they show. Keys that type no character (Delete, arrows, Home, End,
//   the keypad's with NumLock off, Shift+Insert, Ctrl+Insert, Ctrl+arrows)
//   edit as usual and never insert text.
// - Commit: every character that an input method commits goes to OnKeyPress
//   before the edit sees it too. A commit is one input (whether it ends a
//   composition or an exit settles it): it goes in whole when every one of
//   its characters passes and none is a control character, and otherwise
//   changes nothing, the text and selection being those from before the
//   composition (whatever the input method removed while it composed). A
//   composition given up leaves them as they were.
// - Paste (Shift+Insert, the context menu, a middle click): not typing, and
//   not filtered. A paste whose first line has more than forms::PasteLimit
//   characters is refused whole, with a beep and a tooltip saying why, and
//   changes nothing, the selection included; a paste of nothing (no text)
//   changes nothing, by any route (assistive technology's into an edit
//   without the focus leaves the focused one no more than the user's does);
//   any other goes, as its first line, to OnPaste, which may rewrite the
//   text before the edit receives it.
// - Paste from the clipboard or the X selection: waits for the program that
//   holds it while the window goes on (keys, drawing, assistive technology),
//   and goes in over the selection as it is when the text comes. One whose
//   holder does not answer within forms::PasteWait is refused whole, saying
//   so; a later paste, or the focus leaving the edit the user pasted into,
//   gives up one still waiting.
// - Drop: a paste, by the same rules. A drop on another edit of the form
//   enters it first, as a click does, and goes no further when a box came
//   meanwhile.
// - Outside write (text that assistive technology writes; on Windows also
//   WM_SETTEXT, EM_REPLACESEL and any other message from another program
//   that writes into an edit without the focus): goes in as a paste does (the
//   limit, the first line, OnPaste), and its writes and erasures change the
//   characters they name and nothing else. It enters an edit without the
//   focus first, as a click does, unless it is refused whole (a read-only
//   edit, a text over the limit), which then leaves the focused edit where
//   it is. It has its answer before any box it brings opens.
// - Read-only: an edit made read-only takes nothing by any route: no key
//   types into it or erases (Ctrl+H included), and its OnKeyPress is not
//   asked; no paste asks the clipboard's holder; a drop neither enters it
//   nor goes in; an outside write is refused whole.
// - Box: while one of the program's boxes is open, nothing is entered.
//
// Every port offers the same classes with the same members for the program:
//   TApplication(argc, argv)  Run(form)  SetAppId(id)  Title()
//       AnswerCommandLine(argc, argv, program)  (command_line.h)
//   TForm(name, outer bounds, caption)
//   TLabel(owner, name, bounds, caption)  Caption()
//   TEdit(owner, name, bounds, text)  OnExit  OnKeyPress  OnPaste
//       Text()  SetText(text)  SetFocus()  SelectAll()
//       Describe(name, description)  FitText(alphabet, length)
//   TButton(owner, name, bounds, caption)
//   ShowMessage(message)
// Texts are UTF-8 (std::string and std::string_view). The compiler holds
// every port to this list, with the members' types (port_api.h).

#include "form_types.h"
#include "port_api.h"

#include "forms_port.h"  // the port of the toolkit the program is built for

static_assert(forms::Port<TApplication, TForm, TLabel, TEdit, TButton, &ShowMessage>,
              "this port does not offer the program's API of forms.h");
