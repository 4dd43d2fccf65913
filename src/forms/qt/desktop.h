// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// What the desktop portal says of contrast, as forms::ContrastChoice takes
// it. Asked without waiting, and never by starting the portal: until it
// answers, and where there is none, nothing is said.

#include <functional>

class QObject;

struct PortalContrast {
    bool gnomeHighContrast = false;  // org.gnome.desktop.a11y.interface high-contrast
    unsigned contrast = 0;           // org.freedesktop.appearance contrast
    unsigned colorScheme = 0;        // org.freedesktop.appearance color-scheme
};

const PortalContrast& portalContrast();

// `changed` runs, while `context` lives, whenever what the portal says
// changes (its first answer included).
void followPortalContrast(QObject* context, std::function<void()> changed);
