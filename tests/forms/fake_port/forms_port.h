// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// A port with no toolkit, declarations only, that offers the program's API
// as forms.h lists it; each FAULT_ macro gives it one fault that a port
// could have, which must stop it building.

#include "command_line.h"
#include "form_types.h"

#include <optional>
#include <string>
#include <string_view>

class TForm : public TObject {
public:
    TForm(const char* name, TBounds outer, const char* caption);
};

class TLabel : public TObject {
public:
    TLabel(TForm* owner, const char* name, TBounds bounds, const char* caption);
    std::string Caption() const;
};

// Its events come from the shared layer, as every port's do.
class TEdit : public TObject, public forms::EditEvents {
public:
    TEdit(TForm* owner, const char* name, TBounds bounds, const char* text);
#ifdef FAULT_on_paste_notify
    TNotifyEvent OnPaste;  // hides the shared one
#endif
#ifdef FAULT_on_exit_static
    static TNotifyEvent OnExit;
#endif
    void Describe(std::string_view name, std::string_view description);
    void FitText(std::string_view alphabet, int length);
#ifdef FAULT_text_not_const
    std::string Text();
#else
    std::string Text() const;
#endif
#ifdef FAULT_set_text_string
    void SetText(const std::string& text);
#else
    void SetText(std::string_view text);
#endif
    void SetFocus();
#ifndef FAULT_no_select_all
    void SelectAll();
#endif
};

class TButton : public TObject {
public:
    TButton(TForm* owner, const char* name, TBounds bounds, const char* caption);
};

class TApplication {
public:
    TApplication(int& argc, char** argv);
    static std::optional<int> AnswerCommandLine(int argc, char** argv, const forms::Program& program);
#ifdef FAULT_title_utf16
    const std::u16string& Title() const;
#else
    const std::string& Title() const;
#endif
    static void SetAppId(std::string_view id);
    int Run(TForm& mainForm);
};

#ifdef FAULT_show_message_string
void ShowMessage(const std::string& message);
#else
void ShowMessage(std::string_view message);
#endif
