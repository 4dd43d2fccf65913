// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// The window on desktops unlike the one it was drawn for: run with only
// DejaVu installed, at 144 dpi, and at scale 3 (see CMakeLists.txt).

#include "Unit1.h"
#include "forms.h"
#include "fields.h"
#include "form_fields.h"

#include <QScreen>
#include <QTest>

class FitTest : public QObject {
    Q_OBJECT

private slots:
    // The widest text each field can get from a conversion shows whole: a
    // field too narrow for it scrolls, and its first character is not seen.
    void widestConversionShowsWhole()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const konvert::Field fields[] = {konvert::Field::Dekadni, konvert::Field::NeoDekadni, konvert::Field::Binarni,
                                         konvert::Field::Hex};
        for (std::size_t i = 0; i < 4; ++i) {
            TEdit& edit = *fieldsOf(form)[i];
            QString widest;
            for (int word = 0; word <= 0xFFFF; ++word) {
                const std::string text = konvert::renderField(fields[i], konvert::Word(word));
                const QString candidate = QString::fromStdString(text);
                if (edit.fontMetrics().horizontalAdvance(candidate) > edit.fontMetrics().horizontalAdvance(widest))
                    widest = candidate;
            }
            // The edit scrolls its text when it paints, so that the cursor
            // shows; where the first character stands is read back between
            // two paints, the cursor at the end and then at the start.
            edit.setText(widest);
            edit.setCursorPosition(int(widest.size()));
            edit.grab();
            edit.setCursorPosition(0);
            const int shownAt = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
            edit.grab();
            const int scrolled = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().left() - shownAt;
            QVERIFY2(scrolled == 0, qPrintable(QStringLiteral("%1 in %2 (font %3 %4 px) is scrolled by %5 px")
                                                   .arg(widest, edit.objectName(), edit.font().family())
                                                   .arg(edit.font().pixelSize())
                                                   .arg(scrolled)));
        }
    }

    // Where the designed position would put part of the window off the
    // screen, the window moves (and keeps its size) to show as much as it can.
    void windowStaysOnTheScreen()
    {
        TForm1 form;
        const QRect available = form.screen()->availableGeometry();
        const QRect frame(form.pos(), form.size());  // no frame on this platform
        const qreal scale = form.logicalDpiY() / 96.0;
        QCOMPARE(frame.size(), QSize(qRound(227 * scale), qRound(370 * scale)));
        const auto fits = [](int start, int length, int from, int room) {
            return length <= room ? start >= from && start + length <= from + room : start == from;
        };
        QVERIFY2(fits(frame.x(), frame.width(), available.x(), available.width())
                     && fits(frame.y(), frame.height(), available.y(), available.height()),
                 qPrintable(QStringLiteral("window at %1,%2 size %3x%4 on %5x%6")
                                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                .arg(available.width()).arg(available.height())));
        if (available.contains(QRect(QPoint(qRound(192 * scale), qRound(107 * scale)), frame.size())))
            QCOMPARE(frame.topLeft(), QPoint(qRound(192 * scale), qRound(107 * scale)));
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    FitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "fit_test.moc"
