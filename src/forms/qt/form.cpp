// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT
// The form: its font, size and place on the screen, its controls in tab
// order, and the window operations that its rules call.

#include "forms.h"

#include "accessible.h"
#include "atspi.h"
#include "desktop.h"
#include "layout.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

// MS Sans Serif where it is installed. Elsewhere a font of Arial's widths,
// which keeps 16 bold binary digits inside their field, and failing that the
// system's own. One pass over the installed families: asking fontconfig about
// each name in turn would cost more than the rest of the start.
QString formFontFamily()
{
    const QStringList installed = QFontDatabase::families();
    for (const QLatin1String wanted : {QLatin1String("MS Sans Serif"), QLatin1String("Microsoft Sans Serif"),
                                       QLatin1String("Arial"), QLatin1String("Liberation Sans"), QLatin1String("Arimo"),
                                       QLatin1String("Nimbus Sans")})
        for (const QString& family : installed)  // "Family" or "Family [Foundry]"
            if (family.startsWith(wanted, Qt::CaseInsensitive)
                && (family.size() == wanted.size() || family.mid(wanted.size()).startsWith(QLatin1String(" ["))))
                return family;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// The desktop's own text is the application's font as the platform set it.
// Desktops start at 10 or 11 points (KDE, GNOME): larger is a user's choice.
constexpr double UsualPoints = 11;

double desktopPoints(const QWidget& form)
{
    const QFont font = QApplication::font();
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / form.logicalDpiY();
}

// The design's scale on the form's screen: its DPI and the desktop's text size.
double scaleOf(const QWidget& form) { return form.logicalDpiY() / 96.0 * forms::textScale(desktopPoints(form), UsualPoints); }

forms::Colour colourOf(const QColor& colour)
{
    return {std::uint8_t(colour.red()), std::uint8_t(colour.green()), std::uint8_t(colour.blue())};
}

QColor qColourOf(forms::Colour colour) { return {colour.red, colour.green, colour.blue}; }

}  // namespace

TForm::TForm(const char* name, TBounds outer, const char* caption)
    : announcer_(std::make_unique<Announcer>(this)), outer_(outer),
      scale_(scaleOf(*this))
{
    static std::once_flag accessibleFactory;
    std::call_once(accessibleFactory, [] {
        QAccessible::installFactory(formsAccessible);
        guardAtSpiCalls();
    });
    if (TApplication* application = Application()) {
        if (!application->mainForm_)
            application->mainForm_ = this;
        application->rules_.add(rules_);
    }
    setObjectName(QString::fromUtf8(name));
    setWindowTitle(QString::fromUtf8(caption));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    QFont font;
    font.setFamily(formFontFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qRound(16 * scale_));
    font.setBold(true);
    setFont(font);
    ratio_ = devicePixelRatioF();
    restyle();
    followPortalContrast(this, [this] { restyle(); });
    keepOnScreen();
    fitOuterSize();
    // A screen's scale changes with its DPI (Xft/DPI on X11, which GNOME's
    // large text sets) without any event to the windows on it.
    const auto followDpi = [this](QScreen* screen) {
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &TForm::followScreenLater);
    };
    for (QScreen* screen : QGuiApplication::screens())
        followDpi(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, followDpi);
}

void TForm::followScreenLater()
{
    if (shown_ && !followPending_) {
        followPending_ = true;
        QMetaObject::invokeMethod(this, &TForm::followScreen, Qt::QueuedConnection);
    }
}

// Qt keeps a window's size in the screen's own pixels when the window moves
// to a screen of another scale, or its screen's scale changes: the form
// would be drawn at the new scale in a window sized for the old one. Once Qt
// has settled the new scale, the form is laid out for it again, its size
// is the design's there, and the window is kept on that screen, its title
// bar first.
void TForm::followScreen()
{
    followPending_ = false;
    // A window the user moved or sized is left as it is while the scale
    // stays what it was laid out for.
    const double scale = scaleOf(*this), ratio = devicePixelRatioF();
    if (scale == scale_ && ratio == ratio_ && !settling_)
        return;
    ratio_ = ratio;
    if (scale != scale_) {
        scale_ = scale;
        QFont scaled = font();
        scaled.setPixelSize(qRound(16 * scale_));
        setFont(scaled);
        for (const auto& [control, bounds] : designed_) {
            place(control, nullptr, bounds);
            if (auto* label = qobject_cast<QLabel*>(control))
                label->resize(label->sizeHint().width(), label->height());
            else if (auto* edit = dynamic_cast<TEdit*>(control); edit && edit->fitLength_ > 0)
                edit->FitText(std::string(edit->fitAlphabet_), edit->fitLength_);
        }
        update();
    }
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize designed(qRound(outer_.width * scale_) - frame.left() - frame.right(),
                         qRound(outer_.height * scale_) - frame.top() - frame.bottom());
    // Qt can still give the frame's margins at the old scale here: the
    // size is checked again once the window has it.
    settling_ = size() != designed;
    if (settling_)
        resize(designed);
    const QRect available = screen()->availableGeometry(), outer = frameGeometry();
    const TBounds kept = forms::keptOnScreen({outer.x(), outer.y(), outer.width(), outer.height()},
                                             {available.x(), available.y(), available.width(), available.height()});
    if (QPoint(kept.left, kept.top) != outer.topLeft())
        move(kept.left, kept.top);
}

TForm::~TForm()
{
    if (TApplication* application = Application())
        application->rules_.remove(rules_);
}

// The designed position where the whole window fits on the screen's
// available area; otherwise the window moves (it never shrinks) so that as
// much of it as possible lies there, its title bar first.
void TForm::keepOnScreen()
{
    const QRect available = screen()->availableGeometry();
    const TBounds kept = forms::keptOnScreen(
        {qRound(outer_.left * scale_), qRound(outer_.top * scale_), qRound(outer_.width * scale_), qRound(outer_.height * scale_)},
        {available.x(), available.y(), available.width(), available.height()});
    move(kept.left, kept.top);
}

namespace {

// The desktop's high-contrast colours as a palette for the form.
QPalette paletteOf(const forms::DesktopColours& colours)
{
    const QColor window = qColourOf(colours.palette.window), text = qColourOf(colours.text);
    QPalette palette(window, window);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, text);
    palette.setColor(QPalette::Base, qColourOf(colours.palette.base));
    palette.setColor(QPalette::Highlight, qColourOf(colours.palette.highlight));
    palette.setColor(QPalette::HighlightedText, qColourOf(colours.palette.highlightedText));
    palette.setColor(QPalette::Dark, qColourOf(colours.palette.frame));
    return palette;
}

}  // namespace

void TForm::restyle()
{
    // A platform theme may give edits a palette of their own (Qt's GTK
    // theme does): the window's colours are the form's, the rest an edit's.
    // High contrast comes as the GTK theme's name, GNOME's switch or the
    // portal's contrast. Qt's GTK theme gives a high-contrast theme's
    // colours from Qt 6.5 on, and before it, as for a switch alone, Qt's
    // own: the form then takes GTK's high-contrast colours itself.
    const std::string gtkTheme = qEnvironmentVariable("GTK_THEME").toStdString();
    const PortalContrast& portal = portalContrast();
    const forms::ContrastChoice choice{.gtkTheme = gtkTheme, .gnomeHighContrast = portal.gnomeHighContrast,
                                       .portalContrast = portal.contrast, .portalColorScheme = portal.colorScheme};
    const bool highContrast = forms::wantsHighContrast(choice);
    const QPalette given = QApplication::palette(this), edit = QApplication::palette("QLineEdit");
    const bool themesColours = given.color(QPalette::Window) != style()->standardPalette().color(QPalette::Window);
    std::optional<forms::DesktopColours> colours;
    if (highContrast && (!themesColours || !forms::isHighContrastTheme(gtkTheme)))
        colours = forms::highContrastColours(forms::wantsInverse(choice));
    setPalette(colours ? paletteOf(*colours) : QPalette());
    const forms::DesktopColours desktop = colours.value_or(forms::DesktopColours{
        {.window = colourOf(given.color(backgroundRole())),
         .base = colourOf(edit.color(QPalette::Base)),
         .highlight = colourOf(edit.color(QPalette::Highlight)),
         .highlightedText = colourOf(edit.color(QPalette::HighlightedText)),
         .frame = colourOf(edit.color(QPalette::Dark))},
        colourOf(edit.color(QPalette::Text))});
    look_ = highContrast ? forms::highContrastLookOf(desktop.palette, desktop.text) : forms::lookOf(desktop.palette);
    for (QWidget* control : tabOrder_)
        styleControl(control);
    update();
}

void TForm::styleControl(QWidget* control) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QPalette selection = edit->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            selection.setColor(group, QPalette::Highlight, qColourOf(look_.selection));
        edit->setPalette(selection);
    }
}

QRegion TForm::ringAround(const QWidget* control) const
{
    const int width = std::max(1, qRound(forms::FocusRingWidth * scale_));
    const QRect around = control->geometry().adjusted(-width, -width, width, width);
    return QRegion(around).subtracted(control->geometry());
}

void TForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    const QWidget* focus = focusWidget();
    if (!focus || controlOf(focus) == forms::NoControl || !isActiveWindow())
        return;
    QPainter painter(this);
    painter.setClipRegion(ringAround(focus));
    painter.fillRect(ringAround(focus).boundingRect(), qColourOf(look_.focusRing));
}

void TForm::addControl(QWidget* control)
{
    tabOrder_.push_back(control);
    control->installEventFilter(this);
    styleControl(control);
}

void TForm::place(QWidget* control, const char* name, TBounds bounds)
{
    if (name) {
        control->setObjectName(QString::fromUtf8(name));
        designed_.emplace_back(control, bounds);
    }
    control->setGeometry(qRound(bounds.left * scale_), qRound(bounds.top * scale_), qRound(bounds.width * scale_),
                         qRound(bounds.height * scale_));
}

// The outer size includes the frame, which is known only once the window
// manager has framed the window; until then the whole size is the client's.
void TForm::fitOuterSize()
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    resize(qRound(outer_.width * scale_) - frame.left() - frame.right(),
           qRound(outer_.height * scale_) - frame.top() - frame.bottom());
    framed_ = !frame.isNull();
}

forms::Control TForm::controlOf(const QObject* object) const
{
    const auto at = std::find(tabOrder_.begin(), tabOrder_.end(), object);
    return at == tabOrder_.end() ? forms::NoControl : static_cast<forms::Control>(at - tabOrder_.begin());
}

int TForm::controlCount() const { return static_cast<int>(tabOrder_.size()); }

forms::Control TForm::focused() const { return controlOf(focusWidget()); }

forms::EditEvents* TForm::events(forms::Control control) { return dynamic_cast<TEdit*>(widget(control)); }

void TForm::commitPending(forms::Control edit) { static_cast<TEdit*>(widget(edit))->commitPending(); }

void TForm::showFailure(const std::exception& failure) { Application()->ShowException(failure); }

void TForm::focus(forms::Control control, forms::Route route)
{
    static constexpr Qt::FocusReason reasons[] = {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::MouseFocusReason,
                                                  Qt::MouseFocusReason, Qt::OtherFocusReason};
    widget(control)->setFocus(reasons[static_cast<int>(route)]);
}

std::string TForm::text(forms::Control edit) const { return static_cast<const TEdit*>(widget(edit))->Text(); }

void TForm::announceRefusal(forms::Control, const std::string& words) { announcer_->Announce(QString::fromStdString(words)); }

void TForm::showRefusalReason(forms::Control edit, const std::string& words)
{
    // Shown once the event that brought the refusal is over: the focus
    // coming back to the field hides a tooltip shown before it.
    auto* refused = static_cast<TEdit*>(widget(edit));
    QTimer::singleShot(0, refused, [refused, reason = QString::fromStdString(words)] { refused->showTip(reason); });
}

bool TForm::readOnly(forms::Control edit) const { return static_cast<const TEdit*>(widget(edit))->isReadOnly(); }

void TForm::refusePaste(forms::Control edit, const std::string& reason)
{
    // The reason is shown where the user is looking once the menu or the
    // drag that brought the paste is gone.
    auto* refused = static_cast<TEdit*>(widget(edit));
    QApplication::beep();
    refused->refusal_ = QString::fromStdString(reason);
    QTimer::singleShot(0, refused, [refused, reason = refused->refusal_] { refused->showTip(reason); });
}

void TForm::replace(forms::Control edit, int from, int to, std::u16string_view text)
{
    auto* replaced = static_cast<TEdit*>(widget(edit));
    if (from == to) {
        replaced->deselect();
        replaced->setCursorPosition(from);
    } else {
        replaced->setSelection(from, to - from);
    }
    if (!text.empty() || from != to)
        replaced->insert(QStringView(text.data(), qsizetype(text.size())).toString());
}

void TForm::selectAll(forms::Control control)
{
    if (auto* edit = dynamic_cast<TEdit*>(widget(control)))
        edit->selectAll();
}

// A screen reader waits for its request to move the focus to return, so the
// exit that move is due runs only once the event is over.
void TForm::settleLater()
{
    QMetaObject::invokeMethod(this, [this] { rules_.settle(); }, Qt::QueuedConnection);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update(ringAround(static_cast<QWidget*>(watched)));
    if (event->type() == QEvent::FocusIn)
        rules_.focusArrived(controlOf(watched));
    return QWidget::eventFilter(watched, event);
}

bool TForm::focusNextPrevChild(bool next)
{
    if (tabOrder_.empty())
        return false;
    rules_.tab(next);
    return true;
}

bool TForm::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ApplicationPaletteChange:
        restyle();
        break;
    case QEvent::Resize:
        if (settling_)
            followScreenLater();
        break;
    // The desktop's text size comes as the application's font; Qt's GTK
    // theme changes that font on a theme change and says nothing more.
    case QEvent::ApplicationFontChange:
    case QEvent::ThemeChange:
    case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    case QEvent::DevicePixelRatioChange:
#endif
        followScreenLater();
        break;
    case QEvent::WindowDeactivate:
        update();
        break;
    case QEvent::Show:
        // The first control starts with the focus and, as when entered by
        // keyboard, its text selected.
        if (!shown_) {
            shown_ = true;
            rules_.start();
        }
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::WindowActivate:
        if (settling_ && event->type() == QEvent::Move)
            followScreenLater();
        update();
        if (!framed_)
            fitOuterSize();
        // A box a window manager minimised comes back with its form.
        if (QWidget* box = QApplication::activeModalWidget();
            event->type() == QEvent::WindowActivate && box && box != this && box->isMinimized()) {
            box->showNormal();
            box->raise();
            box->activateWindow();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
