#include "controls.h"

#include "application.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace {

// The characters a key press types, the way a classic desktop delivers them
// to a key filter; none for keys that only edit or move.
std::u32string typedCharacters(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Backspace:
        return U"\b";
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return U"\r";
    case Qt::Key_Escape:
        return U"\x1b";
    case Qt::Key_Delete:  // X11 reports text "\x7f" for it, yet it only edits
        return {};
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
        if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
            return std::u32string(1, static_cast<char32_t>(event.key() - Qt::Key_A + 1));
        return {};  // Ctrl+Insert, Ctrl+arrows and the like
    }
    return event.text().toStdU32String();
}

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

// Assistive technology sees a form as a window, as it does a main window,
// rather than as an anonymous pane.
QAccessibleInterface* formAccessible(const QString&, QObject* object)
{
    if (auto* form = dynamic_cast<TForm*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

}  // namespace

TLabel::TLabel(TForm* owner, const char* name, TBounds bounds, const char* caption)
    : QLabel(QString::fromUtf8(caption), owner)
{
    owner->place(this, name, bounds);
    resize(sizeHint().width(), height());
}

TEdit::TEdit(TForm* owner, const char* name, TBounds bounds, const char* text)
    : QLineEdit(QString::fromUtf8(text), owner), owner_(owner)
{
    setMaxLength(std::numeric_limits<int>::max());  // Qt's default would cut a paste at 32767
    owner->place(this, name, bounds);
    owner->tabOrder_.push_back(this);
}

std::string TEdit::Text() const { return text().toStdString(); }

void TEdit::SetText(std::string_view text) { setText(QString::fromUtf8(text.data(), qsizetype(text.size()))); }

void TEdit::SetFocus()
{
    if (owner_->exiting_)
        owner_->exitCancelled_ = true;
    setFocus(Qt::OtherFocusReason);
}

void TEdit::SelectAll() { selectAll(); }

QString TEdit::accepted(const std::u32string& typed)
{
    QString kept;
    for (char32_t key : typed) {
        const char32_t original = key;
        if (!OnKeyPress || (Application()->Guard([&] { OnKeyPress(this, key); }) && key != 0))
            kept += QString::fromUcs4(&original, 1);
    }
    return kept;
}

void TEdit::Describe(const QString& name, const QString& description)
{
    setAccessibleName(name);
    setAccessibleDescription(description);
    setToolTip(description);
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    if (const std::u32string typed = typedCharacters(*event); !typed.empty()) {
        const QString kept = accepted(typed);
        if (kept.size() != QString::fromStdU32String(typed).size()) {
            if (!kept.isEmpty())
                insert(kept);  // what is left of a key that types several characters
            event->accept();
            return;
        }
    }
    if (OnPaste && !isReadOnly() && event->matches(QKeySequence::Paste)) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // A middle click pastes the X11 selection.
    if (OnPaste && !isReadOnly() && event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TEdit::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // Qt names its menu's actions by their (translated) texts only.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions())
        if (OnPaste && action->text().startsWith(pasteText)) {
            action->disconnect(this);
            connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
        }
    menu->exec(event->globalPos());
}

void TEdit::pasteFrom(QClipboard::Mode mode)
{
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    std::string text = pasted.toStdString();
    if (!Application()->Guard([&] { OnPaste(this, text); }))
        return;
    if (!text.empty() || hasSelectedText())
        insert(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void TEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    const QString kept = accepted(commit.toStdU32String());
    if (kept == commit) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}

TButton::TButton(TForm* owner, const char* name, TBounds bounds, const char* caption)
    : QPushButton(QString::fromUtf8(caption), owner)
{
    owner->place(this, name, bounds);
    owner->tabOrder_.push_back(this);
    setAutoDefault(false);
    setDefault(false);
}

TForm::TForm(const char* name, TBounds outer, const char* caption)
    : outer_(outer), scale_(logicalDpiY() / 96.0)
{
    static std::once_flag accessibleFactory;
    std::call_once(accessibleFactory, [] { QAccessible::installFactory(formAccessible); });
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
    move(qRound(outer.left * scale_), qRound(outer.top * scale_));
    fitOuterSize();
}

void TForm::place(QWidget* control, const char* name, TBounds bounds)
{
    control->setObjectName(QString::fromUtf8(name));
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

bool TForm::IsControl(const QWidget* widget) const
{
    return std::find(tabOrder_.begin(), tabOrder_.end(), widget) != tabOrder_.end();
}

bool TForm::MoveFocus(QWidget* control, Qt::FocusReason reason)
{
    if (exiting_)
        return false;  // the running handler decides where the focus goes
    auto* edit = dynamic_cast<TEdit*>(focusWidget());
    if (edit && edit != control && edit->OnExit) {
        const QScopedValueRollback running(exiting_, true);
        exitCancelled_ = false;
        Application()->Guard([&] { edit->OnExit(edit); });
        if (exitCancelled_)
            return false;
    }
    control->setFocus(reason);
    // Entered by keyboard, an edit has its text selected, even when a box
    // has left the window inactive and Qt would not select it on its own.
    if (auto* entered = dynamic_cast<TEdit*>(control); entered && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        entered->selectAll();
    return true;
}

bool TForm::focusNextPrevChild(bool next)
{
    if (tabOrder_.empty())
        return false;
    const std::size_t count = tabOrder_.size();
    const auto at = static_cast<std::size_t>(std::find(tabOrder_.begin(), tabOrder_.end(), focusWidget()) - tabOrder_.begin());
    const std::size_t target = at == count ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    MoveFocus(tabOrder_[target], next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool TForm::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // The first control starts with the focus and, as when entered by
        // keyboard, its text selected.
        if (!shown_ && !tabOrder_.empty()) {
            shown_ = true;
            tabOrder_.front()->setFocus(Qt::TabFocusReason);
            if (auto* edit = dynamic_cast<TEdit*>(tabOrder_.front()))
                edit->selectAll();
        }
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::WindowActivate:
        if (!framed_)
            fitOuterSize();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
