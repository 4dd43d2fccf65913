// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// Seeded random sessions on the real window: typing, pasting, input-method
// commits, Tab and Shift+Tab, clicks, losing and regaining activation, and
// every box closed as soon as it appears. After each exit the window must be
// in one of the three states a field's exit allows. A failing run prints its
// seed; KONVERT_STRESS_SEED=<seed> replays it.

#include "Unit1.h"
#include "form_fields.h"
#include "forms.h"
#include "fields.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <random>

using konvert::Field;

namespace {

// The message handler adds to this, init() sets it back to zero and randomSessions() compares it
// with zero after each seed.
int escapedExceptions = 0;  // Qt's warnings that an exception crossed an event
QtMessageHandler passOn = nullptr;

// Runs for each Qt message once initTestCase() has installed it. Counting comes before filtering,
// so a counted message is still handed to the previous handler and stays visible in the test
// output.
void watchForEscapes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("exception"), Qt::CaseInsensitive))
        ++escapedExceptions;
    if (!message.contains(QLatin1String("propagateSizeHints")))  // the offscreen platform's, for each box
        passOn(type, context, message);
}

// The three results of readField(): a word was read, nothing was read, or EConvertError was
// thrown.
enum class Outcome { Rewritten, Refused, Failed };

// What leaving `field` with `text` must do.
Outcome expectedOutcome(Field field, const std::string& text)
{
    try {
        // The test is whether a word is there, not its value, so a text that reads as zero still
        // counts as Rewritten.
        return konvert::readField(field, text) ? Outcome::Rewritten : Outcome::Refused;
    } catch (const konvert::EConvertError&) {
        return Outcome::Failed;
    }
}

// Whether the fields other than `left` show one word in canonical texts.
bool showOneWord(TForm1& form, const TEdit* left)
{
    // Must keep the order of fieldsOf(), because one index picks both the edit and the reading
    // applied to its text.
    const Field fields[] = {Field::Dekadni, Field::NeoDekadni, Field::Binarni, Field::Hex};
    std::optional<konvert::Word> word;
    for (std::size_t i = 0; i < 4; ++i) {
        const TEdit* edit = fieldsOf(form)[i];
        if (edit == left)
            continue;
        const std::string text = edit->Text();
        const konvert::Reading read = konvert::readField(fields[i], text);
        // A text is canonical when rendering the word it reads as gives the same text back. The
        // first field sets the word, and each later one must read as that same word.
        if (!read || konvert::renderField(fields[i], *read) != text || (word && word != read))
            return false;
        word = read;
    }
    return true;
}

// The length counts UTF-16 units, not characters, and zero gives an empty string.
QString randomText(std::mt19937& random, int length)
{
    // The character beyond the basic plane takes two units of the pool, and each is drawn on its
    // own, so halves of a surrogate pair turn up alone in the texts. The control characters are
    // appended as QChar because a zero inside the literal would be easy to lose.
    static const QString pool = QStringLiteral("0123456789+-$xXabcdefABCDEFgz ._'\t\n\r\u00e9\u0661\uff15\u20ac") +
                                QString::fromUcs4(U"\U0001F600", 1) + QChar(0) + QChar(27) + QChar(8);
    QString text;
    for (int i = 0; i < length; ++i)
        text += pool.at(std::uniform_int_distribution<qsizetype>(0, pool.size() - 1)(random));
    return text;
}

}  // namespace

// init() gives each test a new form and wraps its exit handlers. The tests then send events, the
// wrappers judge each exit while it happens, and the first broken rule is kept in a string that
// the tests check afterwards.
class StressTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    std::unique_ptr<QWidget> elsewhere;  // another window to lose activation to
    // A message box runs its own event loop while it is open, and this timer keeps firing inside
    // that loop. Without it, the first box would block the session.
    QTimer boxCloser;
    int boxes = 0;
    QRect lastBoxGeometry;
    QString failure;  // the first invariant found broken, with where

    // Written by the exit wrapper and consumed by checkAfterAction(). A null edit means that no
    // field was left since the last check; if one action causes several exits, the last one
    // counts.
    struct LastExit {
        TEdit* edit = nullptr;
        Outcome outcome = Outcome::Rewritten;
    } lastExit;

    std::array<TEdit*, 4> edits() const { return fieldsOf(*form); }
    QStringList texts() const { return textsOf(*form); }
    // Records instead of stopping, since it is called from inside event handling, where a QVERIFY
    // would return from the handler alone. Later failures are dropped because they may just follow
    // from the first.
    void expect(bool condition, const QString& what)
    {
        if (!condition && failure.isEmpty())
            failure = what;
    }

    // Checks each exit from inside: the outcome the field's text calls for.
    void watchExits()
    {
        const Field fields[] = {Field::Dekadni, Field::NeoDekadni, Field::Binarni, Field::Hex};
        for (std::size_t i = 0; i < 4; ++i) {
            TEdit* edit = edits()[i];
            // The capture copies the form's own handler before the assignment replaces it, so the
            // wrapper calls the original and not itself. Calling watchExits() twice on one form
            // would nest the wrappers.
            edit->OnExit = [this, i, edit, field = fields[i], handler = edit->OnExit](TObject* sender) {
                const QStringList before = texts();
                const Outcome outcome = expectedOutcome(field, edit->Text());
                // Stored before the handler runs, so the outcome is known even when the handler
                // throws.
                lastExit = {edit, outcome};
                try {
                    handler(sender);
                } catch (const konvert::EConvertError&) {
                    expect(outcome == Outcome::Failed, "an unexpected conversion failure in " + edit->objectName());
                    expect(texts() == before, "a failure changed a text in " + edit->objectName());
                    // Rethrown so that the failure takes the same way out as it would without the
                    // wrapper.
                    throw;
                }
                expect(outcome != Outcome::Failed, "a missing conversion failure in " + edit->objectName());
                expect(edit->text() == before[int(i)], edit->objectName() + " rewrote itself");
                if (outcome == Outcome::Refused)
                    expect(texts() == before, "a refusal changed a text in " + edit->objectName());
                else
                    expect(showOneWord(*form, edit), "the fields disagree after leaving " + edit->objectName());
            };
        }
    }

    // After an action: a refused exit left its field focused and selected.
    void checkAfterAction()
    {
        // Checked after the whole action, not in the wrapper, because focus may still be moving
        // while the exit handler runs. Failed exits are left out: they make no promise about
        // focus.
        if (lastExit.edit && lastExit.outcome == Outcome::Refused) {
            expect(form->focusWidget() == lastExit.edit, "the focus left refused " + lastExit.edit->objectName());
            expect(lastExit.edit->selectedText() == lastExit.edit->text(),
                   "the text of refused " + lastExit.edit->objectName() + " is not selected");
        }
        lastExit = {};
    }

    // One draw from 0 to 99 picks the action: 45 in 100 type a character, 7 press an editing key,
    // 6 paste, 3 commit from an input method, 19 tab, 17 click and 3 switch windows. When no edit
    // has the focus, draws 52 to 60 fall through to the Tab branch, so a draw of 55 on the button
    // tabs away from it.
    void act(std::mt19937& random)
    {
        auto* focused = dynamic_cast<TEdit*>(form->focusWidget());
        QWidget* target = form->focusWidget() ? form->focusWidget() : &form->edDekadni;
        const int action = std::uniform_int_distribution(0, 99)(random);
        if (action < 45) {  // type one character, the fields' digits most often
            // The literal holds 24 characters, so index 23 is the last one and the terminating
            // zero is not drawn.
            const QString text = std::bernoulli_distribution(0.7)(random)
                                     ? QString(QChar(u"0123456789abcdefABCDEF+-"[std::uniform_int_distribution(0, 23)(random)]))
                                     : randomText(random, 1);
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text, Qt::NoModifier);
        } else if (action < 52) {
            static const Qt::Key keys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End, Qt::Key_Left,
                                           Qt::Key_Return,    Qt::Key_Escape, Qt::Key_A,    Qt::Key_V,   Qt::Key_Z};
            const Qt::Key key = keys[std::uniform_int_distribution(0, 9)(random)];
            // Turns the letters into Ctrl+A, Ctrl+V and Ctrl+Z. The special keys have codes far
            // above Key_Z, so they are sent without a modifier.
            const bool ctrl = key >= Qt::Key_A && key <= Qt::Key_Z;
            QTest::keyClick(target, key, ctrl ? Qt::ControlModifier : Qt::NoModifier);
        } else if (action < 58 && focused) {  // paste
            QApplication::clipboard()->setText(randomText(random, std::uniform_int_distribution(0, 24)(random)));
            QTest::keyClick(focused, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (action < 61 && focused) {  // an input method commits
            QInputMethodEvent commit;
            commit.setCommitString(randomText(random, std::uniform_int_distribution(1, 4)(random)));
            QApplication::sendEvent(focused, &commit);
        } else if (action < 80) {
            QTest::keyClick(target, std::bernoulli_distribution(0.75)(random) ? Qt::Key_Tab : Qt::Key_Backtab);
        } else if (action < 97) {
            QWidget* controls[] = {&form->edDekadni, &form->edNeoDekadni, &form->edBinarni, &form->edHex, &form->Button1};
            QWidget* control = controls[std::uniform_int_distribution(0, 4)(random)];
            // Stays one pixel inside each edge. The control must be at least 3 pixels wide and
            // high, or the range would be empty.
            const QPoint at(std::uniform_int_distribution(1, control->width() - 2)(random),
                            std::uniform_int_distribution(1, control->height() - 2)(random));
            QTest::mouseClick(control, Qt::LeftButton, {}, at);
        } else {  // lose activation and get it back
            elsewhere->activateWindow();
            // A failed QVERIFY returns from act() alone, skipping the check below; the loop in
            // randomSessions() ends the session by asking currentTestFailed().
            QVERIFY(QTest::qWaitForWindowActive(elsewhere.get()));
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
        }
        checkAfterAction();
    }

private slots:
    void initTestCase()
    {
        passOn = qInstallMessageHandler(watchForEscapes);
        boxCloser.setInterval(1);
        connect(&boxCloser, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                ++boxes;
                // Read while the box is still open; megabyteTexts() uses it after the box has
                // gone.
                lastBoxGeometry = box->frameGeometry();
                box->done(QMessageBox::Ok);
            }
        });
        boxCloser.start();
        elsewhere = std::make_unique<QWidget>();
        elsewhere->setGeometry(600, 600, 50, 50);
        elsewhere->show();
    }

    // Runs before each test and each data row. The exits are wrapped before the window is shown,
    // so none goes unwatched, and the failure and exception counts are cleared last to drop what
    // the setup caused. The box count runs on across tests.
    void init()
    {
        form = std::make_unique<TForm1>();
        watchExits();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        failure.clear();
        escapedExceptions = 0;
    }
    void cleanup() { form.reset(); }

    void randomSessions()
    {
        std::vector<std::uint32_t> seeds;
        if (qEnvironmentVariableIsSet("KONVERT_STRESS_SEED"))
            seeds.push_back(qEnvironmentVariable("KONVERT_STRESS_SEED").toUInt());
        else
            for (std::random_device device; seeds.size() < 3;)
                seeds.push_back(device());
        // An unset, non-numeric or negative value falls back to 3000 events per seed.
        const int events = qEnvironmentVariableIntValue("KONVERT_STRESS_EVENTS") > 0
                               ? qEnvironmentVariableIntValue("KONVERT_STRESS_EVENTS")
                               : 3000;
        for (const std::uint32_t seed : seeds) {
            qInfo("stress seed %u, %d events (replay: KONVERT_STRESS_SEED=%u)", seed, events, seed);
            std::mt19937 random(seed);
            // Stops at the first broken rule, so the message below belongs to the last action
            // done.
            for (int i = 0; i < events && failure.isEmpty() && !QTest::currentTestFailed(); ++i)
                act(random);
            QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(failure)));
            QVERIFY2(!QTest::currentTestFailed(), qPrintable(QStringLiteral("seed %1").arg(seed)));
            QCOMPARE(escapedExceptions, 0);
        }
        qInfo("%d boxes were shown and closed", boxes);
    }

    // A pasted megabyte is refused whole. Typed, a text that long gets in:
    // leaving the field is then refused or reported like any other text, the
    // time it takes is printed, and a box for it fits on the screen.
    void megabyteTexts_data()
    {
        // The number is an index into edits(), and each text has 1 << 20, or 1048576, characters.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        const QString digits(1 << 20, u'1');
        QTest::newRow("signed, digits") << 0 << digits;
        QTest::newRow("unsigned, letters") << 1 << QString(1 << 20, u'\u0161');
        QTest::newRow("binary, digits") << 2 << digits;
        QTest::newRow("hex, controls") << 3 << QString(1 << 20, QChar(7));
    }
    void megabyteTexts()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        TEdit* edit = edits()[std::size_t(field)];
        // Gives the field the focus, without which the Tab below would leave some other field.
        QTest::mouseClick(edit, Qt::LeftButton);
        QApplication::clipboard()->setText(text);
        edit->setText(QStringLiteral("0"));
        // With everything selected, an accepted paste would replace the 0, so finding it unchanged
        // shows that nothing was inserted.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(edit->text(), QStringLiteral("0"));
        edit->setText(text);  // as typed: typing has no limit
        QCoreApplication::processEvents();  // the paste's own repaint is not the exit's
        const int boxesBefore = boxes;
        QElapsedTimer clock;
        clock.start();
        // The exit handler runs inside this call, including any box it opens until the timer
        // closes it, so the measured time covers both.
        QTest::keyClick(edit, Qt::Key_Tab);
        QCoreApplication::processEvents();
        qInfo("leaving %s holding %lld characters took %lld ms", qPrintable(edit->objectName()),
              static_cast<long long>(text.size()), static_cast<long long>(clock.elapsed()));
        QVERIFY(failure.isEmpty());
        // Comparing lengths is enough here, as the wrapper has already compared the whole text.
        QCOMPARE(edit->text().size(), text.size());
        if (boxes > boxesBefore)
            QVERIFY2(QGuiApplication::primaryScreen()->geometry().contains(lastBoxGeometry),
                     qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                                    .arg(lastBoxGeometry.x())
                                    .arg(lastBoxGeometry.y())
                                    .arg(lastBoxGeometry.width())
                                    .arg(lastBoxGeometry.height())));
    }
};

int main(int argc, char* argv[])
{
    // Must come before the application is constructed, which is when Qt chooses its platform. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the test object and so destroyed after it: the widgets the test owns need a
    // living application.
    TApplication application(argc, argv);
    StressTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "stress_test.moc"
