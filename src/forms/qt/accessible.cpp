// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "accessible.h"

#include "forms.h"
#include "text_items.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QMessageBox>
#include <QWindow>

#include <cstddef>
#include <string_view>
#include <utility>

// An edit for assistive technology: its text, caret and selection as the
// line edit has them, with its whole text one attribute run. Text that
// assistive technology puts in arrives as a paste does, through OnPaste and
// the paste limit.
class EditAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    explicit EditAccessible(TEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? edit()->text() : QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::setText(t, text);
        replaceText(0, -1, text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Assistive technology is told what the edit is; what it may write
        // there the form's rules decide.
        state.editable = !edit()->isReadOnly();
        state.readOnly = edit()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // QAccessibleTextInterface
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = *start + edit()->selectionLength();
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        const QString whole = edit()->text();
        const forms::TextRange range = forms::rangeInside(start, end, int(whole.size()));
        return whole.mid(range.start, range.end - range.start);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    // The items are those of forms::textItem. Qt's own search for a
    // boundary never returns on a text such as "-5", where it finds no word
    // at all.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return item(offset, type, 0, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return item(offset, type, -1, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return item(offset, type, 1, start, end);
    }
    QRect characterRect(int offset) const override { return edit()->characterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override
    {
        edit()->setCursorPosition(end);
        edit()->setCursorPosition(start);
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        // An edit has no attributes of its own: one run over the whole text.
        *start = 0;
        *end = qMax(characterCount(), offset);
        return {};
    }

    // QAccessibleEditableTextInterface: each call changes what it names and
    // nothing else; a write the edit refuses changes nothing at all. A write
    // into an edit without the focus enters it first, as a click would,
    // unless the edit refuses the text whole.
    void deleteText(int start, int end) override
    {
        if (edit()->admitWrite({}))  // an erasure
            edit()->eraseText(start, end);
    }
    void insertText(int offset, const QString& text) override
    {
        if (edit()->admitWrite(text))
            edit()->insertText(offset, text);
    }
    void replaceText(int start, int end, const QString& text) override
    {
        if (edit()->admitWrite(text))
            edit()->pasteText(text, start, end, false);
    }

    void doAction(const QString& action) override
    {
        if (action == setFocusAction())
            edit()->focusFromOutside();  // the focused edit is left first, as for a click
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TEdit* edit() const { return static_cast<TEdit*>(widget()); }

    // The item of `type` at `offset` (step 0), or the one before (-1) or
    // after (1) it.
    QString item(int offset, QAccessible::TextBoundaryType type, int step, int* start, int* end) const
    {
        const QString whole = edit()->text();
        const forms::TextUnit unit = type == QAccessible::CharBoundary ? forms::TextUnit::Character
                                     : type == QAccessible::WordBoundary ? forms::TextUnit::Word
                                                                         : forms::TextUnit::Whole;
        const forms::TextItem item = forms::textItem(
            std::u16string_view(reinterpret_cast<const char16_t*>(whole.utf16()), std::size_t(whole.size())), offset,
            unit, step);
        *start = item.range.start;
        *end = item.range.end;
        return whole.mid(item.range.start, item.range.end - item.range.start);
    }
};

// A button for assistive technology. Its press is a click, the edit being
// left running its exit first: Qt's own would click without leaving it.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(TButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        return state;
    }
    QStringList actionNames() const override { return QStringList(pressAction()) << QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            button()->clickFromOutside();
        else if (action == setFocusAction())
            button()->focusFromOutside();  // the focused edit is left first, as for a click
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TButton* button() const { return static_cast<TButton*>(widget()); }
};

// The message of a box. The box has it as its description as well, which
// is what a screen reader reads of an alert (Orca 48 reads no label of
// fewer than three words); the label says it labels the box, so that a
// screen reader that reads the box's loose labels (Orca 43) does not read the
// message a second time.
class BoxMessageAccessible : public QAccessibleWidget {
public:
    explicit BoxMessageAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        if (match & QAccessible::Labelled)
            if (QAccessibleInterface* box = QAccessible::queryAccessibleInterface(widget()->parentWidget()))
                related.append({box, QAccessible::Labelled});
        return related;
    }
};

QAccessibleInterface* formsAccessible(const QString&, QObject* object)
{
    if (auto* label = qobject_cast<QLabel*>(object);
        label && label->objectName() == QLatin1String("qt_msgbox_label") && qobject_cast<QMessageBox*>(label->parentWidget()))
        return new BoxMessageAccessible(label);
    if (auto* button = dynamic_cast<TButton*>(object))
        return new ButtonAccessible(button);
    if (auto* form = dynamic_cast<TForm*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    if (auto* edit = dynamic_cast<TEdit*>(object))
        return new EditAccessible(edit);
    return nullptr;
}

// A notification's words stand in its one label: a screen reader brailles a
// notification from its labels (Orca 43 from those alone, leaving out a
// label that repeats the notification's name) and speaks its name and its
// labels. So the notification itself has no name, and the label says it all.
class Announcer::Notification : public QAccessibleInterface {
public:
    explicit Notification(QWidget* window) : window_(window) {}

    bool isValid() const override { return !window_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(window_.data()); }
    QAccessibleInterface* child(int index) const override { return index == 0 ? words : nullptr; }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface* child) const override { return child && child == words ? 0 : -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

    QAccessibleInterface* words = nullptr;  // its label

private:
    QPointer<QWidget> window_;
};

// The label of a notification: its message.
class Announcer::Words : public QAccessibleInterface {
public:
    explicit Words(Notification* notification) : notification_(notification) {}

    bool isValid() const override { return notification_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return notification_->window(); }
    QAccessibleInterface* parent() const override { return notification_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? message : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override { return {}; }

    QString message;

private:
    Notification* notification_;  // outlives it
};

Announcer::Announcer(QWidget* window) : notification_(new Notification(window)), words_(new Words(notification_))
{
    notification_->words = words_;
    id_ = QAccessible::registerAccessibleInterface(notification_);
    wordsId_ = QAccessible::registerAccessibleInterface(words_);
}

Announcer::~Announcer()
{
    if (QAccessible::accessibleInterface(wordsId_) == words_)
        QAccessible::deleteAccessibleInterface(wordsId_);
    if (QAccessible::accessibleInterface(id_) == notification_)
        QAccessible::deleteAccessibleInterface(id_);
}

void Announcer::Announce(const QString& message)
{
    // A client may keep the label's name as it was last told of it.
    words_->message = message;
    QAccessibleEvent named(words_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(notification_, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

namespace {

QObject* unannounced = nullptr;
QAccessible::UpdateHandler passOn = nullptr;  // the handler there was before

void holdBack(QAccessibleEvent* event)
{
    if (event->object() == unannounced)
        return;
    // Qt hands an event to the platform when no handler is installed.
    QAccessible::installUpdateHandler(passOn);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(holdBack);
}

}  // namespace

Unannounced::Unannounced(QObject* object) : previous_(std::exchange(unannounced, object))
{
    if (object && !previous_) {
        installed_ = true;
        passOn = QAccessible::installUpdateHandler(holdBack);
    }
}

Unannounced::~Unannounced()
{
    unannounced = previous_;
    if (installed_)
        QAccessible::installUpdateHandler(passOn);
}
