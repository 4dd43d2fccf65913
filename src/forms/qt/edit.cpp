// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT
// The edit: its keys through the key filter, and its pastes, drops and
// input method commits through the form's rules.

#include "forms.h"

#include "accessible.h"
#include "clipboard.h"
#include "keys.h"
#include "layout.h"
#include "text_items.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace {

// The composition last given up by leaving its field, and the field that
// the focus came to next (compared, never used). ibus (1.5.32 at least)
// shows that composition again, as it was, in that field; it belongs to no
// field there. Any later move of the focus makes it past.
struct {
    QString text;
    const QObject* next = nullptr;
} abandoned;

// A key press as the classic key map names it.
forms::Key keyOf(const QKeyEvent& event)
{
    using Kind = forms::Key::Kind;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool control = (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier);
    const int key = event.key();
    switch (key) {
    case Qt::Key_Backspace:
        return {Kind::Backspace, 0, control, {}};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {Kind::Enter, 0, control, {}};
    case Qt::Key_Escape:
        return {Kind::Escape, 0, control, {}};
    case Qt::Key_Delete:  // X11 reports text "\x7f" for it, yet it only edits
        return {Kind::Other, 0, control, {}};
    default:
        break;
    }
    // X11 would turn Ctrl+keypad 2 … 8 into control codes. With NumLock off
    // the keypad's keys only move. Qt's Wayland platform leaves the keypad
    // flag off when Ctrl is held; the key's symbol (X11's and Wayland's
    // keysym, XK_KP_Space to XK_KP_Equal) still tells.
    const quint32 symbol = event.nativeVirtualKey();
    if ((modifiers & Qt::KeypadModifier) || (symbol >= 0xff80 && symbol <= 0xffbd)) {
        if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
            return {Kind::Keypad, char32_t(key), control, {}};
        return {Kind::Other, 0, control, {}};
    }
    // Qt names a key by its character where it has one (a letter in upper
    // case), and the rest (Insert, arrows) by codes past Unicode.
    return {Kind::Character, key > 0 && key <= 0x10ffff ? char32_t(key) : 0, control, event.text().toStdU32String()};
}

// The text's UTF-16 code units, as the form rules take them.
std::u16string_view units(const QString& text) { return {QStringView(text).utf16(), std::size_t(text.size())}; }

}  // namespace

TEdit::TEdit(TForm* owner, const char* name, TBounds bounds, const char* text)
    : QLineEdit(QString::fromUtf8(text), owner), forms::EditEvents(static_cast<TObject&>(*this)), owner_(owner)
{
    setMaxLength(std::numeric_limits<int>::max());  // Qt's default would cut a paste at 32767
    owner->place(this, name, bounds);
    owner->addControl(this);
}

void TEdit::FitText(std::string_view alphabet, int length)
{
    // A line edit scrolls its text unless the text, one pixel and the font's
    // widest overhangs on either side fit between its two-pixel margins
    // inside the contents rectangle; the cursor's width is kept free too.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &option, this) - textMargins();
    const int room = inside.width() - 2 * 2 - 1 - style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, this);
    fitAlphabet_ = alphabet;
    fitLength_ = length;
    QFont fitted = owner_->font();
    fitted.setPixelSize(forms::fittedFontSize(fitted.pixelSize(), [&](int pixels) {
        fitted.setPixelSize(pixels);
        const QFontMetricsF metrics(fitted);
        qreal widest = 0;
        for (const char c : alphabet)
            widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(c)));
        const QFontMetrics whole(fitted);
        const int overhangs = std::max(0, -whole.minLeftBearing()) + std::max(0, -whole.minRightBearing());
        return qRound(widest * length) + overhangs <= room;
    }));
    if (fitted != font())
        setFont(fitted);
}

std::string TEdit::Text() const { return text().toStdString(); }

void TEdit::SetText(std::string_view text)
{
    const QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // A screen reader would take the change for typing in the edit it is
    // about to enter, and read the value twice and no name.
    const Unannounced quiet(hasFocus() ? nullptr : this);
    setText(value);
}

QRect TEdit::characterRect(int offset) const
{
    const QString whole = text();
    offset = qBound(0, offset, int(whole.size()));
    const QFontMetrics metrics(font());
    const int cursor = cursorPosition();
    const int x = cursorRect().center().x() + metrics.horizontalAdvance(whole.left(offset))
                - metrics.horizontalAdvance(whole.left(cursor));
    const int width = offset < whole.size() ? metrics.horizontalAdvance(whole.at(offset)) : 1;
    const QRect local(x, cursorRect().top(), width, cursorRect().height());
    return QRect(mapToGlobal(local.topLeft()), local.size());
}

void TEdit::SetFocus()
{
    owner_->rules_.handlerSetsFocus();
    setFocus(Qt::OtherFocusReason);
}

void TEdit::SelectAll() { selectAll(); }

void TEdit::Describe(std::string_view name, std::string_view description)
{
    described(name, description);
    setAccessibleName(QString::fromUtf8(name.data(), qsizetype(name.size())));
    const QString described = QString::fromUtf8(description.data(), qsizetype(description.size()));
    setAccessibleDescription(described);
    setToolTip(described);
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10 opens the context menu, as the Menu key does: the keyboard's
    // way to it where a keyboard has no Menu key (Qt knows only that key).
    if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        const QPoint at = cursorRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
        QCoreApplication::sendEvent(this, &menu);
        event->accept();
        return;
    }
    // Ctrl+F1 shows the field's hint, which a mouse shows on hovering (GTK's
    // key for a tooltip).
    if (event->key() == Qt::Key_F1 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        if (!toolTip().isEmpty())
            showTip(toolTip());
        event->accept();
        return;
    }
    if (const std::u32string typed = forms::classicTyping(keyOf(*event)); OnKeyPress && !typed.empty()) {
        const forms::Typing typing
            = owner_->rules_.typing(owner_->controlOf(this), typed, event->modifiers() & Qt::ControlModifier);
        if (typing.editsOwn)
            QLineEdit::keyPressEvent(event);
        else
            type(typing.steps);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    if (!OnKeyPress) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The key types nothing the filter saw, so the edit gets it without its
    // text: it edits and moves by the key, and inserts nothing whatever the
    // layout and the modifiers (Ctrl+Super+љ, Ctrl+AltGr+€, a bidi mark).
    QKeyEvent textless(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                       event->nativeModifiers(), QString(), event->isAutoRepeat(), event->count(), event->device());
    QLineEdit::keyPressEvent(&textless);
    event->setAccepted(textless.isAccepted());
}

void TEdit::type(const std::vector<forms::TypingStep>& steps)
{
    for (const forms::TypingStep& step : steps) {
        if (step.kind == forms::TypingStep::Kind::Erase)
            backspace();
        else
            insert(QString::fromStdU32String(step.text));
    }
}

void TEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // A middle click pastes the X11 selection.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        pasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The edit's own menu, as Qt's standard one is and with its translated
    // texts, but for two things. Qt's asks the clipboard for its text to
    // enable Paste, which stops the window while the program holding the
    // clipboard does not answer; here Paste is enabled when some program
    // holds text for it, and asks for the text only when chosen. And the
    // Ctrl+letter keys type control codes here, so the menu shows the keys
    // that do work, or none.
    const std::unique_ptr<QMenu> menu(new QMenu(this));
    bool pasted = false;  // the menu's Paste was chosen
    // What the menu offers, as Qt's own menu of a read-only edit leaves out
    // what would write; the rules still refuse whatever writes into one.
    const bool writable = !isReadOnly();
    const bool selected = hasSelectedText();
    const auto add = [&](const QString& text, const char* icon, bool enabled, auto act) {
        QAction* action = menu->addAction(QIcon::fromTheme(QLatin1String(icon)), text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, act);
    };
    const auto keys = [](QKeyCombination combination) {
        return u'\t' + QKeySequence(combination).toString(QKeySequence::NativeText);
    };
    if (writable) {
        add(QLineEdit::tr("&Undo"), "edit-undo", isUndoAvailable(), [this] { undo(); });
        add(QLineEdit::tr("&Redo"), "edit-redo", isRedoAvailable(), [this] { redo(); });
        menu->addSeparator();
        add(QLineEdit::tr("Cu&t") + keys(Qt::SHIFT | Qt::Key_Delete), "edit-cut", selected, [this] { cut(); });
    }
    add(QLineEdit::tr("&Copy") + keys(Qt::CTRL | Qt::Key_Insert), "edit-copy", selected, [this] { copy(); });
    if (writable) {
        add(QLineEdit::tr("&Paste") + keys(Qt::SHIFT | Qt::Key_Insert), "edit-paste", clipboardOffersText(QClipboard::Clipboard),
            [this, &pasted] {
                pasted = true;
                pasteFrom(QClipboard::Clipboard);
            });
        add(QLineEdit::tr("Delete"), "edit-delete", selected, [this] { del(); });
    }
    menu->addSeparator();
    add(QLineEdit::tr("Select All"), "edit-select-all", !text().isEmpty() && selectedText() != text(), [this] { selectAll(); });
    refusal_.clear();
    menu->exec(event->globalPos());
    // On X11 the window has the keyboard back only once the X server has
    // ended the menu's grab, a moment after the menu is gone; that focus-in
    // hides any tooltip. A paste the menu brought and refused by then (its
    // text may still be on its way) says why again then.
    if (QWindow* shown = window()->windowHandle(); shown && pasted) {
        struct FocusBack : QObject {
            TEdit* edit;
            explicit FocusBack(TEdit* edit) : QObject(edit), edit(edit) {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::FocusIn) {
                    if (!edit->refusal_.isEmpty())
                        QTimer::singleShot(0, edit, [edit = edit, reason = edit->refusal_] { edit->showTip(reason); });
                    deleteLater();
                }
                return false;
            }
        };
        auto* focusBack = new FocusBack(this);
        shown->installEventFilter(focusBack);
        QTimer::singleShot(1000, focusBack, &QObject::deleteLater);  // a later focus-in is another matter
    }
}

void TEdit::showTip(const QString& text)
{
    QToolTip::showText(mapToGlobal(QPoint(0, height())), text, this);
}

void TEdit::pasteFrom(QClipboard::Mode mode)
{
    const forms::PasteSource source = mode == QClipboard::Clipboard ? forms::PasteSource::Clipboard : forms::PasteSource::Selection;
    const unsigned asked = owner_->rules_.askPaste(owner_->controlOf(this), true);
    if (asked == 0)
        return;
    readClipboard(mode, this, [this, source, asked](const std::optional<QString>& pasted) {
        if (!pasted) {
            owner_->rules_.pasteUnanswered(asked, source);
            return;
        }
        if (!owner_->rules_.pasteAnswered(asked, units(*pasted)))
            return;
        // The selection's text goes in at the cursor, the clipboard's over
        // what is selected: as the edit stands when the text comes.
        const bool over = source == forms::PasteSource::Clipboard && hasSelectedText();
        const int start = over ? selectionStart() : cursorPosition();
        pasteText(*pasted, start, start + (over ? selectionLength() : 0), true);
    });
}

void TEdit::pasteFromOutside(std::function<void(const QString& pasted)> paste, std::function<void()> refused)
{
    const unsigned asked = owner_->rules_.askPaste(owner_->controlOf(this), false);
    if (asked == 0) {
        refused();
        return;
    }
    readClipboard(QClipboard::Clipboard, this,
                  [this, asked, paste = std::move(paste), refused = std::move(refused)](const std::optional<QString>& pasted) {
                      if (!pasted)
                          owner_->rules_.pasteUnanswered(asked, forms::PasteSource::Clipboard);
                      if (pasted && owner_->rules_.pasteAnswered(asked, units(*pasted)))
                          paste(*pasted);
                      else
                          refused();
                  });
}

bool TEdit::pasteText(const QString& pasted, int start, int end, bool byUser)
{
    const auto [from, to] = forms::rangeInside(start, end, int(text().size()));
    const forms::Control control = owner_->controlOf(this);
    return byUser ? owner_->rules_.paste(control, units(pasted), from, to) : owner_->rules_.write(control, units(pasted), from, to);
}

bool TEdit::insertText(int at, const QString& inserted)
{
    const int length = int(text().size());
    at = forms::offsetInside(at, length);
    const forms::Selection before = selection();
    if (!pasteText(inserted, at, at, false))
        return false;
    select(forms::afterInsert(before, at, int(text().size()) - length));
    return true;
}

bool TEdit::admitWrite(const QString& written)
{
    return owner_->rules_.admitWrite(owner_->controlOf(this), units(written));
}

bool TEdit::focusFromOutside()
{
    const forms::Control control = owner_->controlOf(this);
    return control == forms::NoControl || owner_->rules_.focusFromOutside(control);
}

forms::Selection TEdit::selection() const
{
    if (!hasSelectedText())
        return {cursorPosition(), cursorPosition()};
    return {cursorPosition() == selectionStart() ? selectionEnd() : selectionStart(), cursorPosition()};
}

void TEdit::select(forms::Selection selection) { setSelection(selection.anchor, selection.cursor - selection.anchor); }

void TEdit::eraseText(int start, int end)
{
    const auto [from, to] = forms::rangeInside(start, end, int(text().size()));
    if (from == to)
        return;  // an empty range holds nothing to erase
    const forms::Selection before = selection();
    setSelection(from, to - from);
    del();
    select(forms::afterErase(before, from, to));
}

void TEdit::dragMoveEvent(QDragMoveEvent* event)
{
    QLineEdit::dragMoveEvent(event);
    if (event->source() != this && event->isAccepted())
        event->setDropAction(Qt::CopyAction);  // a drop never takes text out of another field
}

void TEdit::dropEvent(QDropEvent* event)
{
    // Text dragged within the edit only moves (Qt's own drop, which a
    // read-only edit refuses); anything else is a paste where it lands, into
    // a field that has to be entered first.
    if (event->source() == this || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    event->setDropAction(Qt::CopyAction);
    if (!owner_->rules_.admitDrop(owner_->controlOf(this))) {
        event->ignore();
        return;
    }
    if (const int at = cursorPositionAt(event->position().toPoint()); pasteText(event->mimeData()->text(), at, at, true))
        event->accept();
    else
        event->ignore();
}

void TEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // A commit is one input: it goes in whole, as the filter leaves each of
    // its characters, when every one of them passes, and otherwise not at
    // all. The edit drops the selected text as soon as a composition
    // starts; what it held is kept until the composition ends, and comes
    // back when the commit was refused or the composition given up.
    // An event that commits nothing may still end the composition, or
    // change the text around the cursor as the input method asks.
    // The first composition shown in the field the focus came to after one
    // was given up is that one again when it has the same text.
    if (abandoned.next && !(event->preeditString().isEmpty() && event->commitString().isEmpty())) {
        const auto stale = std::exchange(abandoned, {});
        if (stale.next == this && preedit_.isEmpty() && event->commitString().isEmpty()
            && event->preeditString() == stale.text) {
            event->accept();
            return;
        }
    }
    const std::u32string committed = event->commitString().toStdU32String();
    const std::optional<std::u32string> kept = owner_->rules_.commit(owner_->controlOf(this), committed);
    if (preedit_.isEmpty() && !event->preeditString().isEmpty())
        beforeComposing_ = {text(), selection()};
    const bool composing = !preedit_.isEmpty();
    preedit_ = event->preeditString();
    if (committed.empty() || kept == committed) {
        QLineEdit::inputMethodEvent(event);
    } else if (kept || composing || !preedit_.isEmpty()) {
        QInputMethodEvent filtered(event->preeditString(), event->attributes());
        if (kept)
            filtered.setCommitString(QString::fromStdU32String(*kept), event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&filtered);
    }
    if (!preedit_.isEmpty())
        return;
    if (const auto before = std::exchange(beforeComposing_, std::nullopt); before && !kept) {
        if (text() != before->first)
            setText(before->first);
        select(before->second);
    }
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    if (!abandoned.text.isEmpty())
        abandoned = abandoned.next ? decltype(abandoned){} : decltype(abandoned){abandoned.text, this};
    QLineEdit::focusInEvent(event);
}

// The style's frame, drawn over in the form's frame colour, which the
// window and the field's background both set off.
void TEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    const QColor frame(owner_->look_.frame.red, owner_->look_.frame.green, owner_->look_.frame.blue);
    const int width = std::max(1, qRound(forms::FrameWidth * owner_->scale_));
    painter.fillRect(QRect(0, 0, this->width(), width), frame);
    painter.fillRect(QRect(0, height() - width, this->width(), width), frame);
    painter.fillRect(QRect(0, 0, width, height()), frame);
    painter.fillRect(QRect(this->width() - width, 0, width, height()), frame);
}

void TEdit::focusOutEvent(QFocusEvent* event)
{
    // The edit left drops its selection; a screen reader, still on it until
    // it hears of the next one, would say so before naming that one.
    const Unannounced quiet(this);
    QLineEdit::focusOutEvent(event);
}

void TEdit::commitPending()
{
    if (preedit_.isEmpty())
        return;
    const QString given = preedit_;
    // The input method commits through inputMethodEvent, where it is
    // filtered; one that does not (or no longer has this edit) has its
    // composition committed here and then dropped.
    const bool focused = hasFocus();
    if (focused)
        QGuiApplication::inputMethod()->commit();
    if (!preedit_.isEmpty()) {
        QInputMethodEvent commit;
        commit.setCommitString(preedit_);
        inputMethodEvent(&commit);
        if (focused)
            QGuiApplication::inputMethod()->reset();
    }
    abandoned = {given, nullptr};
}
