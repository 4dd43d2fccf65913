// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The clipboard's text, read without stopping the window. On X11 the
// program that holds the clipboard (or the selection) hands its text over in
// its own time, and QClipboard waits for it without running the event loop,
// 5 s for each of three questions; here the question is asked and the
// answer taken from the event loop.

#include <QClipboard>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// Calls `done` with the text of the clipboard or the selection (empty when
// it holds none), or with nothing when its holder did not answer within
// forms::PasteWait. At once when no other program has to be asked (the
// program holds it itself, or the platform is not X11); otherwise from the
// event loop, and not at all once `context` is gone.
void readClipboard(QClipboard::Mode mode, QObject* context, std::function<void(std::optional<QString> text)> done);

// Whether the clipboard or the selection may hold text to paste, asked
// without waiting for the program that holds it: on X11 whether a program
// holds it at all, elsewhere whether it offers text.
bool clipboardOffersText(QClipboard::Mode mode);
