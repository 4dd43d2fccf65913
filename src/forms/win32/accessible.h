// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// What assistive technology learns of a control or a form through MSAA and
// UI Automation: the system's own object for it, which gives its name, role,
// value and state, with the answers the system has no place for, or that
// Wine does not give (a button's role, a window's name).
//
// Where the system takes annotations (every Windows since XP), the answers
// are annotations on the system's own object, so that UI Automation keeps
// serving the control with its own support for it (an edit's text pattern,
// by which Narrator reads by character and word). Where it refuses them
// (Wine answers E_NOTIMPL), and for objects the system has none of, an object
// of our own answers: the system's object behind one COM identity with these
// answers. OLE is loaded only when a client first asks.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <string>

// The answers that differ from the system's; an empty or zero one is the
// system's own. Each has its default, so that a form names only its own
// (designated initialisers).
struct AccessibleAnswers {
    LONG object = OBJID_CLIENT;    // the object of the window they are for
    LONG standard = OBJID_CLIENT;  // the system's object that answers the rest
    std::wstring name{};
    LONG role = 0;
    std::wstring description{};
    // Where assistive technology sets the value, if it is not the system's:
    // false when the value was refused, and then nothing changed. The
    // system's object of an edit can only set it by a message to the edit
    // (WM_SETTEXT, we take it), and every message that writes is the same
    // write.
    std::function<bool(const std::wstring&)> setValue{};
    // The value cannot be set through this object at all.
    bool readOnly = false;
    // What the default action does, if it is not the system's. The system's
    // object of a button clicks it by messages to it (BM_CLICK, we take it),
    // which the form takes as a click of the mouse.
    std::function<void()> defaultAction{};
};

// The answer to a WM_GETOBJECT (`wParam`, `lParam`) sent to `window`: its
// object with `answers`, or 0 for any other object, or when OLE cannot be
// had, so that the system answers as usual.
LRESULT accessibleObject(HWND window, WPARAM wParam, LPARAM lParam, const AccessibleAnswers& answers);

// The annotations made for `window` cleared, as it is destroyed.
void accessibleGone(HWND window);

struct IAccPropServices;
// Where annotations are made: by default the system's service, made when
// first wanted; a test's own, to see them. Null goes back to the default.
void annotateThrough(IAccPropServices* service);

// A UI Automation notification as it is raised: `kind` and `processing`
// are the system's NotificationKind and NotificationProcessing values.
struct Notification {
    int kind;
    int processing;
    std::wstring text;
    std::wstring activity;  // notifications of one activity replace each other
};

// Tells of a refused action (`text` says what and why) from `window`
// through UI Automation, where the system has its notifications: important,
// and replacing any earlier refusal still being read. Whether it was taken.
bool raiseRefusal(HWND window, const std::wstring& text);
// Where notifications go: by default the system's UI Automation; a test's
// own, to see them. Null goes back to the default.
void notifyThrough(bool (*sink)(HWND window, const Notification& notification));
