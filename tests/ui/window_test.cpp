// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// The main window driven as a user drives it: keys, mouse presses, activation
// and the two boxes, on real widgets.

#include "Unit1.h"
#include "form_fields.h"
#include "forms.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QInputMethodEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMimeData>
#include <QToolTip>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QTest>
#include <QTestEventList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

// What closeNextBox noted about a message box. A test that expects no box leaves it untouched, so
// `seen` stays false and `text` stays empty. The watcher's timer writes into it by reference, so
// it has to outlive the box it waits for.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Watches for the next modal box, records it and closes it with `key`.
void closeNextBox(SeenBox& seen, Qt::Key key)
{
    // A modal box runs its own event loop inside the call that opens it, so the test is stuck
    // there and cannot close the box itself. A timer still fires in that loop, which is why this
    // has to be called before the action that raises the box. With qApp as parent, a timer whose
    // box never comes is deleted with the application.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Nothing is stopped here, so the next tick, 5 ms later, looks again until the box is
        // really on the screen.
        if (!box || !box->isVisible())
            return;
        timer->stop();
        // The timer is running its own slot at this moment, so it may only be deleted later, not
        // here.
        timer->deleteLater();
        // Copied before the key is sent, because the box may be gone once the key has closed it.
        seen = {true, box->windowTitle(), box->text(), box->icon()};
        QTest::keyClick(box, key);
    });
    timer->start();
}

// Closes every popup menu that opens, keeping the texts of its actions.
class PopupCloser : public QObject {
public:
    PopupCloser()
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Closed only once the menu's window is exposed, as a user sees
            // it before closing it: the offscreen platform queues the focus
            // change to a shown menu before its exposure, and a menu closed
            // before that change arrives took the window's activation with
            // it when it came (on a busy machine, under Qt 6.8).
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu && menu->windowHandle() && menu->windowHandle()->isExposed()) {
                ++opened;
                for (const QAction* action : menu->actions())
                    texts << action->text();
                menu->close();
            }
        });
        timer_.start();
    }
    int opened = 0;
    QStringList texts;

private:
    QTimer timer_;
};

// Whether an event is part of a click: hovering is not.
bool isClickEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
        return true;
    case QEvent::MouseMove:
        // For a move event button() is always NoButton; the buttons held down during the move are
        // found only in buttons().
        return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

// Given to EventCounter where a test must show that a field did not get the focus even for a
// moment. Looking at the focus widget afterwards would miss a focus that came and was sent back.
bool isFocusIn(QEvent* event) { return event->type() == QEvent::FocusIn; }

// Whether every event posted until now has been delivered, which a marker
// posted now proves once it arrives: Qt delivers posted events in order.
// What an input brings about later (a refusal's tooltip, shown once the
// event is over; a settled focus move) is posted while it is handled, so a
// check that something did not happen waits for this first: checked at
// once, it would pass before the input had any chance to act.
[[nodiscard]] bool postedEventsDelivered()
{
    const auto delivered = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(qApp, [delivered] { *delivered = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *delivered; });
}

// An input that Qt's event lists have no event for, as one more event of a
// row's list: `send` is given the control that the row's events go to.
class Input : public QTestEvent {
public:
    explicit Input(std::function<void(QWidget*)> send) : send_(std::move(send)) {}
    void simulate(QWidget* control) override { send_(control); }
    QTestEvent* clone() const override { return new Input(*this); }

private:
    std::function<void(QWidget*)> send_;
};

QTestEventList inputs(std::initializer_list<QTestEvent*> events)
{
    QTestEventList list;
    for (QTestEvent* event : events)
        list.append(event);
    return list;
}

QTestEventList keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTestEventList list;
    list.addKeyClick(key, modifiers);
    return list;
}

QTestEventList mouseClick()
{
    QTestEventList list;
    list.addMouseClick(Qt::LeftButton);
    return list;
}

// Assistive technology asks for the focus to move to the control (a
// screen reader's "grab focus").
QTestEvent* focusAction()
{
    return new Input([](QWidget* control) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    });
}

// The program moves the focus itself.
QTestEvent* setFocus()
{
    return new Input([](QWidget* control) { control->setFocus(Qt::OtherFocusReason); });
}

// Assistive technology's edits of the control's text, each by its offsets.
QTestEvent* deleteText(int start, int end)
{
    return new Input([=](QWidget* control) {
        QAccessible::queryAccessibleInterface(control)->editableTextInterface()->deleteText(start, end);
    });
}

QTestEvent* insertText(int at, const QString& text)
{
    return new Input([=](QWidget* control) {
        QAccessible::queryAccessibleInterface(control)->editableTextInterface()->insertText(at, text);
    });
}

QTestEvent* replaceText(int start, int end, const QString& text)
{
    return new Input([=](QWidget* control) {
        QAccessible::queryAccessibleInterface(control)->editableTextInterface()->replaceText(start, end, text);
    });
}

QTestEvent* setValue(const QString& text)
{
    return new Input(
        [=](QWidget* control) { QAccessible::queryAccessibleInterface(control)->setText(QAccessible::Value, text); });
}

// Drops `text` at the end of the control, as a drag from another program
// does.
QTestEvent* drop(const QString& text)
{
    return new Input([text](QWidget* control) {
        QMimeData data;
        data.setText(text);
        const QPointF at(control->width() - 4, control->height() / 2);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(control, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(control, &dropped);
    });
}

// Opens the control's context menu from the keyboard and chooses Paste.
QTestEvent* menuPaste()
{
    return new Input([](QWidget* control) {
        const auto chosen = std::make_shared<bool>(false);
        QTimer::singleShot(0, [chosen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* action : menu ? menu->actions() : QList<QAction*>())
                if (action->text().startsWith("&Paste")) {
                    action->trigger();
                    *chosen = true;
                }
            if (menu)
                menu->close();
        });
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5), control->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(control, &request);
        QVERIFY2(*chosen, "no menu with Paste opened");
    });
}

// A mouse event at `at` in the control, through its window as the platform
// delivers it: Qt adds the context menu and the double click on its way to
// the widget, which an event sent to the widget itself never brings.
QTestEvent* throughWindow(QTest::MouseAction action, Qt::MouseButton button, QPoint at)
{
    return new Input([=](QWidget* control) {
        QTest::mouseEvent(action, control->window()->windowHandle(), button, {}, control->mapTo(control->window(), at));
    });
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    // Keyed by object name. Reading a missing key with [] adds it with 0, so a check of the whole
    // map, or of empty(), has to come before any single lookup in the same test.
    std::map<QString, int> exits;  // exit handlers run, by field

    std::array<TEdit*, 4> edits() const { return fieldsOf(*form); }
    QStringList texts() const { return textsOf(*form); }
    void setTexts(const QStringList& values)
    {
        for (int i = 0; i < 4; ++i)
            edits()[std::size_t(i)]->setText(values[i]);
    }
    // The control of the form named `name`, for a row that names the
    // control its events go to.
    QWidget* control(const QString& name) const { return form->findChild<QWidget*>(name); }
    // Moves the focus to `edit` by clicking it, as a user would.
    void clickInto(TEdit& edit)
    {
        QTest::mouseClick(&edit, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), &edit);
        exits.clear();
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        // The old handler is moved into the lambda before the assignment replaces it, so the
        // form's own conversion still runs. The count goes up first, which means an exit that ends
        // in a refusal is counted like any other.
        for (TEdit* edit : edits())
            edit->OnExit = [this, edit, handler = edit->OnExit](TObject* sender) {
                ++exits[edit->objectName()];
                handler(sender);
            };
        form->show();
        // Only an active window gives its fields the focus, and nearly every test here depends on
        // that. When a check in init() fails, Qt Test does not run the test function.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup()
    {
        // The form goes first, so that an exit counted while it is being destroyed is cleared as
        // well.
        form.reset();
        exits.clear();
    }

    void startsWithZerosAndTheFocusInTheSignedField()
    {
        // Plain zeros without padding: nothing has been converted yet. After a conversion the same
        // number reads "0000000000000000" and "0000" in the last two fields, which lets other
        // tests tell an untouched field from a rewritten one.
        QCOMPARE(texts(), QStringList({"0", "0", "0", "0"}));
        QCOMPARE(QApplication::focusWidget(), &form->edDekadni);
        // The whole text is selected, so the first key typed replaces the zero and does not follow
        // it.
        QCOMPARE(form->edDekadni.selectedText(), "0");
    }

    void layoutAsDesigned()
    {
        QCOMPARE(form->objectName(), "Form1");
        QCOMPARE(form->windowTitle(), "DAZUDOV IRIVEDAZOZ");
        QCOMPARE(form->frameGeometry(), QRect(192, 107, 227, 370));  // no frame offscreen
        // Name and place of each control in one table. The bounds are relative to the form, as
        // geometry() gives them, while the form's own rectangle above is in screen coordinates.
        const struct {
            QWidget* control;
            const char* name;
            QRect bounds;
        } controls[] = {
            {&form->edDekadni, "edDekadni", {24, 48, 169, 28}},     {&form->edNeoDekadni, "edNeoDekadni", {24, 120, 169, 28}},
            {&form->edBinarni, "edBinarni", {24, 192, 169, 28}},    {&form->edHex, "edHex", {24, 256, 169, 28}},
            {&form->Button1, "Button1", {72, 304, 75, 25}},
        };
        for (const auto& c : controls) {
            QCOMPARE(c.control->objectName(), c.name);
            QCOMPARE(c.control->geometry(), c.bounds);
        }
        const QStringList captions = {"Oznacen dekadni", "Neoznacen dekadni", "Binarni", "Heksadekadni"};
        const TLabel* labels[] = {&form->Label1, &form->Label2, &form->Label3, &form->Label4};
        for (int i = 0; i < 4; ++i) {
            // The object names count from 1 and the captions from 0, hence the i + 1: Label1
            // carries captions[0].
            QCOMPARE(labels[i]->objectName(), QStringLiteral("Label%1").arg(i + 1));
            QCOMPARE(labels[i]->text(), captions[i]);
        }
        QCOMPARE(form->Button1.text(), "Konvert");
        // Qt lets a default or auto-default button answer an Enter pressed elsewhere in a dialog.
        // Here Enter in a field must change nothing, so both properties have to be off.
        QVERIFY(!form->Button1.isDefault() && !form->Button1.autoDefault());
    }

    void tabCyclesThroughAllControlsRunningEachExitOnce()
    {
        // One 16-bit pattern in four notations: -1, 65535, sixteen ones and FFFF. Each exit
        // therefore converts without a refusal and writes back the texts that are already there,
        // so the walk is not interrupted.
        setTexts({"-1", "65535", "1111111111111111", "FFFF"});
        // The signed field has the focus at the start, so it stands last: the fifth Tab must come
        // round to it again.
        const QWidget* order[] = {&form->edNeoDekadni, &form->edBinarni, &form->edHex, &form->Button1, &form->edDekadni};
        for (const QWidget* expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        // The whole map is compared, so a handler run twice or for the wrong field fails too. The
        // button has no entry because init() wraps only the four fields.
        QCOMPARE(exits, (std::map<QString, int>{{"edDekadni", 1}, {"edNeoDekadni", 1}, {"edBinarni", 1}, {"edHex", 1}}));
        QCOMPARE(form->edDekadni.selectedText(), "-1");

        // Backwards from the first field the order wraps round to the button. Going that way is an
        // exit as well, the second one for this field.
        QTest::keyClick(&form->edDekadni, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), &form->Button1);
        QCOMPARE(exits["edDekadni"], 2);
    }

    void pressingKonvertLeavesTheHexField()
    {
        clickInto(form->edHex);
        // A mouse click need not select the text, so the field is emptied before typing.
        form->edHex.clear();
        QTest::keyClicks(&form->edHex, "7fff");
        // The button has no conversion to start by itself as far as this test goes: its press
        // takes the focus from the hex field, and that field's exit does the work.
        QTest::mouseClick(&form->Button1, Qt::LeftButton);
        // 7fff is 32767, which fits the signed range, so both decimal fields agree; in binary it
        // is fifteen ones padded to sixteen digits. The field that was left keeps its lower-case
        // text as typed.
        QCOMPARE(texts(), QStringList({"32767", "32767", "0111111111111111", "7fff"}));
        QCOMPARE(QApplication::focusWidget(), &form->Button1);
        QCOMPARE(exits["edHex"], 1);

        // On the button itself, Enter, Space and a click change nothing.
        form->edHex.setText("1");
        // The focus is on the button already, so none of these three leaves a field. The "1" set
        // above would turn up in the other fields if one of them did convert.
        QTest::keyClick(&form->Button1, Qt::Key_Return);
        QTest::keyClick(&form->Button1, Qt::Key_Space);
        QTest::mouseClick(&form->Button1, Qt::LeftButton);
        QCOMPARE(texts(), QStringList({"32767", "32767", "0111111111111111", "1"}));
    }

    void deactivationRunsNoHandler()
    {
        // A value that does not fit, so an exit run by mistake would show itself with a modal box
        // as well as in `exits`.
        form->edDekadni.setText("99999");
        QWidget other;
        // Well clear of the form, which ends at about x 419 and y 477, so the two windows do not
        // overlap.
        other.setGeometry(500, 500, 100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!QApplication::activeModalWidget());
        form->activateWindow();
        // Active again: the focus has left the form and come back, so an
        // exit that either brought would have run by now.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Activating the form again gives the focus back to the field that had it.
        QCOMPARE(QApplication::focusWidget(), &form->edDekadni);
        QVERIFY(exits.empty());
    }

    void refusedExitCancelsAMousePress()
    {
        clickInto(form->edNeoDekadni);
        // Above 65535, so the exit refuses the move. No closer is armed: unlike the signed field's
        // overflow, this refusal is expected to come without a box.
        form->edNeoDekadni.setText("70000");
        form->edBinarni.setText("101");
        form->edBinarni.setCursorPosition(0);
        const EventCounter entered(&form->edBinarni, isFocusIn);
        // x 150 lies far to the right of "101", so a press that got through would put the cursor
        // behind the text, at 3. The cursor was set to 0 before to make that visible.
        QTest::mouseClick(&form->edBinarni, Qt::LeftButton, {}, QPoint(150, 14));
        QCOMPARE(QApplication::focusWidget(), &form->edNeoDekadni);
        // After a refusal the whole offending text is selected, ready to be typed over.
        QCOMPARE(form->edNeoDekadni.selectedText(), "70000");
        QCOMPARE(entered.count, 0);
        QCOMPARE(form->edBinarni.cursorPosition(), 0);  // the press never reached it
        // The binary field keeps the "101" that was set and is not converted. "0000" comes from
        // the exit in clickInto, before the bad value was there.
        QCOMPARE(texts(), QStringList({"0", "70000", "101", "0000"}));
    }

    // A refusal without a box shows its reason under the field, as a screen
    // reader hears it, whatever left it.
    void aRefusalWithoutABoxShowsWhy_data()
    {
        QTest::addColumn<QString>("to");  // the control the events go to
        QTest::addColumn<QTestEventList>("events");
        QTest::newRow("Tab") << "edNeoDekadni" << keyClick(Qt::Key_Tab);
        QTest::newRow("click") << "edBinarni" << mouseClick();
    }
    void aRefusalWithoutABoxShowsWhy()
    {
        QFETCH(QString, to);
        QFETCH(QTestEventList, events);
        QToolTip::hideText();
        clickInto(form->edNeoDekadni);
        form->edNeoDekadni.setText("70000");
        events.simulate(control(to));
        QCOMPARE(QApplication::focusWidget(), &form->edNeoDekadni);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString::fromUtf8("70000 does not fit: Neoznacen dekadni takes 0 \u2026 65535"));
        QToolTip::hideText();
    }

    // What a mouse shows by hovering a field, Ctrl+F1 shows from the
    // keyboard.
    void ctrlF1ShowsTheFieldsHint()
    {
        QToolTip::hideText();
        clickInto(form->edHex);
        QTest::keyClick(&form->edHex, Qt::Key_F1, Qt::ControlModifier);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), form->edHex.toolTip());
        QVERIFY2(QToolTip::text().contains("hexadecimal"), qPrintable(QToolTip::text()));
        QToolTip::hideText();
    }

    // With a move refused, no part of the click reaches the other field: not
    // its release (a middle click pastes there), its context menu, a move
    // with the button held, nor the second press of a double click.
    void nothingOfARefusedClickReachesTheOtherField_data()
    {
        QTest::addColumn<QTestEventList>("events");  // on the hex field
        // Pressed, dragged with the button held and released, as a hurried
        // click is.
        const auto click = [](Qt::MouseButton button) {
            return inputs({throughWindow(QTest::MousePress, button, {20, 10}),
                           throughWindow(QTest::MouseMove, button, {60, 10}),
                           throughWindow(QTest::MouseRelease, button, {60, 10})});
        };
        const auto doubleClick = [&click](Qt::MouseButton button) {
            QTestEventList events = click(button);
            events.append(throughWindow(QTest::MouseDClick, button, {60, 10}));
            return events;
        };
        QTest::newRow("left") << click(Qt::LeftButton);
        QTest::newRow("middle") << click(Qt::MiddleButton);
        QTest::newRow("right") << click(Qt::RightButton);
        QTest::newRow("double") << doubleClick(Qt::LeftButton);
        QTest::newRow("right double") << doubleClick(Qt::RightButton);
    }
    void nothingOfARefusedClickReachesTheOtherField()
    {
        QFETCH(QTestEventList, events);
        clickInto(form->edBinarni);
        form->edBinarni.setText(QString(17, u'1'));
        const EventCounter reached(&form->edHex, isClickEvent);
        const PopupCloser menus;
        events.simulate(&form->edHex);
        // Nothing must reach the hex field, nor any menu open, from what the
        // click brought about later either.
        QVERIFY(postedEventsDelivered());
        QCOMPARE(reached.count, 0);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(menus.opened, 0);
        QVERIFY(exits["edBinarni"] >= 1);  // each click is an attempt of its own
        QCOMPARE(QApplication::focusWidget(), &form->edBinarni);
        QCOMPARE(form->edBinarni.selectedText(), QString(17, u'1'));
        QCOMPARE(texts(), QStringList({"0", "0", QString(17, u'1'), "0000"}));
    }

    // A right click on another field moves there first, and its menu shows
    // only keys that work here.
    void rightClickEntersTheFieldThenOpensItsMenu()
    {
        clickInto(form->edBinarni);
        // 101 is 5, which leaving the field must write into the others as "5", "5" and "0005"
        // before the menu opens.
        form->edBinarni.setText("101");
        const PopupCloser menus;
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, form->edHex.mapTo(form.get(), QPoint(20, 10)));
        // The menu need not be open when mouseClick returns, so the check is repeated until the
        // closer has counted it.
        QTRY_COMPARE(menus.opened, 1);
        QCOMPARE(exits["edBinarni"], 1);
        // Asked of the form and not of the application: the form remembers which of its children
        // has the focus even while a popup is in the way.
        QCOMPARE(form->focusWidget(), &form->edHex);
        QCOMPARE(texts(), QStringList({"5", "5", "101", "0005"}));

        // A menu text holds its shortcut after a tab. section with index 1 takes what follows the
        // tab, and entries without one, separators among them, are passed over.
        QStringList shortcuts;
        for (const QString& text : menus.texts)
            if (text.contains(u'\t'))
                shortcuts << text.section(u'\t', 1);
        // Ctrl+X, Ctrl+C and Ctrl+V are not offered, because in these fields such chords only type
        // control codes that the filter refuses.
        QCOMPARE(shortcuts, QStringList({"Shift+Del", "Ctrl+Ins", "Shift+Ins"}));
    }

    // The context menu is the keyboard's too: Shift+F10 opens it, as the
    // Menu key does; F10 alone and Ctrl+Shift+F10 do not.
    void theKeyboardOpensTheContextMenu_data()
    {
        QTest::addColumn<QTestEventList>("events");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Shift+F10") << keyClick(Qt::Key_F10, Qt::ShiftModifier) << true;
        QTest::newRow("F10") << keyClick(Qt::Key_F10) << false;
        QTest::newRow("Ctrl+Shift+F10") << keyClick(Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Shift+F10 on the keypad") << keyClick(Qt::Key_F10, Qt::ShiftModifier | Qt::KeypadModifier) << true;
    }
    void theKeyboardOpensTheContextMenu()
    {
        QFETCH(QTestEventList, events);
        QFETCH(bool, opens);
        clickInto(form->edHex);
        const PopupCloser menus;
        events.simulate(&form->edHex);
        if (opens) {
            QTRY_COMPARE(menus.opened, 1);
        } else {
            // No menu at once proves nothing: one opened by a call the key
            // posted would come later, so the key's aftermath is waited for.
            QVERIFY(postedEventsDelivered());
            QVERIFY(!QApplication::activePopupWidget());
            QCOMPARE(menus.opened, 0);
        }
        QTRY_COMPARE(QApplication::focusWidget(), &form->edHex);
    }

    // The focus can reach a field around the form: a screen reader's "grab
    // focus", or a program's setFocus. The exit of the field left runs then,
    // as for a Tab.
    void focusMovedAroundTheFormStillRunsTheExit_data()
    {
        QTest::addColumn<QTestEventList>("events");  // on the hex field
        QTest::addColumn<QString>("signedText");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("screen reader, fits") << inputs({focusAction()}) << "-1" << false
                                             << QStringList({"-1", "65535", "1111111111111111", "FFFF"});
        QTest::newRow("screen reader, overflow") << inputs({focusAction()}) << "40000" << true
                                                 << QStringList({"40000", "0", "0", "0"});
        QTest::newRow("setFocus, overflow") << inputs({setFocus()}) << "40000" << true
                                            << QStringList({"40000", "0", "0", "0"});
    }
    void focusMovedAroundTheFormStillRunsTheExit()
    {
        QFETCH(QTestEventList, events);
        QFETCH(QString, signedText);
        QFETCH(bool, announced);
        QFETCH(QStringList, after);
        form->edDekadni.setText(signedText);
        SeenBox box;
        if (announced)
            closeNextBox(box, Qt::Key_Return);
        events.simulate(&form->edHex);
        QTRY_COMPARE(exits["edDekadni"], 1);
        QCOMPARE(box.seen, announced);
        QCOMPARE(box.text, announced ? "Prekoracenje" : "");
        QCOMPARE(texts(), after);
        TEdit& focused = announced ? form->edDekadni : form->edHex;
        QTRY_COMPARE(QApplication::focusWidget(), &focused);
        QCOMPARE(focused.selectedText(), focused.text());

        // The form knows where the focus is: a Tab from there leaves it once.
        if (announced)
            closeNextBox(box, Qt::Key_Return);
        QTest::keyClick(&focused, Qt::Key_Tab);
        QCOMPARE(exits[focused.objectName()], announced ? 2 : 1);
    }

    // Neither box can be lost: both stand over the main form with no
    // minimise or maximise, "Prekoracenje" centred on the screen, and a box
    // minimised anyway comes back when the main form is activated.
    void boxesStayWithTheMainForm()
    {
        form->edDekadni.setText("40000");
        // A QPointer becomes null when its object is destroyed, which is how the check after the
        // key press can tell that the box is gone and not merely hidden.
        QPointer<QMessageBox> seen;
        QRect frame;
        // Runs inside the box's own event loop, while the Tab below is still waiting for the box
        // to close. The locals taken by reference are therefore still alive when it runs.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QTRY_VERIFY(seen->isVisible());
            // The transient parent is what tells a window manager to keep the box above the main
            // window.
            QCOMPARE(seen->windowHandle()->transientParent(), form->windowHandle());
            QVERIFY(!(seen->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            // Saved now because the box no longer exists when its position is checked. It has to
            // be read before the box is minimised.
            frame = seen->frameGeometry();
            seen->showMinimized();
            form->activateWindow();
            QTRY_VERIFY(!seen->isMinimized());
            QTRY_VERIFY(seen->isActiveWindow());
            QTest::keyClick(seen, Qt::Key_Return);
        });
        QTest::keyClick(&form->edDekadni, Qt::Key_Tab);
        QVERIFY(seen.isNull());  // closed and gone
        const QPoint offCentre = frame.center() - form->screen()->geometry().center();
        // The distance is |dx| + |dy|. Two pixels are allowed because the centre of a rectangle
        // with an even side falls between two pixels and gets rounded.
        QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
        QTRY_COMPARE(QApplication::focusWidget(), &form->edDekadni);
    }

    void overflowInTheSignedFieldIsAnnouncedBeforeTheFocusReturns()
    {
        form->edDekadni.setText("40000");
        const EventCounter entered(&form->edNeoDekadni, isFocusIn);
        SeenBox box;
        closeNextBox(box, Qt::Key_Escape);
        QTest::keyClick(&form->edDekadni, Qt::Key_Tab);
        QVERIFY(box.seen);
        QCOMPARE(box.title, QString::fromStdString(Application()->Title()));
        QCOMPARE(box.text, "Prekoracenje");
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QTRY_COMPARE(QApplication::focusWidget(), &form->edDekadni);
        QCOMPARE(form->edDekadni.selectedText(), "40000");
        QCOMPARE(entered.count, 0);
        QCOMPARE(texts(), QStringList({"40000", "0", "0", "0"}));
    }

    void conversionFailureShowsTheErrorBoxAndTheMoveCompletes()
    {
        form->edDekadni.clear();
        SeenBox box;
        closeNextBox(box, Qt::Key_Return);
        QTest::keyClick(&form->edDekadni, Qt::Key_Tab);
        QVERIFY(box.seen);
        QCOMPARE(box.title, QString::fromStdString(Application()->Title()));
        QCOMPARE(box.text, "'' is not a valid integer value.");
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(texts(), QStringList({"", "0", "0", "0"}));
        QTRY_COMPARE(QApplication::focusWidget(), &form->edNeoDekadni);
        QCOMPARE(form->edNeoDekadni.selectedText(), "0");

        // The field it moved to counts as entered: leaving it runs its exit.
        QTest::keyClick(&form->edNeoDekadni, Qt::Key_Tab);
        QCOMPARE(exits["edNeoDekadni"], 1);
        QCOMPARE(texts(), QStringList({"0", "0", "0000000000000000", "0000"}));
    }

    void errorBoxShortensALongTextInTheMiddle()
    {
        clickInto(form->edNeoDekadni);
        // Set directly, since typing could not bring the x past the filter. The x at the very end
        // shows that the tail of the text survives the shortening, and the sevens show the same
        // for its head.
        form->edNeoDekadni.setText(QString(300, u'7') + "x");
        SeenBox box;
        closeNextBox(box, Qt::Key_Return);
        QTest::keyClick(&form->edNeoDekadni, Qt::Key_Tab);
        QVERIFY(box.seen);
        // The bound is for the whole message, with the quotes and the words after them, not just
        // for the quoted text.
        QVERIFY2(box.text.size() <= 100, qPrintable(box.text));
        QVERIFY2(box.text.startsWith("'777") && box.text.contains(u'\u2026')
                     && box.text.endsWith("7x' is not a valid integer value."),
                 qPrintable(box.text));
    }

    void typedCharactersPassTheFieldsFilter_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // The filter judges one character at a time and not the number as a whole, so "a-5 +x"
        // leaves "-5+", with a sign behind the digit. Only the conversion on exit can object to
        // that.
        QTest::newRow("signed") << 0 << "a-5 +x" << "-5+";
        QTest::newRow("unsigned") << 1 << "-12e3 " << "123";
        QTest::newRow("binary") << 2 << "2101x" << "101";
        // Letters keep the case they were typed in: "g1aFz" loses only g and z.
        QTest::newRow("hex") << 3 << "g1aFz" << "1aF";
    }
    void typedCharactersPassTheFieldsFilter()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TEdit& edit = *edits()[std::size_t(field)];
        clickInto(edit);
        edit.clear();
        QTest::keyClicks(&edit, typed);
        // Enter and Escape must neither put a character in nor take the focus away.
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClick(&edit, Qt::Key_Escape);
        // A full-width digit five: a digit by its Unicode category, but not one of the ASCII
        // digits the fields accept.
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QStringLiteral("\uFF15"), Qt::NoModifier);
        QCOMPARE(edit.text(), expected);
        QCOMPARE(QApplication::focusWidget(), &edit);
    }

    // Every character a key types passes the field's filter, whatever
    // modifiers are held; chords that type nothing edit as before.
    void keyChordsTypeThroughTheFilter_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The text the platform would attach to the key. It is given separately because with Ctrl
        // held it is often a control code and not the symbol on the key.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        // Held as int, like the column it goes into, and turned back into modifiers when the event
        // is sent.
        const int ctrl = Qt::ControlModifier;
        const int keypad = Qt::ControlModifier | Qt::KeypadModifier;
        QTest::newRow("Ctrl+keypad -, unsigned") << 1 << "5" << int(Qt::Key_Minus) << keypad << "-" << "5";
        QTest::newRow("Ctrl+keypad -, signed") << 0 << "5" << int(Qt::Key_Minus) << keypad << "-" << "5-";
        QTest::newRow("Ctrl+keypad +, binary") << 2 << "1" << int(Qt::Key_Plus) << keypad << "+" << "1";
        QTest::newRow("Ctrl+keypad *, hex") << 3 << "a" << int(Qt::Key_Asterisk) << keypad << "*" << "a";
        QTest::newRow("Ctrl+keypad /, signed") << 0 << "1" << int(Qt::Key_Slash) << keypad << "/" << "1";
        QTest::newRow("Ctrl+keypad ., unsigned") << 1 << "1" << int(Qt::Key_Period) << keypad << "." << "1";
        QTest::newRow("Ctrl+keypad 1, binary") << 2 << "1" << int(Qt::Key_1) << keypad << "1" << "11";
        // The key carries character 127, which the filter refuses, so this chord does not erase a
        // word as it would in an ordinary Qt edit.
        QTest::newRow("Ctrl+Backspace types 127") << 1 << "12" << int(Qt::Key_Backspace) << ctrl << "\x7f" << "12";
        // Ctrl+H carries the Backspace character, which does pass, and so erases one character:
        // "ab" becomes "a".
        QTest::newRow("Ctrl+H erases") << 3 << "ab" << int(Qt::Key_H) << ctrl << "\b" << "a";
        QTest::newRow("Ctrl+[ types 27") << 0 << "1" << int(Qt::Key_BracketLeft) << ctrl << "\x1b" << "1";
        QTest::newRow("Ctrl+Enter types 10") << 2 << "1" << int(Qt::Key_Return) << ctrl << "\r" << "1";
        QTest::newRow("Ctrl+Z is no undo") << 1 << "7" << int(Qt::Key_Z) << ctrl << "\x1a" << "7";
        QTest::newRow("AltGr letter, hex") << 3 << "a" << int(Qt::Key_B) << int(Qt::GroupSwitchModifier) << "b" << "ab";
        QTest::newRow("AltGr sign, binary") << 2 << "1" << int(Qt::Key_unknown) << int(Qt::GroupSwitchModifier)
                                            << "\u20ac" << "1";
        QTest::newRow("Ctrl+Alt digit, unsigned") << 1 << "1" << int(Qt::Key_2) << int(Qt::ControlModifier | Qt::AltModifier)
                                                  << "2" << "12";
        // With no text attached there is nothing to filter, and the key edits as usual. "12" stays
        // because the cursor is behind it and there is nothing to its right to delete.
        QTest::newRow("Ctrl+Delete edits") << 1 << "12" << int(Qt::Key_Delete) << ctrl << "" << "12";
    }
    void keyChordsTypeThroughTheFilter()
    {
        QFETCH(int, field);
        QFETCH(QString, before);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, after);
        TEdit& edit = *edits()[std::size_t(field)];
        clickInto(edit);
        edit.setText(before);
        // sendKeyEvent takes the text as given, where keyClick would work one out from the key.
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit.text(), after);
    }

    // Every keypad key, with and without Ctrl, NumLock on and off, into the
    // signed field: with NumLock on a key types the character of its own
    // symbol, whatever text X11 made of it (its control transformation turns
    // Ctrl+2 … Ctrl+8 into codes 0, 27 to 31 and 127); with NumLock off the
    // keys only move the cursor or erase.
    void everyKeypadKeyTypesItsOwnCharacter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        // Indexed by digit: what the keypad's 0 to 9 carry with Ctrl held. Entry 2 is built from a
        // QChar because a string literal would end at the zero code and come out empty.
        const QString ctrlText[] = {"0", "1", QString(QChar(0)), "\x1b", "\x1c", "\x1d", "\x1e", "\x1f", "\x7f", "9"};
        const struct {
            const char* name;
            int key;
            QString text;
            QString after;  // the field held "12" with the cursor between the digits
        } numLockOn[] = {
            {"KP_0", Qt::Key_0, "0", "102"}, {"KP_1", Qt::Key_1, "1", "112"}, {"KP_2", Qt::Key_2, "2", "122"},
            {"KP_3", Qt::Key_3, "3", "132"}, {"KP_4", Qt::Key_4, "4", "142"}, {"KP_5", Qt::Key_5, "5", "152"},
            {"KP_6", Qt::Key_6, "6", "162"}, {"KP_7", Qt::Key_7, "7", "172"}, {"KP_8", Qt::Key_8, "8", "182"},
            {"KP_9", Qt::Key_9, "9", "192"}, {"KP_Add", Qt::Key_Plus, "+", "1+2"}, {"KP_Subtract", Qt::Key_Minus, "-", "1-2"},
            {"KP_Multiply", Qt::Key_Asterisk, "*", "12"}, {"KP_Divide", Qt::Key_Slash, "/", "12"},
            {"KP_Decimal", Qt::Key_Period, ".", "12"}, {"KP_Separator", Qt::Key_Comma, ",", "12"},
            {"KP_Enter", Qt::Key_Enter, "\r", "12"},
        };
        for (const auto& k : numLockOn) {
            // Decides the text of the Ctrl row: a digit takes its entry from ctrlText, Enter
            // carries a line feed in place of a carriage return, and the other keys keep their
            // symbol. Ctrl+KP_2 thus arrives with code 0 and must still turn "12" into "122".
            const bool digit = k.key >= Qt::Key_0 && k.key <= Qt::Key_9;
            QTest::newRow(k.name) << k.key << int(Qt::KeypadModifier) << k.text << k.after;
            QTest::newRow(qPrintable(QStringLiteral("Ctrl+%1").arg(k.name)))
                << k.key << int(Qt::KeypadModifier | Qt::ControlModifier)
                << (digit ? ctrlText[k.key - Qt::Key_0] : k.key == Qt::Key_Enter ? "\n" : k.text) << k.after;
        }
        // Only KP_Delete changes the text: with the cursor between the digits it removes the 2,
        // with Ctrl or without. The rest move the cursor, or do nothing, and leave "12".
        const struct {
            const char* name;
            int key;
            QString after;
        } numLockOff[] = {
            {"KP_Insert", Qt::Key_Insert, "12"}, {"KP_End", Qt::Key_End, "12"},   {"KP_Down", Qt::Key_Down, "12"},
            {"KP_Next", Qt::Key_PageDown, "12"}, {"KP_Left", Qt::Key_Left, "12"}, {"KP_Begin", Qt::Key_Clear, "12"},
            {"KP_Right", Qt::Key_Right, "12"},   {"KP_Home", Qt::Key_Home, "12"}, {"KP_Up", Qt::Key_Up, "12"},
            {"KP_Prior", Qt::Key_PageUp, "12"},  {"KP_Delete", Qt::Key_Delete, "1"},
        };
        for (const auto& k : numLockOff) {
            QTest::newRow(k.name) << k.key << int(Qt::KeypadModifier) << "" << k.after;
            QTest::newRow(qPrintable(QStringLiteral("Ctrl+%1").arg(k.name)))
                << k.key << int(Qt::KeypadModifier | Qt::ControlModifier) << "" << k.after;
        }
    }
    void everyKeypadKeyTypesItsOwnCharacter()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, after);
        clickInto(form->edDekadni);
        form->edDekadni.setText("12");
        // Between the two digits, so that a typed character shows up in the middle and an erasure
        // takes just one side.
        form->edDekadni.setCursorPosition(1);
        QTest::sendKeyEvent(QTest::Click, &form->edDekadni, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form->edDekadni.text(), after);
    }

    // A key that the filter refuses changes nothing, the selection included;
    // a key that passes still replaces the selection.
    void refusedKeysLeaveTheSelectionAsItWas_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        const char* const names[] = {"signed", "unsigned", "binary", "hex"};
        for (int field = 0; field < 4; ++field) {
            // Names the row after field and key, as in "hex, Escape". The return type is spelled
            // out because plain deduction would give a copy, and the values streamed in after the
            // call must land in the row itself.
            const auto row = [&](const char* key) -> QTestData& { return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(names[field], key))); };
            row("x") << field << int(Qt::Key_X) << 0 << "x";
            row("space") << field << int(Qt::Key_Space) << 0 << " ";
            row("Enter") << field << int(Qt::Key_Return) << 0 << "\r";
            row("Escape") << field << int(Qt::Key_Escape) << 0 << "\x1b";
            row("Ctrl+Z") << field << int(Qt::Key_Z) << int(Qt::ControlModifier) << "\x1a";
            row("Ctrl+X") << field << int(Qt::Key_X) << int(Qt::ControlModifier) << "\x18";
        }
    }
    void refusedKeysLeaveTheSelectionAsItWas()
    {
        QFETCH(int, field);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        // Each field gets a value it accepts in full, so that a lost selection or a changed text
        // can only be the key's doing.
        const QString values[] = {"-1", "65535", QString(16, u'1'), "FFFF"};
        const QString& value = values[field];
        TEdit& edit = *edits()[std::size_t(field)];
        clickInto(edit);
        edit.setText(value);
        edit.selectAll();
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit.text(), value);
        QCOMPARE(edit.selectedText(), value);
        // 1 is allowed in all four fields, so one check serves them all: the selected value has to
        // give way to it.
        QTest::keyClick(&edit, Qt::Key_1);
        QCOMPARE(edit.text(), "1");
    }

    // No chord on any layout puts a character into a field that the filter
    // did not see: Serbian Cyrillic, German and Persian letters and signs,
    // with the key as the layout names it or as its Latin fallback.
    void chordsOnEveryLayoutGoThroughTheFilter_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        // The text is kept as UTF-16 and the name as UTF-8, which is why the loop below decodes
        // the two differently. None of these characters is accepted by any field, so the expected
        // text is the same in each row.
        const struct {
            const char* name;
            int key;
            const char16_t* text;
        } keys[] = {
            {"Serbian \u0459", 0x409, u"\u0459"}, {"Serbian \u0459 as Q", Qt::Key_Q, u"\u0459"},
            {"Serbian ,", Qt::Key_Comma, u","},      {"Serbian .", Qt::Key_Period, u"."},
            {"German \u20ac", 0x20ac, u"\u20ac"},  {"German \u00a7", Qt::Key_section, u"\u00a7"},
            {"German \u00d7", Qt::Key_multiply, u"\u00d7"}, {"German \u00f7", Qt::Key_division, u"\u00f7"},
            {"Persian \u0634", 0x634, u"\u0634"},  {"Persian U+202B", Qt::Key_unknown, u"\u202b"},
            {"Persian U+202E", Qt::Key_unknown, u"\u202e"},  {"Persian ZWNJ", Qt::Key_unknown, u"\u200c"},
        };
        const struct {
            const char* name;
            int modifiers;
        } chords[] = {
            {"Ctrl", Qt::ControlModifier},
            {"Ctrl+Super", Qt::ControlModifier | Qt::MetaModifier},
            {"Ctrl+AltGr", Qt::ControlModifier | Qt::GroupSwitchModifier},
            {"Ctrl+Shift+AltGr", Qt::ControlModifier | Qt::ShiftModifier | Qt::GroupSwitchModifier},
            {"Ctrl+Shift", Qt::ControlModifier | Qt::ShiftModifier},
        };
        int row = 0;
        for (const auto& k : keys)
            for (const auto& c : chords)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(c.name, QString::fromUtf8(k.name))))
                    << row++ % 4 << k.key << QString::fromUtf16(k.text) << c.modifiers;
    }
    void chordsOnEveryLayoutGoThroughTheFilter()
    {
        QFETCH(int, field);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        TEdit& edit = *edits()[std::size_t(field)];
        clickInto(edit);
        edit.setText("1");
        edit.end(false);
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit.text(), "1");
        // The same chord again with the text selected: refusing the character is not enough if the
        // selection is erased on the way.
        edit.selectAll();
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit.selectedText(), "1");
    }

    void ctrlChordsAreFilteredButPasteKeysAreNot()
    {
        clickInto(form->edBinarni);
        form->edBinarni.setText("1");
        QApplication::clipboard()->setText("10");
        QTest::keyClick(&form->edBinarni, Qt::Key_V, Qt::ControlModifier);  // types code 22
        QCOMPARE(form->edBinarni.text(), "1");
        // Shift+Insert attaches no text, so it is handled as a paste. The clipboard's "10" goes in
        // behind the "1".
        QTest::keyClick(&form->edBinarni, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(form->edBinarni.text(), "110");
    }

    void editingKeysStillEdit()
    {
        clickInto(form->edNeoDekadni);
        form->edNeoDekadni.setText("123");
        // Home then Delete takes the 1 from the front, End then Backspace takes the 3 from the
        // back, and only the 2 is left.
        QTest::keyClick(&form->edNeoDekadni, Qt::Key_Home);
        QTest::keyClick(&form->edNeoDekadni, Qt::Key_Delete);
        QCOMPARE(form->edNeoDekadni.text(), "23");
        QTest::keyClick(&form->edNeoDekadni, Qt::Key_End);
        QTest::keyClick(&form->edNeoDekadni, Qt::Key_Backspace);
        QCOMPARE(form->edNeoDekadni.text(), "2");
    }

    void inputMethodCommitsAreFiltered()
    {
        clickInto(form->edBinarni);
        form->edBinarni.clear();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("10"));
        QApplication::sendEvent(&form->edBinarni, &commit);
        QCOMPARE(form->edBinarni.text(), "10");
        // A commit is one input: with one character the field refuses, none
        // of it goes in.
        form->edBinarni.selectAll();
        QInputMethodEvent mixed;
        // The first 1 and the 0 alone would pass; the x, the Arabic-Indic digit one and the space
        // do not, and one of them is enough to refuse the whole commit.
        mixed.setCommitString(QStringLiteral("1x\u0661 0"));
        QApplication::sendEvent(&form->edBinarni, &mixed);
        QCOMPARE(form->edBinarni.text(), "10");
        QCOMPARE(form->edBinarni.selectedText(), "10");
        // A commit is text: one holding a control character (Backspace,
        // which the filter lets through for the key) changes nothing.
        QInputMethodEvent control;
        control.setCommitString(QStringLiteral("1\b0"));
        QApplication::sendEvent(&form->edBinarni, &control);
        QCOMPARE(form->edBinarni.text(), "10");

        // A key that types several characters at once (a compose sequence)
        // is not one input: what passes goes in.
        form->edBinarni.end(false);
        // Sent as a key and not as a commit, so the characters are judged one by one: 1 and 0 are
        // appended to "10", and é is dropped.
        QTest::sendKeyEvent(QTest::Click, &form->edBinarni, Qt::Key_unknown, QStringLiteral("1\u00e90"), Qt::NoModifier);
        QCOMPARE(form->edBinarni.text(), "1010");
    }

    // An input method drops the selected text when a composition starts; a
    // commit that the filter refuses whole (ibus's Ctrl+Shift+U e9 Space gives
    // "é") leaves the text and the selection as they were before it.
    void refusedCommitLeavesTheSelectionAsItWas()
    {
        clickInto(form->edNeoDekadni);
        form->edNeoDekadni.setText("123");
        form->edNeoDekadni.selectAll();
        // The preedit grows as a user types the code. These events commit nothing, but the first
        // one already costs an ordinary edit its selection, so the field has to remember that
        // selection from before.
        for (const char* preedit : {"u", "ue", "ue9"}) {
            QInputMethodEvent composing(QString::fromLatin1(preedit), {});
            QApplication::sendEvent(&form->edNeoDekadni, &composing);
        }
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("\u00e9"));
        QApplication::sendEvent(&form->edNeoDekadni, &commit);
        QCOMPARE(form->edNeoDekadni.text(), "123");
        QCOMPARE(form->edNeoDekadni.selectedText(), "123");
        // selectAll leaves the cursor behind the last character, and the restored selection must
        // have it there again.
        QCOMPARE(form->edNeoDekadni.cursorPosition(), 3);

        // So does a commit of which only a part passes (a code still being
        // typed, committed as its characters), and a composition given up
        // (Escape).
        for (const char* commitText : {"u3", ""}) {
            for (const char* preedit : {"u", "u3"}) {
                QInputMethodEvent composing(QString::fromLatin1(preedit), {});
                QApplication::sendEvent(&form->edNeoDekadni, &composing);
            }
            QInputMethodEvent ended;
            ended.setCommitString(QString::fromLatin1(commitText));
            QApplication::sendEvent(&form->edNeoDekadni, &ended);
            QCOMPARE(form->edNeoDekadni.text(), "123");
            QCOMPARE(form->edNeoDekadni.selectedText(), "123");
        }

        // A commit that passes still replaces the selection.
        QInputMethodEvent composing(QStringLiteral("4"), {});
        QApplication::sendEvent(&form->edNeoDekadni, &composing);
        QInputMethodEvent passing;
        // The remembered selection must not come back here: "4" takes the place of the whole
        // "123".
        passing.setCommitString(QStringLiteral("4"));
        QApplication::sendEvent(&form->edNeoDekadni, &passing);
        QCOMPARE(form->edNeoDekadni.text(), "4");
    }

    // What an input method is still composing goes into the field before
    // its exit reads it, whichever route leaves it.
    void composedTextGoesInBeforeTheExit_data()
    {
        QTest::addColumn<QString>("to");  // the control the events go to
        QTest::addColumn<QTestEventList>("events");
        QTest::addColumn<QString>("composed");
        QTest::addColumn<QString>("left");
        for (const auto& [composed, left] : {std::pair("34", "1234"), std::pair("3x4", "12")}) {
            QTest::addRow("Tab, %s", composed) << "edNeoDekadni" << keyClick(Qt::Key_Tab) << composed << left;
            QTest::addRow("click on Konvert, %s", composed) << "Button1" << mouseClick() << composed << left;
            QTest::addRow("screen reader, %s", composed) << "edHex" << inputs({focusAction()}) << composed << left;
        }
    }
    void composedTextGoesInBeforeTheExit()
    {
        QFETCH(QString, to);
        QFETCH(QTestEventList, events);
        QFETCH(QString, composed);
        QFETCH(QString, left);
        clickInto(form->edNeoDekadni);
        form->edNeoDekadni.setText("12");
        QInputMethodEvent composing(composed, {});
        QApplication::sendEvent(&form->edNeoDekadni, &composing);
        QCOMPARE(form->edNeoDekadni.text(), "12");  // not yet committed
        events.simulate(control(to));
        QTRY_COMPARE(exits["edNeoDekadni"], 1);
        const int word = left.toInt();
        QCOMPARE(texts(), QStringList({left, left, QString::number(word, 2).rightJustified(16, u'0'),
                                       QString::number(word, 16).toUpper().rightJustified(4, u'0')}));
    }

    // An input method that shows a composition given up in one field again,
    // as it was, in the field the focus moved to (ibus 1.5.32 does) shows
    // nothing there; a composition of the field's own still shows.
    void aCompositionGivenUpDoesNotFollowTheFocus()
    {
        clickInto(form->edDekadni);
        form->edDekadni.setText("12345");
        QInputMethodEvent composing(QStringLiteral("uff11"), {});
        QApplication::sendEvent(&form->edDekadni, &composing);
        QAccessibleInterface* hex = QAccessible::queryAccessibleInterface(&form->edHex);
        hex->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QTRY_COMPARE(QApplication::focusWidget(), &form->edHex);
        QCOMPARE(texts(), QStringList({"12345", "12345", "0011000000111001", "3039"}));
        QInputMethodEvent again(QStringLiteral("uff11"), {});
        QApplication::sendEvent(&form->edHex, &again);
        QCOMPARE(form->edHex.text(), "3039");
        QCOMPARE(form->edHex.selectedText(), "3039");
        QInputMethodEvent own(QStringLiteral("a"), {});
        QApplication::sendEvent(&form->edHex, &own);
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("a"));
        QApplication::sendEvent(&form->edHex, &committed);
        QCOMPARE(form->edHex.text(), "a");
    }

    void pastesIntoBinaryAndHexKeepTheDigits_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QTestEventList>("events");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("received");
        const QTestEventList shiftInsert = keyClick(Qt::Key_Insert, Qt::ShiftModifier);
        const QTestEventList menu = inputs({menuPaste()});
        QTest::newRow("binary, Shift+Insert") << 2 << shiftInsert << "1111 0000 1010 0101" << "1111000010100101";
        QTest::newRow("binary, menu") << 2 << menu << " 0b1_0 " << "10";
        QTest::newRow("hex, Shift+Insert") << 3 << shiftInsert << "0xFF" << "FF";
        QTest::newRow("hex, menu") << 3 << menu << "7fh" << "7f";
        QTest::newRow("hex, not a notation") << 3 << shiftInsert << "0x1G" << "0x1G";
        QTest::newRow("signed, as pasted") << 0 << shiftInsert << " $7FFF" << " $7FFF";
        QTest::newRow("unsigned, as pasted") << 1 << menu << "1 000" << "1 000";
        // A copied cell or line brings its line break, which a field leaves out.
        QTest::newRow("signed, a line") << 0 << shiftInsert << "12\r\n" << "12";
        QTest::newRow("unsigned, two lines") << 1 << menu << "65535\n1" << "65535";
        QTest::newRow("binary, a line") << 2 << shiftInsert << "1111 0000\r\n1010" << "11110000";
        QTest::newRow("hex, a line") << 3 << menu << "0xFF\r" << "FF";
    }
    void pastesIntoBinaryAndHexKeepTheDigits()
    {
        QFETCH(int, field);
        QFETCH(QTestEventList, events);
        QFETCH(QString, pasted);
        QFETCH(QString, received);
        TEdit& edit = *edits()[std::size_t(field)];
        clickInto(edit);
        edit.selectAll();
        QApplication::clipboard()->setText(pasted);
        events.simulate(&edit);
        QCOMPARE(edit.text(), received);
    }

    // A paste of nothing (no text on the clipboard) changes nothing, the
    // selection included.
    void aPasteOfNothingChangesNothing()
    {
        clickInto(form->edHex);
        form->edHex.setText("123");
        form->edHex.selectAll();
        // A paste replaces the selection, so carrying out an empty one would erase "123".
        QApplication::clipboard()->clear();
        QTest::keyClick(&form->edHex, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(form->edHex.text(), "123");
        QCOMPARE(form->edHex.selectedText(), "123");
    }

    // A read-only field takes nothing the user pastes, drops or types, its
    // text and selection included (Qt's own edit would erase on Ctrl+H).
    void aReadOnlyFieldTakesNoPasteDropOrTyping_data()
    {
        QTest::addColumn<QTestEventList>("events");
        QTest::newRow("Shift+Insert") << keyClick(Qt::Key_Insert, Qt::ShiftModifier);
        QTest::newRow("Ctrl+H") << keyClick(Qt::Key_H, Qt::ControlModifier);
        QTest::newRow("Backspace") << keyClick(Qt::Key_Backspace);
        QTest::newRow("a digit") << keyClick(Qt::Key_5);
        QTest::newRow("a drop") << inputs({drop("AB")});
    }
    void aReadOnlyFieldTakesNoPasteDropOrTyping()
    {
        QFETCH(QTestEventList, events);
        clickInto(form->edHex);
        form->edHex.setText("12");
        form->edHex.setSelection(1, 1);
        form->edHex.setReadOnly(true);
        QApplication::clipboard()->setText("AB");
        events.simulate(&form->edHex);
        const QString text = form->edHex.text();
        const QString selected = form->edHex.selectedText();
        form->edHex.setReadOnly(false);
        QCOMPARE(text, "12");
        QCOMPARE(selected, "2");
    }

    // A paste longer than any number is refused whole, by every route, with
    // the reason shown; one just under the limit goes in, and the time it
    // takes is printed.
    void pastesOverTheLimitAreRefusedWhole_data()
    {
        QTest::addColumn<QString>("text");  // on the clipboard, or dropped
        QTest::addColumn<QTestEventList>("events");
        QTest::addColumn<bool>("pasted");
        const QString over(TEdit::PasteLimit + 1, u'1');
        const QString atTheLimit(TEdit::PasteLimit, u'1');
        const QTestEventList shiftInsert = keyClick(Qt::Key_Insert, Qt::ShiftModifier);
        const QTestEventList menu = inputs({menuPaste()});
        QTest::newRow("Shift+Insert, over") << over << shiftInsert << false;
        QTest::newRow("Shift+Insert, at the limit") << atTheLimit << shiftInsert << true;
        QTest::newRow("menu, over") << over << menu << false;
        QTest::newRow("menu, at the limit") << atTheLimit << menu << true;
        QTest::newRow("drop, over") << over << inputs({drop(over)}) << false;
        QTest::newRow("drop, at the limit") << atTheLimit << inputs({drop(atTheLimit)}) << true;
        // Counted in characters, not in UTF-16 units: an emoji takes two.
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::newRow("emoji at the limit") << emoji.repeated(TEdit::PasteLimit) << shiftInsert << true;
        QTest::newRow("emoji over the limit") << emoji.repeated(TEdit::PasteLimit + 1) << shiftInsert << false;
    }
    void pastesOverTheLimitAreRefusedWhole()
    {
        QFETCH(QString, text);
        QFETCH(QTestEventList, events);
        QFETCH(bool, pasted);
        clickInto(form->edBinarni);
        form->edBinarni.setText("1");
        QApplication::clipboard()->setText(text);
        QElapsedTimer took;
        took.start();
        events.simulate(&form->edBinarni);
        qInfo("%s, %lld UTF-16 units: %.1f ms", QTest::currentDataTag(), static_cast<long long>(text.size()),
              double(took.nsecsElapsed()) / 1e6);
        QCOMPARE(form->edBinarni.text(), pasted ? "1" + text : "1");
        if (pasted) {
            // The reason for a refusal is shown once the event is over: none
            // is shown later either.
            QVERIFY(postedEventsDelivered());
            QVERIFY(!QToolTip::isVisible());
        } else {
            QTRY_VERIFY(QToolTip::isVisible());
            QVERIFY2(QToolTip::text().contains(QString::number(TEdit::PasteLimit)), qPrintable(QToolTip::text()));
        }
        QToolTip::hideText();
    }

    // A drop on another field is a move there: a refused exit keeps it out.
    void dropAfterARefusedMoveChangesNothing()
    {
        clickInto(form->edBinarni);
        form->edBinarni.setText(QString(17, u'1'));
        inputs({drop("AB")}).simulate(&form->edHex);
        QCOMPARE(exits["edBinarni"], 1);
        QCOMPARE(QApplication::focusWidget(), &form->edBinarni);
        QCOMPARE(form->edHex.text(), "0000");
    }

    void screenReadersKnowEachField()
    {
        const struct {
            TEdit* edit;
            const char* name;
            QString description;
        } fields[] = {
            {&form->edDekadni, "Oznacen dekadni", QStringLiteral("\u221232768 \u2026 32767")},
            {&form->edNeoDekadni, "Neoznacen dekadni", QStringLiteral("0 \u2026 65535")},
            {&form->edBinarni, "Binarni", "up to 16 binary digits"},
            {&form->edHex, "Heksadekadni", "up to 4 hexadecimal digits"},
        };
        for (const auto& f : fields) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(f.edit);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), f.name);
            QCOMPARE(accessible->text(QAccessible::Description), f.description);
            // The tooltip and the spoken description are the same text, so a change to one has to
            // be made to the other.
            QCOMPARE(f.edit->toolTip(), f.description);
        }
        // The fields have their accessible names without Qt's buddy mechanism, and no label may be
        // tied to a field by it.
        for (const TLabel* label : {&form->Label1, &form->Label2, &form->Label3, &form->Label4})
            QVERIFY(!label->buddy());
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), "DAZUDOV IRIVEDAZOZ");
    }

    // A screen reader reads an edit's text attribute run by attribute run:
    // each field's text must be one run, or its last character goes unread.
    // (What the screen reader is told, and when, the desktop test with Orca
    // checks: offscreen, Qt tells assistive technology nothing.)
    void eachFieldsTextIsOneAttributeRun()
    {
        for (TEdit* edit : edits()) {
            edit->setText("1010");
            QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(edit)->textInterface();
            QVERIFY(text);
            // The first and the last character of "1010". Asked at either one, the run must be 0
            // to 4, with the end not included. Starting from -1, outputs that are never written
            // fail as well.
            for (const int offset : {0, 3}) {
                int start = -1, end = -1;
                text->attributes(offset, &start, &end);
                QCOMPARE(std::pair(start, end), std::pair(0, 4));
            }
            QCOMPARE(text->text(0, 4), "1010");
            QCOMPARE(text->characterCount(), 4);
        }
    }

    // A screen reader asks for the word, sentence or character at any
    // offset, the end of the text included, and gets an answer.
    void textAtTheEndIsTheLastItem()
    {
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&form->edDekadni)->textInterface();
        // Five characters long, so the offsets below are the end itself, -1, and one far beyond
        // it; all three must give the same answer.
        form->edDekadni.setText("12 34");
        const std::pair<QAccessible::TextBoundaryType, QString> cases[] = {
            {QAccessible::CharBoundary, ""}, {QAccessible::WordBoundary, "34"}, {QAccessible::SentenceBoundary, "12 34"},
            {QAccessible::LineBoundary, "12 34"}};
        for (const auto& [type, expected] : cases)
            for (const int offset : {5, -1, 99}) {
                // Starting values that no real answer has, so a call that sets only the text and
                // not its range is caught when the range is read back.
                int start = -2, end = -2;
                QCOMPARE(text->textAtOffset(offset, type, &start, &end), expected);
                QCOMPARE(text->text(start, end), expected);
            }
        form->edDekadni.clear();
        int start = -2, end = -2;
        // In an empty field offset 0 is also the end, and the answer is an empty text.
        QCOMPARE(text->textAtOffset(0, QAccessible::WordBoundary, &start, &end), "");
    }

    // Text that assistive technology puts into a field arrives as a paste
    // does: cleaned, and in place of what it replaces.
    void assistiveTechnologyWritesAsAPasteDoes()
    {
        clickInto(form->edBinarni);
        form->edBinarni.setText("1010");
        QAccessibleInterface* binary = QAccessible::queryAccessibleInterface(&form->edBinarni);
        // Replaces positions 1 and 2; the end offset is not included. 0b11 is cleaned to 11, so 1
        // + 11 + 0 gives "1110". The insertion after it loses its spaces in the same way.
        binary->editableTextInterface()->replaceText(1, 3, "0b11");
        QCOMPARE(form->edBinarni.text(), "1110");
        binary->editableTextInterface()->insertText(4, " 1 ");
        QCOMPARE(form->edBinarni.text(), "11101");
        binary->setText(QAccessible::Value, "0b0001");
        QCOMPARE(form->edBinarni.text(), "0001");
        binary->editableTextInterface()->deleteText(0, 3);
        QCOMPARE(form->edBinarni.text(), "1");
        // A read-only field takes nothing from outside, an erasure included.
        form->edBinarni.setReadOnly(true);
        binary->editableTextInterface()->deleteText(0, 1);
        binary->editableTextInterface()->insertText(0, "1");
        binary->setText(QAccessible::Value, "0");
        form->edBinarni.setReadOnly(false);
        QCOMPARE(form->edBinarni.text(), "1");
    }

    // Each edit that assistive technology makes does what its name says at
    // the offsets given, and nothing else; a write the field refuses changes
    // nothing, the selection included. (AT-SPI's cutText copies, then calls
    // deleteText.)
    void assistiveTechnologyEditsOnlyWhatTheyName_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QPoint>("selected");  // anchor, cursor
        QTest::addColumn<QTestEventList>("events");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QPoint>("selectedAfter");
        const QString huge(TEdit::PasteLimit + 1, u'1');
        QTest::newRow("delete an empty range") << 1 << "12345" << QPoint(5, 5) << inputs({deleteText(2, 2)})
                                               << "12345" << QPoint(5, 5);
        QTest::newRow("delete an empty range at 0") << 1 << "12345" << QPoint(0, 5) << inputs({deleteText(0, 0)})
                                                    << "12345" << QPoint(0, 5);
        QTest::newRow("delete a range") << 1 << "12345" << QPoint(5, 5) << inputs({deleteText(1, 3)})
                                        << "145" << QPoint(3, 3);
        QTest::newRow("delete to the end") << 1 << "12345" << QPoint(0, 0) << inputs({deleteText(3, -1)})
                                           << "123" << QPoint(0, 0);
        QTest::newRow("delete before a selection") << 1 << "12345" << QPoint(3, 5) << inputs({deleteText(0, 1)})
                                                   << "2345" << QPoint(2, 4);
        QTest::newRow("delete in a selection") << 1 << "12345" << QPoint(4, 0) << inputs({deleteText(1, 2)})
                                               << "1345" << QPoint(3, 0);
        QTest::newRow("delete, offsets reversed") << 1 << "12345" << QPoint(5, 5) << inputs({deleteText(4, 1)})
                                                  << "15" << QPoint(2, 2);
        QTest::newRow("insert after a selection") << 1 << "123" << QPoint(0, 3) << inputs({insertText(3, "4")})
                                                  << "1234" << QPoint(0, 3);
        QTest::newRow("insert before a selection") << 0 << "123" << QPoint(0, 3) << inputs({insertText(0, "-")})
                                                   << "-123" << QPoint(1, 4);
        QTest::newRow("insert into a selection") << 1 << "123" << QPoint(3, 0) << inputs({insertText(1, "9")})
                                                 << "1923" << QPoint(4, 0);
        QTest::newRow("insert at the cursor") << 1 << "123" << QPoint(1, 1) << inputs({insertText(1, "9")})
                                              << "1923" << QPoint(2, 2);
        QTest::newRow("insert after the cursor") << 1 << "123" << QPoint(1, 1) << inputs({insertText(2, "9")})
                                                 << "1293" << QPoint(1, 1);
        QTest::newRow("insert, cleaned") << 2 << "11" << QPoint(0, 2) << inputs({insertText(1, "0b00")})
                                         << "1001" << QPoint(0, 4);
        QTest::newRow("replace") << 3 << "ABCD" << QPoint(4, 4) << inputs({replaceText(1, 3, "0xF")})
                                 << "AFD" << QPoint(2, 2);
        QTest::newRow("set the text") << 1 << "12" << QPoint(0, 2) << inputs({setValue("77")}) << "77" << QPoint(2, 2);
        QTest::newRow("refused set") << 1 << "12" << QPoint(2, 1) << inputs({setValue(huge)}) << "12" << QPoint(2, 1);
        QTest::newRow("refused insert") << 1 << "12" << QPoint(0, 2) << inputs({insertText(1, huge)})
                                        << "12" << QPoint(0, 2);
        QTest::newRow("refused replace") << 1 << "123" << QPoint(3, 3) << inputs({replaceText(0, 1, huge)})
                                         << "123" << QPoint(3, 3);
    }
    void assistiveTechnologyEditsOnlyWhatTheyName()
    {
        QFETCH(int, field);
        QFETCH(QString, before);
        QFETCH(QPoint, selected);
        QFETCH(QTestEventList, events);
        QFETCH(QString, after);
        QFETCH(QPoint, selectedAfter);
        TEdit& edit = *edits()[std::size_t(field)];
        clickInto(edit);
        edit.setText(before);
        edit.setSelection(selected.x(), selected.y() - selected.x());
        events.simulate(&edit);
        QToolTip::hideText();
        QCOMPARE(edit.text(), after);
        const int anchor = edit.hasSelectedText() && edit.cursorPosition() == edit.selectionStart() ? edit.selectionEnd()
                         : edit.hasSelectedText()                                                    ? edit.selectionStart()
                                                                                                     : edit.cursorPosition();
        QCOMPARE(QPoint(anchor, edit.cursorPosition()), selectedAfter);
    }

    // A write from outside into a field without the focus is a click into it
    // and a paste: the focused field is left first (a refusal there refuses
    // the write), and leaving the written field converts it. So is the
    // button's press action a click on it.
    void assistiveTechnologyEntersWhatItWritesOrPresses()
    {
        QAccessibleInterface* hex = QAccessible::queryAccessibleInterface(&form->edHex);
        // The starting "0" is selected, so the typed text replaces it.
        QTest::keyClicks(&form->edDekadni, "-2");
        // A text refused whole is refused before the focused field is left.
        const QStringList before = texts();
        hex->editableTextInterface()->insertText(0, QString(5000, u'1'));
        hex->setText(QAccessible::Value, QString(4097, u'f'));
        QCOMPARE(texts(), before);
        QCOMPARE(QApplication::focusWidget(), &form->edDekadni);
        hex->setText(QAccessible::Value, "7f");
        // The order can be read from the result: the signed field was left first and converted -2
        // for all the others, and only then did 7f replace what the hex field had received.
        QCOMPARE(texts(), QStringList({"-2", "65534", "1111111111111110", "7f"}));
        QCOMPARE(QApplication::focusWidget(), &form->edHex);
        QTest::keyClick(&form->edHex, Qt::Key_Tab);
        // Now the hex field's own exit has run: 7f is 127 in both decimal fields, and its own text
        // stays in lower case.
        QCOMPARE(texts(), QStringList({"127", "127", "0000000001111111", "7f"}));

        clickInto(form->edDekadni);
        // The click alone may leave the text unselected, and the digits would then be added to the
        // old number.
        form->edDekadni.selectAll();
        QTest::keyClicks(&form->edDekadni, "99999");
        SeenBox box;
        closeNextBox(box, Qt::Key_Return);
        hex->editableTextInterface()->insertText(0, "1");
        QVERIFY(box.seen);
        // The exit was refused, so the "1" was never put in: the hex field still shows 7f and the
        // number typed is there to be corrected.
        QCOMPARE(texts(), QStringList({"99999", "127", "0000000001111111", "7f"}));
        QTRY_COMPARE(QApplication::focusWidget(), &form->edDekadni);

        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&form->Button1);
        QCOMPARE(button->text(QAccessible::Name), "Konvert");
        QCOMPARE(button->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());
        // A second record, because `box` is already filled from the first message and could not
        // show that another one came.
        SeenBox again;
        closeNextBox(again, Qt::Key_Return);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(again.text, "Prekoracenje");
        QTRY_COMPARE(QApplication::focusWidget(), &form->edDekadni);
        form->edDekadni.selectAll();
        QTest::keyClicks(&form->edDekadni, "-2");
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // -2 is 65534 in 16 bits, or FFFE; written by a conversion, the hex digits are capitals,
        // unlike the 7f written from outside.
        QCOMPARE(texts(), QStringList({"-2", "65534", "1111111111111110", "FFFE"}));
        QCOMPARE(QApplication::focusWidget(), &form->Button1);
    }

    // The icon must own its pixels: heap blocks of the icon's size are
    // reused and overwritten first, so an icon still reading memory that was
    // freed while it was made no longer matches the drawing.
    void iconIsTheDrawingPixelForPixel()
    {
        // 64 by 64 pixels at four bytes each, the size of the icon's pixel data in a 32-bit
        // format.
        for (int i = 0; i < 16; ++i)
            QByteArray(64 * 64 * 4, char(0x5a)).detach();
        // Both sides are brought into one format before they are compared, since images with
        // different formats are not equal even when they show the same picture.
        const QImage drawing = QImage(QStringLiteral(KONVERT_ICON_PNG)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(drawing.size(), QSize(64, 64));
        // The application and the form each have an icon set, and both have to match the drawing.
        for (const QIcon& icon : {QApplication::windowIcon(), form->windowIcon()}) {
            const QImage shown = icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY(shown == drawing);
        }
    }

    void titleIsTheExecutableName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // The first character keeps its case and the rest become lower case: "KONVERT" gives
        // "Konvert", while "konvert" stays as it is. What follows the first dot of the file name
        // is cut off.
        QTest::newRow("capitals") << "/opt/bin/KONVERT.EXE" << "Konvert";
        QTest::newRow("lower case") << "/usr/bin/konvert" << "konvert";
        // The dot in the folder "a.b" does not count, only those in the file name, and of these
        // the first, so ".tar" goes as well as ".gz".
        QTest::newRow("first dot") << "/a.b/KonVert.tar.gz" << "Konvert";
        QTest::newRow("non-ASCII") << "/x/ŠIFRA" << "Šifra";
    }
    void titleIsTheExecutableName()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        // The path is passed in, so the rule can be checked without starting a program under each
        // of these names.
        QCOMPARE(TApplication::TitleFor(path), title);
    }
};

int main(int argc, char* argv[])
{
    // Has to come before the application object, which picks its platform plugin while it is being
    // constructed. A platform chosen by the caller is kept; an empty value counts as none, and the
    // tests then need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before the test object, because Qt needs an application before any widget can exist.
    // The form itself is made only in init().
    TApplication application(argc, argv);
    WindowTest test;
    // The result is 0 only when no test has failed, so it can serve directly as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
