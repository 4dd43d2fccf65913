// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "forms.h"

#include "atspi.h"
#include "texts.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QResource>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Qt ends the process with an abort and a core dump when it finds no display.
// While the platform starts, its messages are held back; a fatal one becomes
// two lines (what was tried, and the platform's own reason) and exit code 1,
// the others are passed on once it is up.
std::vector<std::pair<QtMsgType, QString>> heldMessages;
QtMessageHandler previousHandler = nullptr;

// What the platform said before giving up, on one line: "could not connect
// to display :0", "Failed to create wl_display (…)", "Could not find the Qt
// platform plugin "x" in """.
QString platformReason(const QString& fatal)
{
    QStringList reasons;
    for (const auto& [type, message] : heldMessages)
        if (type != QtDebugMsg)
            reasons << message.simplified();
    return reasons.isEmpty() ? fatal.section(u'\n', 0, 0).simplified() : reasons.join(QLatin1String("; "));
}

void holdStartupMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages.emplace_back(type, message);
        return;
    }
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    std::fprintf(stderr, "konvert: cannot open a window (DISPLAY=%s, WAYLAND_DISPLAY=%s, QT_QPA_PLATFORM=%s)\nkonvert: %s\n",
                 variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("QT_QPA_PLATFORM"),
                 platformReason(message).toLocal8Bit().constData());
    std::_Exit(1);
}

int& holdStartupMessages(int& argc)
{
    previousHandler = qInstallMessageHandler(holdStartupMessage);
    // A platform theme that loads GTK (QT_QPA_PLATFORMTHEME=gtk3, as GNOME
    // users set it) would load GTK's bridge to assistive technology too,
    // which puts a second, empty program of this name on the bus where a
    // screen reader finds it instead of the window. Qt's bridge is the one.
    qputenv("NO_AT_BRIDGE", "1");
    return argc;
}

void releaseStartupMessages()
{
    qInstallMessageHandler(previousHandler);
    for (const auto& [type, message] : std::exchange(heldMessages, {}))
        qt_message_output(type, QMessageLogContext(), message);
}

// The icon resource "MAINICON": 64 by 64 premultiplied ARGB pixels, taken
// as they are rather than decoded from an image format, which would cost
// more than the rest of the window. The pixels are copied into an image that
// owns them: a pixmap made from an image keeps reading that image's memory,
// and the resource's uncompressed bytes are gone when this returns.
QPixmap mainIcon()
{
    constexpr int side = 64;
    const QResource resource(QStringLiteral(":/MAINICON"));
    const QByteArray pixels = resource.uncompressedData();
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (pixels.size() != image.sizeInBytes())
        return {};
    std::memcpy(image.bits(), pixels.constData(), std::size_t(pixels.size()));
    return QPixmap::fromImage(std::move(image));
}

}  // namespace

std::optional<int> TApplication::AnswerCommandLine(int argc, char** argv, const forms::Program& program)
{
    // Where the window opens, and the session a session manager restarts the
    // program in (which Qt adds to the command it registers); each is harmless
    // to the window as designed.
    static constexpr forms::ToolkitOption kept[] = {
        {"platform", "NAME", "open the window through Qt's platform NAME (xcb, wayland)"},
        {"display", "NAME", "open the window on the X display NAME, as DISPLAY does"},
        {"session", "ID", "the session a session manager restores the program in"},
    };
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const std::optional<forms::CommandLineAnswer> answer = forms::answerCommandLine(arguments, program, kept);
    if (!answer)
        return std::nullopt;
    std::fputs(answer->output.c_str(), stdout);
    std::fputs(answer->error.c_str(), stderr);
    std::fflush(stdout);
    return answer->exitStatus;
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(holdStartupMessages(argc), argv)
{
    releaseStartupMessages();
    rules_.answerWaitingCaller = answerWaitingCall;
    title_ = TitleFor(applicationFilePath()).toStdString();
    setWindowIcon(mainIcon());
}

QString TApplication::TitleFor(const QString& executablePath)
{
    return QString::fromStdU16String(
        forms::titleOf(QFileInfo(executablePath).fileName().toStdU16String(), [](std::u16string_view text) {
            return QString::fromUtf16(text.data(), qsizetype(text.size())).toLower().toStdU16String();
        }));
}

void TApplication::SetAppId(std::string_view id)
{
    setDesktopFileName(QString::fromUtf8(id.data(), qsizetype(id.size())));
}

TApplication* Application() { return static_cast<TApplication*>(QCoreApplication::instance()); }

int TApplication::Run(TForm& mainForm)
{
    mainForm.show();
    return exec();
}

void TApplication::ShowException(const std::exception& failure)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    const std::string what = forms::failureText(failure);
    const QString message = QString::fromStdU16String(
        forms::errorBoxText(QString::fromUtf8(what.data(), qsizetype(what.size())).toStdU16String()));
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_), message, QMessageBox::Ok);
    execBox(box);
}

// Runs a box modally; once it is closed, the window that was active before
// is active again, with the focus where it left it.
void TApplication::execBox(QMessageBox& box)
{
    // Transient for the main form (a window manager keeps it above that form
    // and does not list it on its own), with a fixed frame and only a close
    // button, and wide enough to show its caption.
    box.setParent(mainForm_ ? mainForm_ : activeWindow(), Qt::Dialog | Qt::CustomizeWindowHint
                                                               | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // On Wayland the box draws its own title bar, which centres the
        // caption between its icon and three buttons.
        const int room = platformName().startsWith(QLatin1String("wayland")) ? 200 : 120;
        const int captionWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) + room;
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
    // The message as the box's description too: a screen reader reads an
    // alert by its description, and Orca 48 reads no label of fewer than
    // three words ("Prekoracenje") otherwise.
    box.setAccessibleDescription(box.text());
    const QPointer<QWidget> active = activeWindow();
    rules_.box([&box] { box.exec(); });
    if (active)
        active->activateWindow();
}

namespace {

// Keeps a box's frame, title bar included, centred on the screen of the
// window it stands over. The frame is known only once the window manager has
// framed the box; until then the main form's frame stands in for it.
class ScreenCentre : public QObject {
public:
    ScreenCentre(QWidget& box, const QWidget* over) : box_(box), over_(over) { box.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Resize:  // a message box settles its size as it is shown
            centre();
            break;
        case QEvent::Move:
        case QEvent::WindowActivate:
            if (!framed_)
                centre();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void centre()
    {
        QMargins frame = box_.windowHandle() ? box_.windowHandle()->frameMargins() : QMargins();
        framed_ = !frame.isNull();
        if (!framed_ && over_ && over_->windowHandle())
            frame = over_->windowHandle()->frameMargins();
        const QScreen* screen = over_ ? over_->screen() : box_.screen();
        const QSize outer = box_.size().grownBy(frame);
        const QPoint topLeft = screen->geometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
        if (framed_) {
            // Once framed, the box's inside is placed within its frame: the
            // widget's own idea of its frame can still be empty then (its
            // frameGeometry() equal to its geometry()), and a move() would
            // put the box's inside where its frame was meant to go, a title
            // bar too high.
            const QRect inside(topLeft + QPoint(frame.left(), frame.top()), box_.size());
            if (box_.geometry() != inside)
                box_.setGeometry(inside);
        } else if (box_.frameGeometry().topLeft() != topLeft) {
            box_.move(topLeft);
        }
    }

    QWidget& box_;
    QPointer<const QWidget> over_;
    bool framed_ = false;
};

}  // namespace

void ShowMessage(std::string_view message)
{
    TApplication* application = Application();
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(application->Title()),
                    QString::fromUtf8(message.data(), qsizetype(message.size())), QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    const ScreenCentre centred(box, application->MainForm());
    application->execBox(box);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    if (event->spontaneous() && keepsMouse(receiver, event))
        return true;
    return QApplication::notify(receiver, event);
}

bool TApplication::keepsMouse(QObject* receiver, QEvent* event)
{
    using Mouse = forms::FormRules::Mouse;
    Mouse part{};
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Each press (and a double click's second one, which Qt sends as a
        // DblClick in place of its press) comes to the window first, then to
        // the control under the mouse; only that one is a part of the click.
        if (!receiver->isWidgetType())
            return false;
        part = event->type() == QEvent::MouseButtonPress ? Mouse::Press : Mouse::DoublePress;
        break;
    case QEvent::MouseButtonRelease:
        part = Mouse::Release;
        break;
    case QEvent::MouseMove:
        part = Mouse::Move;
        break;
    case QEvent::ContextMenu:
        // A menu asked for by keyboard is no part of a click. Qt opens a menu
        // as the right button goes down, and for a double click's second
        // press before the DblClick: that menu is judged by the click before,
        // kept when that one was refused, where Windows asks for it only after
        // the release. Qt 6.4 has no setting for that order; the port keeps
        // Qt's default on every release, so both behave alike.
        if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse)
            return false;
        part = Mouse::Menu;
        break;
    default:
        return false;
    }
    const auto* mouse = part == Mouse::Menu ? nullptr : static_cast<QMouseEvent*>(event);
    const forms::Buttons button = mouse ? mouse->button() : Qt::RightButton;
    const forms::Buttons held = mouse ? mouse->buttons() : Qt::NoButton;
    auto* widget = receiver->isWidgetType() ? static_cast<QWidget*>(receiver) : nullptr;
    auto* form = widget ? dynamic_cast<TForm*>(widget->window()) : nullptr;
    const forms::Control control = form ? form->controlOf(receiver) : forms::NoControl;
    // A press that Qt would answer by focusing the control, whichever button
    // it is, is a move there.
    const bool takesFocus = control != forms::NoControl && widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus)
                         && widget != form->focusWidget();
    return rules_.keepsMouse(part, form ? &form->rules_ : nullptr, control, button, held, takesFocus);
}
