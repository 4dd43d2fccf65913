// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "Unit1.h"
#include "forms.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TApplication::SetAppId("org.konvert.Konvert");  // pairs the window with its desktop entry and icon
    TForm1 Form1;
    return application.Run(Form1);
}
