// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// The toolkit's floor: a plain Qt window holding the same controls at the same
// places, with nothing of the program's own.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("DAZUDOV IRIVEDAZOZ"));
    window.setGeometry(192, 107, 227, 370);
    const char* captions[] = {"Oznacen dekadni", "Neoznacen dekadni", "Binarni", "Heksadekadni"};
    const int labelTops[] = {16, 88, 160, 232};
    const int editTops[] = {48, 120, 192, 256};
    for (int i = 0; i < 4; ++i) {
        (new QLabel(QString::fromLatin1(captions[i]), &window))->move(24, labelTops[i]);
        (new QLineEdit(QStringLiteral("0"), &window))->setGeometry(24, editTops[i], 169, 28);
    }
    (new QPushButton(QStringLiteral("Konvert"), &window))->setGeometry(72, 304, 75, 25);
    window.show();
    return application.exec();
}
