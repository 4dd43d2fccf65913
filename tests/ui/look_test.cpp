// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

// The window as a user who sees poorly sees it: its pixels, read back in a
// light, a dark and a high-contrast look, and its size with the desktop's
// text made larger. Run at scale 1 and 2 (see CMakeLists.txt).

#include "Unit1.h"
#include "form_fields.h"
#include "forms.h"
#include "look.h"
#include "look_measures.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

Q_DECLARE_METATYPE(QPalette)

namespace {

forms::Colour colourOf(QRgb pixel) { return {std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel))}; }

// A shot as the measures read it. Taking it stays here: it is the toolkit's
// own picture of the window (QWidget::grab), in device pixels.
struct Shot {
    const QImage& image;
    forms::Colour at(int x, int y) const { return colourOf(image.pixel(x, y)); }
};

QPalette paletteOf(const char* window, const char* base, const char* text, const char* highlight, const char* highlightedText)
{
    QPalette palette{QColor(window), QColor(window)};  // light, mid and dark made from the button's colour
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, QColor(text));
    palette.setColor(QPalette::Base, QColor(base));
    palette.setColor(QPalette::Highlight, QColor(highlight));
    palette.setColor(QPalette::HighlightedText, QColor(highlightedText));
    return palette;
}

// The form as it stands on the screen, in device pixels.
QImage shot(TForm1& form)
{
    QApplication::processEvents();
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class LookTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    QPalette original;
    QFont originalFont;
    qreal ratio = 1;  // device pixels per pixel

    void showForm()
    {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        ratio = form->devicePixelRatioF();
    }
    QPoint device(QPoint at) const { return {qRound(at.x() * ratio), qRound(at.y() * ratio)}; }
    // A control's place on the shot, its frame included.
    looks::Area place(const QWidget& control) const
    {
        const QPoint topLeft = device(control.geometry().topLeft()), end = device(control.geometry().bottomRight() + QPoint(1, 1));
        return {topLeft.x(), topLeft.y(), end.x() - 1, end.y() - 1};
    }

private slots:
    void initTestCase()
    {
        original = QApplication::palette();
        originalFont = QApplication::font();
    }
    void cleanup()
    {
        form.reset();
        QApplication::setPalette(original);
        QApplication::setFont(originalFont);
    }

    void looks_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("switched");  // to that look while the window is open
        QTest::newRow("platform") << original << false;  // as the platform gives it
        const QPalette dark = paletteOf("#353535", "#2D2D2D", "#EEEEEC", "#15539E", "#FFFFFF");
        QTest::newRow("dark") << dark << false;
        QTest::newRow("dark, switched to while open") << dark << true;
        QTest::newRow("high contrast") << paletteOf("#000000", "#000000", "#FFFFFF", "#1AEBFF", "#000000") << false;
        QTest::newRow("pale selection") << paletteOf("#F6F5F4", "#FFFFFF", "#000000", "#F8E45C", "#FFFFFF") << false;
    }

    // Selected text reads at 4.5:1, a field's frame stands out at 3:1 from
    // the window and from the field, and the focused control is ringed
    // just outside, 2 pixels thick, at 3:1 against what is there without
    // the focus.
    void looks()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, switched);
        if (!switched)
            QApplication::setPalette(palette);
        showForm();
        if (switched)
            QApplication::setPalette(palette);

        TEdit& edit = form->edBinarni;
        edit.setFocus(Qt::TabFocusReason);
        edit.setText("10001000");
        edit.selectAll();
        QTRY_VERIFY(edit.hasFocus());
        const QImage focused = shot(*form);
        const Shot focusedShot{focused};

        // The selection, as the field is drawn with the focus.
        const std::optional<double> selected = looks::selectedTextContrast(focusedShot, place(edit), ratio);
        QVERIFY(selected);
        const double text = *selected;

        // The frame, on every side of every field, without the focus: against
        // the window beyond the ring and the field's own background.
        form->Button1.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form->Button1.hasFocus());
        const QImage unfocused = shot(*form);
        const Shot unfocusedShot{unfocused};
        const int beyond = int(std::ceil((forms::FocusRingWidth + 2) * ratio));
        double frame = 21;
        for (TEdit* other : fieldsOf(*form))
            frame = std::min(frame, looks::frameContrast(unfocusedShot, place(*other), beyond, ratio));

        // The ring, around the field and around the button: each of its
        // pixels (2 at scale 1) outside the middle of each side.
        const int ringWidth = qRound(forms::FocusRingWidth * ratio);
        const double ring = std::min(looks::ringContrast(focusedShot, unfocusedShot, place(edit), ringWidth),
                                     looks::ringContrast(unfocusedShot, focusedShot, place(form->Button1), ringWidth));
        // Every label's text, against the window around it, and every
        // field's (unselected, without the focus) against the field.
        double labels = 21, fields = 21;
        const QRgb window = unfocused.pixel(1, 1);
        for (const QLabel* label : form->findChildren<QLabel*>()) {
            const QRect r(device(label->geometry().topLeft()), device(label->geometry().bottomRight()));
            labels = std::min(labels, looks::textContrast(unfocusedShot, {r.left(), r.top(), r.right(), r.bottom()}, colourOf(window)));
        }
        for (TEdit* other : fieldsOf(*form)) {
            const QRect r(device(other->geometry().topLeft()), device(other->geometry().bottomRight()));
            const looks::Area area{r.left(), r.top(), r.right(), r.bottom()};
            const int in = int(4 * ratio);
            fields = std::min(fields, looks::textContrast(unfocusedShot, {area.left + in, area.top + in, area.right - int(8 * ratio) - 1,
                                                                          area.bottom - in - 1},
                                                          looks::backgroundOf(unfocusedShot, area, ratio)));
        }
        // All measured before any is judged, so that each run says them all.
        qInfo("on %s: selected text %.2f:1, frame %.2f:1, focus ring %.2f:1 against the unfocused state, labels %.2f:1, fields' text %.2f:1",
              qPrintable(QColor(window).name()), text, frame, ring, labels, fields);
        QVERIFY2(labels >= forms::TextContrast, qPrintable(QString::number(labels, 'f', 2)));
        QVERIFY2(fields >= forms::TextContrast, qPrintable(QString::number(fields, 'f', 2)));
        // In the desktop's high contrast the window is in its colours, as
        // GTK draws its own windows there.
        if (const std::string theme = qEnvironmentVariable("GTK_THEME").toStdString(); forms::isHighContrastTheme(theme)) {
            const forms::DesktopColours colours = forms::highContrastColours(forms::isInverseTheme(theme));
            const auto name = [](forms::Colour c) { return QColor(c.red, c.green, c.blue).name(); };
            QCOMPARE(QColor(window).name(), name(colours.palette.window));
            // The ring and the frame in the desktop's own colours, unchanged:
            // GTK's, as the toolkit gives them or as GTK has them.
            const QPalette given = QApplication::palette("QLineEdit");
            const QRect r(device(edit.geometry().topLeft()), device(edit.geometry().bottomRight()));
            const QString ring = QColor(focused.pixel(r.left() - 1, r.center().y())).name(),
                          edge = QColor(unfocused.pixel(r.left(), r.center().y())).name();
            QVERIFY2(QStringList({name(colours.text), name(colours.palette.highlight), given.color(QPalette::Highlight).name()}).contains(ring),
                     qPrintable(ring));
            QVERIFY2(QStringList({name(colours.text), name(colours.palette.frame), given.color(QPalette::Dark).name()}).contains(edge),
                     qPrintable(edge));
        }
        QVERIFY2(text >= forms::TextContrast, qPrintable(QString::number(text, 'f', 2)));
        QVERIFY2(frame >= forms::ControlContrast, qPrintable(QString::number(frame, 'f', 2)));
        QVERIFY2(ring >= forms::ControlContrast, qPrintable(QString::number(ring, 'f', 2)));
    }

    // The desktop portal's contrast, and GNOME's switch that it carries,
    // told while the window is open and before: GTK's high-contrast colours
    // (the dark ones where dark is preferred), and back. Run on a bus with
    // a portal of the test's own (with_portal.sh); skipped elsewhere.
    void portalContrast()
    {
        if (!qEnvironmentVariableIsSet("KONVERT_IN_PORTAL_BUS"))
            QSKIP("no test portal");
        const QString appearance = QStringLiteral("org.freedesktop.appearance"), gnome = QStringLiteral("org.gnome.desktop.a11y.interface");
        const auto set = [](const QString& space, const char* key, const QVariant& value) {
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                               QStringLiteral("/org/freedesktop/portal/desktop"),
                                                               QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Set"));
            call << space << QString::fromLatin1(key) << QVariant::fromValue(QDBusVariant(value));
            return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
        };
        const auto background = [this] { return QColor(shot(*form).pixel(1, 1)).name(); };
        const auto windowOf = [](bool inverse) {
            const forms::Colour c = forms::highContrastColours(inverse).palette.window;
            return QColor(c.red, c.green, c.blue).name();
        };
        showForm();
        const QString usual = background();
        QVERIFY(set(appearance, "contrast", 1u));
        QTRY_COMPARE(background(), windowOf(false));
        QVERIFY(set(appearance, "contrast", 0u));
        QTRY_COMPARE(background(), usual);
        QVERIFY(set(appearance, "color-scheme", 1u));
        QVERIFY(set(gnome, "high-contrast", true));
        QTRY_COMPARE(background(), windowOf(true));
        QVERIFY(set(gnome, "high-contrast", false));
        QTRY_COMPARE(background(), usual);

        QVERIFY(set(gnome, "high-contrast", true));
        form.reset();
        showForm();
        QTRY_COMPARE(background(), windowOf(true));
        QVERIFY(set(gnome, "high-contrast", false));
        QVERIFY(set(appearance, "color-scheme", 0u));
        QTRY_COMPARE(background(), usual);
    }

    // A desktop whose text is larger than usual draws the form larger by
    // as much, its fields, fonts and window alike.
    void desktopTextSize()
    {
        showForm();
        const QRect designed = form->edDekadni.geometry();
        const int designedFont = form->edDekadni.font().pixelSize();
        const QSize designedWindow = form->frameGeometry().size();  // the whole window: its frame is not scaled
        form.reset();

        QFont large = QApplication::font();
        large.setPointSizeF(22);  // twice the size of a desktop's usual text
        QApplication::setFont(large);
        showForm();
        const QRect scaled = form->edDekadni.geometry();
        QCOMPARE(scaled, QRect(designed.topLeft() * 2, designed.size() * 2));
        QCOMPARE(form->edDekadni.font().pixelSize(), designedFont * 2);
        QVERIFY2(std::abs(form->frameGeometry().width() - designedWindow.width() * 2) <= 1, qPrintable(QString::number(form->frameGeometry().width())));
        // The window stays on the screen however large it grows.
        QVERIFY(form->screen()->availableGeometry().contains(form->frameGeometry().topLeft()));
    }

    // The desktop's text size changed while the window is open is followed,
    // larger and back, the fitted fields with it.
    void desktopTextSizeChangedWhileOpen()
    {
        showForm();
        const QRect designed = form->edDekadni.geometry(), binary = form->edBinarni.geometry();
        const int designedFont = form->edDekadni.font().pixelSize(), binaryFont = form->edBinarni.font().pixelSize();
        const QSize designedSize = form->frameGeometry().size();  // the whole window: its frame is not scaled
        QFont large = originalFont;
        large.setPointSizeF(22);
        QApplication::setFont(large);
        QTRY_COMPARE(form->edDekadni.geometry(), QRect(designed.topLeft() * 2, designed.size() * 2));
        QCOMPARE(form->edBinarni.geometry(), QRect(binary.topLeft() * 2, binary.size() * 2));
        QCOMPARE(form->edDekadni.font().pixelSize(), designedFont * 2);
        QVERIFY2(std::abs(form->edBinarni.font().pixelSize() - binaryFont * 2) <= 1, qPrintable(QString::number(form->edBinarni.font().pixelSize())));
        QTRY_COMPARE(form->frameGeometry().size(), designedSize * 2);
        QApplication::setFont(originalFont);
        QTRY_COMPARE(form->edDekadni.geometry(), designed);
        QCOMPARE(form->edBinarni.font().pixelSize(), binaryFont);
        QTRY_COMPARE(form->frameGeometry().size(), designedSize);
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    LookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "look_test.moc"
