// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// What every toolkit's port offers the program, as the compiler holds it:
// the classes of forms.h with exactly these members, of exactly these types.
// A port whose member is missing, or has another type (another text type, a
// parameter more, a const less), does not build. Members outside this list
// are the port's own.

#include "command_line.h"
#include "form_types.h"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace forms {

template <typename Application, typename Form>
concept PortApplication = std::constructible_from<Application, int&, char**> && requires {
    requires std::same_as<decltype(&Application::AnswerCommandLine), std::optional<int> (*)(int, char**, const Program&)>;
    requires std::same_as<decltype(&Application::SetAppId), void (*)(std::string_view)>;
    requires std::same_as<decltype(&Application::Run), int (Application::*)(Form&)>;
    requires std::same_as<decltype(&Application::Title), const std::string& (Application::*)() const>;  // UTF-8
};

template <typename Form>
concept PortForm = std::derived_from<Form, TObject> && std::constructible_from<Form, const char*, TBounds, const char*>;

template <typename Label, typename Form>
concept PortLabel = std::derived_from<Label, TObject> && std::constructible_from<Label, Form*, const char*, TBounds, const char*>
                 && requires { requires std::same_as<decltype(&Label::Caption), std::string (Label::*)() const>; };

// A data member of `Class` of exactly type `Type`, its own or one it inherits
// (a port's TEdit takes its events from forms::EditEvents).
template <typename Member, typename Type, typename Class>
concept Event = std::is_member_object_pointer_v<Member> && std::convertible_to<Member, Type Class::*>;

template <typename Edit, typename Form>
concept PortEdit = std::derived_from<Edit, TObject> && std::constructible_from<Edit, Form*, const char*, TBounds, const char*>
                && requires {
                       requires Event<decltype(&Edit::OnExit), TNotifyEvent, Edit>;
                       requires Event<decltype(&Edit::OnKeyPress), TKeyPressEvent, Edit>;
                       requires Event<decltype(&Edit::OnPaste), TPasteEvent, Edit>;
                       requires std::same_as<decltype(&Edit::Text), std::string (Edit::*)() const>;
                       requires std::same_as<decltype(&Edit::SetText), void (Edit::*)(std::string_view)>;
                       requires std::same_as<decltype(&Edit::SetFocus), void (Edit::*)()>;
                       requires std::same_as<decltype(&Edit::SelectAll), void (Edit::*)()>;
                       requires std::same_as<decltype(&Edit::Describe),
                                             void (Edit::*)(std::string_view, std::string_view)>;
                       requires std::same_as<decltype(&Edit::FitText), void (Edit::*)(std::string_view, int)>;
                   };

template <typename Button, typename Form>
concept PortButton = std::derived_from<Button, TObject> && std::constructible_from<Button, Form*, const char*, TBounds, const char*>;

// The whole port, ShowMessage given as `showMessage`.
template <typename Application, typename Form, typename Label, typename Edit, typename Button, auto showMessage>
concept Port = PortApplication<Application, Form> && PortForm<Form> && PortLabel<Label, Form> && PortEdit<Edit, Form>
            && PortButton<Button, Form> && std::same_as<decltype(showMessage), void (*)(std::string_view)>;

}  // namespace forms
