// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "atspi.h"

#include "forms.h"

#include <QAccessible>
#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QLatin1String objectsPath("/org/a11y/atspi/accessible");
const QLatin1String textInterface("org.a11y.atspi.Text");
const QLatin1String editableTextInterface("org.a11y.atspi.EditableText");
const QLatin1String actionInterface("org.a11y.atspi.Action");

// The AT-SPI calls that take character offsets: where the first one stands
// among the arguments, and whether it is followed by an end offset. For a
// range, offsets in either order name the same characters; a selection
// keeps its direction.
struct Offsets {
    QLatin1String member;
    int first;
    enum { Single, Range, Selection } kind;
};
constexpr Offsets offsetCalls[] = {
    {QLatin1String("GetTextAtOffset"), 0, Offsets::Single},
    {QLatin1String("GetTextBeforeOffset"), 0, Offsets::Single},
    {QLatin1String("GetTextAfterOffset"), 0, Offsets::Single},
    {QLatin1String("GetStringAtOffset"), 0, Offsets::Single},
    {QLatin1String("GetCharacterAtOffset"), 0, Offsets::Single},
    {QLatin1String("GetAttributeValue"), 0, Offsets::Single},
    {QLatin1String("GetAttributes"), 0, Offsets::Single},
    {QLatin1String("GetAttributeRun"), 0, Offsets::Single},
    {QLatin1String("GetCharacterExtents"), 0, Offsets::Single},
    {QLatin1String("SetCaretOffset"), 0, Offsets::Single},
    {QLatin1String("PasteText"), 0, Offsets::Single},
    {QLatin1String("GetText"), 0, Offsets::Range},
    {QLatin1String("GetRangeExtents"), 0, Offsets::Range},
    {QLatin1String("ScrollSubstringTo"), 0, Offsets::Range},
    {QLatin1String("ScrollSubstringToPoint"), 0, Offsets::Range},
    {QLatin1String("CopyText"), 0, Offsets::Range},
    {QLatin1String("CutText"), 0, Offsets::Range},
    {QLatin1String("DeleteText"), 0, Offsets::Range},
    {QLatin1String("AddSelection"), 0, Offsets::Selection},
    {QLatin1String("SetSelection"), 1, Offsets::Selection},
};

// The EditableText calls that change an edit's text.
bool writes(const QString& member)
{
    for (const char* name : {"SetTextContents", "InsertText", "CutText", "DeleteText", "PasteText"})
        if (member == QLatin1String(name))
            return true;
    return false;
}

// The part of `sent` that an InsertText call asks for: its first `length`
// bytes in UTF-8, as the call is documented, cut back to a whole character;
// the whole text for a length below 0, at least its size, or equal to its
// count of characters (a client that counts characters). Never more than
// was sent.
QString insertedPart(const QString& sent, int length)
{
    const QByteArray utf8 = sent.toUtf8();
    if (length < 0 || length >= utf8.size() || length == sent.toUcs4().size())
        return sent;
    int end = length;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xc0) == 0x80)
        --end;  // inside a character: cut before it
    return QString::fromUtf8(utf8.left(end));
}

QAccessibleInterface* accessibleAt(const QString& path)
{
    if (!path.startsWith(objectsPath + u'/'))
        return nullptr;
    bool number = false;
    const uint id = QStringView(path).mid(objectsPath.size() + 1).toUInt(&number);
    return number ? QAccessible::accessibleInterface(id) : nullptr;
}

}  // namespace

// Stands where Qt's bridge stood on the bus and passes every call on to it,
// after making it safe and exact: offsets inside the text (the bridge walks
// a range character by character, so an offset of two thousand million
// would keep it busy for ever), an inserted text no longer than was sent
// (the bridge makes it as long as the length the call gives, with whatever
// lies in memory after it), writes and clicks that run the rules of the form
// first, and an answer before any box opens.
class AtSpiGate : public QDBusVirtualObject {
public:
    explicit AtSpiGate(QDBusVirtualObject* bridge) : QDBusVirtualObject(bridge), bridge_(bridge) {}

    QString introspect(const QString& path) const override { return bridge_ ? bridge_->introspect(path) : QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    static inline QPointer<AtSpiGate> current;
    // The call waiting for its answer while a write or a click is entered.
    std::optional<std::pair<QDBusMessage, QDBusConnection>> waiting;

private:
    // Runs `enter` (the rules of the form) with the call waiting; false
    // when it refused, and then the call has had its answer.
    template <typename Enter>
    bool enterWaiting(const QDBusMessage& message, const QDBusConnection& connection, Enter enter);
    static void clampOffsets(QDBusMessage& message, QAccessibleTextInterface& text);

    QPointer<QDBusVirtualObject> bridge_;
};

template <typename Enter>
bool AtSpiGate::enterWaiting(const QDBusMessage& message, const QDBusConnection& connection, Enter enter)
{
    waiting.emplace(message, connection);
    const bool entered = enter();
    if (!entered && waiting)
        connection.send(message.createReply(false));
    waiting.reset();
    return entered;
}

void AtSpiGate::clampOffsets(QDBusMessage& message, QAccessibleTextInterface& text)
{
    const auto at = std::find_if(std::begin(offsetCalls), std::end(offsetCalls),
                                 [&](const Offsets& call) { return message.member() == call.member; });
    if (at == std::end(offsetCalls))
        return;
    QList<QVariant> arguments = message.arguments();
    const int count = text.characterCount();
    const int offsets = at->kind == Offsets::Single ? 1 : 2;
    if (arguments.size() < at->first + offsets)
        return;
    int clamped[2] = {};
    for (int i = 0; i < offsets; ++i) {
        const QVariant& argument = arguments.at(at->first + i);
        if (argument.typeId() != QMetaType::Int)
            return;
        const int offset = argument.toInt();
        clamped[i] = i == 1 && offset == -1 ? count : std::clamp(offset, 0, count);  // -1 ends a range at the end
    }
    if (at->kind == Offsets::Range && clamped[0] > clamped[1])
        std::swap(clamped[0], clamped[1]);
    for (int i = 0; i < offsets; ++i)
        arguments[at->first + i] = clamped[i];
    message.setArguments(arguments);
}

bool AtSpiGate::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (!bridge_)
        return false;
    QAccessibleInterface* target = accessibleAt(message.path());
    QObject* object = target ? target->object() : nullptr;
    const QString& interface = message.interface();
    const QString& member = message.member();

    if (auto* button = dynamic_cast<TButton*>(object); button && interface == actionInterface && member == QLatin1String("DoAction")) {
        const QList<QVariant> arguments = message.arguments();
        const QStringList actions = target->actionInterface() ? target->actionInterface()->actionNames() : QStringList();
        const int index = arguments.isEmpty() ? -1 : arguments.first().toInt();
        if (index >= 0 && index < actions.size() && actions.at(index) == QAccessibleActionInterface::pressAction()) {
            if (enterWaiting(message, connection, [&] { return button->clickFromOutside(); }))
                connection.send(message.createReply(true));
            return true;
        }
    }

    QDBusMessage passed = message;
    if (QAccessibleTextInterface* text = target ? target->textInterface() : nullptr;
        text && (interface == textInterface || interface == editableTextInterface))
        clampOffsets(passed, *text);

    if (auto* edit = dynamic_cast<TEdit*>(object); edit && interface == editableTextInterface && writes(member)) {
        // A text the edit refuses whole is refused before the focused edit
        // is left for it.
        const QList<QVariant> arguments = passed.arguments();
        const bool inserting = member == QLatin1String("InsertText");
        if (inserting && arguments.size() != 3)
            return false;
        std::optional<QString> written;
        if (inserting)
            written = insertedPart(arguments.at(1).toString(), arguments.at(2).toInt());
        else if (member == QLatin1String("SetTextContents") && !arguments.isEmpty())
            written = arguments.at(0).toString();
        else if (member == QLatin1String("PasteText"))
            written = QGuiApplication::clipboard()->text();
        if (!enterWaiting(message, connection,
                          [&] { return written ? edit->enterFromOutside(*written) : edit->enterFromOutside(); }))
            return true;
        if (inserting) {
            connection.send(message.createReply(edit->insertText(arguments.at(0).toInt(), *written)));
            return true;
        }
    }
    return bridge_->handleMessage(passed, connection);
}

void answerWaitingCall()
{
    if (AtSpiGate* gate = AtSpiGate::current; gate && gate->waiting) {
        const auto [message, connection] = *std::exchange(gate->waiting, std::nullopt);
        connection.send(message.createReply(false));
    }
}

namespace {

// Puts the gate in front of the bridge, if the bridge is on the bus and the
// gate not yet there.
void placeGate()
{
    QDBusConnection bus(QStringLiteral("a11y"));  // the bridge's connection
    if (!bus.isConnected())
        return;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(objectsPath));
    if (!bridge || dynamic_cast<AtSpiGate*>(bridge))
        return;
    auto* gate = new AtSpiGate(bridge);  // the bridge's child: it goes with it
    bus.unregisterObject(objectsPath, QDBusConnection::UnregisterTree);
    if (bus.registerVirtualObject(objectsPath, gate, QDBusConnection::SubPath)) {
        AtSpiGate::current = gate;
    } else {
        delete gate;
        bus.registerVirtualObject(objectsPath, bridge, QDBusConnection::SubPath);
    }
}

// The bridge goes on the bus just after it switches assistive technology on,
// in the same call: the gate follows once that call is over.
class Activation : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QMetaObject::invokeMethod(QCoreApplication::instance(), placeGate, Qt::QueuedConnection);
    }
};

}  // namespace

void guardAtSpiCalls()
{
    static auto* const activation = new Activation;  // Qt may call it until the very end
    QAccessible::installActivationObserver(activation);
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), placeGate, Qt::QueuedConnection);
}
