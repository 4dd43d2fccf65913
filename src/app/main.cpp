// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "Unit1.h"
#include "forms.h"

int main(int argc, char* argv[])
{
    if (const auto answered = TApplication::AnswerCommandLine(
            argc, argv, {"konvert", KONVERT_VERSION, "Shows a 16-bit word in four notations at once, in a window."}))
        return *answered;
    TApplication application(argc, argv);
    TApplication::SetAppId("org.konvert.Konvert");  // pairs the window with its desktop entry and icon
    TForm1 Form1;
    return application.Run(Form1);
}
