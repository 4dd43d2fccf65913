// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "atspi.h"

#include "forms.h"
#include "text_items.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace {

const QLatin1String bridgeConnection("a11y");  // the name of the bridge's connection to the bus
const QLatin1String objectsPath("/org/a11y/atspi/accessible");
const QLatin1String textInterface("org.a11y.atspi.Text");
const QLatin1String editableTextInterface("org.a11y.atspi.EditableText");
const QLatin1String actionInterface("org.a11y.atspi.Action");
const QLatin1String componentInterface("org.a11y.atspi.Component");
const QLatin1String applicationInterface("org.a11y.atspi.Application");
const QLatin1String propertiesInterface("org.freedesktop.DBus.Properties");
const QLatin1String introspectableInterface("org.freedesktop.DBus.Introspectable");
const QLatin1String registryService("org.a11y.atspi.Registry");
const QLatin1String rootPath("/org/a11y/atspi/accessible/root");  // the application, as the registry lists it

// What an object offers, as the bridge introspects it: each method with the
// signature of its arguments, each property with its type, by interface.
struct Offered {
    struct Property {
        QString type;
        bool writable = false;
    };
    QHash<QString, QHash<QString, QString>> methods;
    QHash<QString, QHash<QString, Property>> properties;
};

Offered parseIntrospection(const QString& xml)
{
    Offered offered;
    // Answered by the bridge though its introspection leaves it out.
    offered.methods[QStringLiteral("org.a11y.atspi.Accessible")][QStringLiteral("GetInterfaces")] = QString();
    QXmlStreamReader reader(QLatin1String("<node>") + xml + QLatin1String("</node>"));  // the bridge gives interfaces alone
    QString interface;
    QString method;  // the method whose arguments are being read, if any
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString name = attributes.value(QLatin1String("name")).toString();
        if (reader.name() == QLatin1String("arg")) {
            if (!method.isEmpty() && attributes.value(QLatin1String("direction")) != QLatin1String("out"))
                offered.methods[interface][method] += attributes.value(QLatin1String("type"));
            continue;
        }
        if (reader.name() == QLatin1String("annotation"))
            continue;
        method.clear();
        if (reader.name() == QLatin1String("interface")) {
            interface = name;
        } else if (reader.name() == QLatin1String("method")) {
            method = name;
            offered.methods[interface][method];  // a method may take no argument
        } else if (reader.name() == QLatin1String("property")) {
            offered.properties[interface][name] = {attributes.value(QLatin1String("type")).toString(),
                                                   attributes.value(QLatin1String("access")).contains(u'w')};
        }
    }
    return offered;
}

// A range of text and its attribute, as Text.GetBoundedRanges answers: the
// bridge answers with a list of a type that it never registered, so its
// answer never leaves the program, and the caller waits for ever.
struct BoundedRange {
    int start = 0;
    int end = 0;
    QString text;
    QDBusVariant attribute;
};

QDBusArgument& operator<<(QDBusArgument& argument, const BoundedRange& range)
{
    argument.beginStructure();
    argument << range.start << range.end << range.text << range.attribute;
    argument.endStructure();
    return argument;
}

// QtDBus asks for this form: the argument read from is the one returned.
const QDBusArgument& operator>>(const QDBusArgument& argument, BoundedRange& range)
{
    argument.beginStructure();
    argument >> range.start >> range.end >> range.text >> range.attribute;
    argument.endStructure();
    return argument;  // NOLINT(bugprone-return-const-ref-from-parameter)
}

// A rectangle as Component.GetExtents answers it.
struct Extents {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Extents& extents)
{
    argument.beginStructure();
    argument << extents.x << extents.y << extents.width << extents.height;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Extents& extents)
{
    argument.beginStructure();
    argument >> extents.x >> extents.y >> extents.width >> extents.height;
    argument.endStructure();
    return argument;  // NOLINT(bugprone-return-const-ref-from-parameter)
}

// Where assistive technology (a magnifier, a screen reader's highlight)
// takes positions: in the screen's own pixels, relative to the screen (0),
// the window (1) or the parent (2). The bridge gives them in Qt's scaled
// pixels, which differ from the screen's at any scale but 1 (half of them
// at 2x), and relative to the window wrongly in Qt 6.4; so they are worked
// out here. A scaled screen keeps its origin; positions on it scale from
// there.
class Pixels {
public:
    Pixels(QAccessibleInterface& object, uint coordinates) : coordinates_(coordinates)
    {
        QWindow* window = object.window();
        if (!window)
            if (QObject* of = object.object(); of && of->isWidgetType())
                window = static_cast<QWidget*>(of)->window()->windowHandle();
        const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
        ratio_ = screen ? screen->devicePixelRatio() : 1.0;
        origin_ = screen ? screen->geometry().topLeft() : QPoint();
        if (coordinates == 1 && window)
            relativeTo_ = window->geometry().topLeft();
        else if (coordinates == 2 && object.parent())
            relativeTo_ = object.parent()->rect().topLeft();
    }
    // A rectangle on the screen as Qt has it, in the screen's pixels.
    Extents of(const QRect& scaled) const
    {
        if (!scaled.isValid())
            return {};
        const QPoint corner = device(scaled.topLeft());
        const QSize size = (QSizeF(scaled.size()) * ratio_).toSize();  // as Qt scales a window's size
        return {corner.x(), corner.y(), size.width(), size.height()};
    }
    // A point given in the screen's pixels, as Qt has it on the screen; a
    // point past where int reaches from there stands at its end.
    QPoint scaled(int x, int y) const
    {
        const QPoint relative = coordinates_ == 0 ? origin_ : QPoint();
        const auto back = [&](int given, int from, int to) {
            const qint64 point = qRound64(double(qint64(given) - from) / ratio_) + from + to;
            return int(std::clamp<qint64>(point, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        };
        return {back(x, relative.x(), relativeTo_.x()), back(y, relative.y(), relativeTo_.y())};
    }

private:
    QPoint device(const QPoint& scaled) const
    {
        if (coordinates_ == 0)
            return ((QPointF(scaled - origin_) * ratio_).toPoint()) + origin_;
        return (QPointF(scaled - relativeTo_) * ratio_).toPoint();
    }

    uint coordinates_;
    qreal ratio_ = 1.0;
    QPoint origin_;
    QPoint relativeTo_;
};

// An object on the accessibility bus, as a connection's name and a path:
// what the registry's Socket.Embed takes.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;  // NOLINT(bugprone-return-const-ref-from-parameter)
}

// The D-Bus signature of a value that arrived inside a variant.
QString signatureOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return value.value<QDBusArgument>().currentSignature();
    return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

// The AT-SPI calls that take character offsets: where the first one stands
// among the arguments, and whether it is followed by an end offset. For a
// range, offsets in either order name the same characters; a selection
// keeps its direction.
struct Offsets {
    QLatin1String member;
    int first;
    enum Kind : std::uint8_t { Single, Range, Selection } kind;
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

Q_DECLARE_METATYPE(BoundedRange)
Q_DECLARE_METATYPE(Extents)
Q_DECLARE_METATYPE(ObjectReference)

// Stands where Qt's bridge stood on the bus and passes every call on to it,
// after making it safe and exact. The bridge takes a call's arguments as it
// expects them without looking, so a call reaches it only when it names a
// method or property that the object offers, with arguments of the types
// that its introspection gives; every other call is answered with an error
// here. Offsets are brought inside the text (the bridge walks a range
// character by character, so an offset of two thousand million would keep
// it busy for ever), an inserted text is no longer than was sent (the bridge
// makes it as long as the length the call gives, with whatever lies in
// memory after it), writes, clicks and focus moves run the rules of the form
// first, and each call is answered before any box opens. What the bridge
// leaves unanswered or answers wrongly (all the properties of an interface,
// setting the application's id, a character's code) is answered here.
//
// A call takes three steps, as handleMessage shows: validation refuses what
// the bridge would misread; routing says where the call goes and what it
// names, and then sends it there; in between, admission runs the rules of
// the form for a call that moves the focus, presses or writes. Only the
// first two are the gate's own, as they answer for Qt's bridge and the bus;
// whether a call may act on the form, the rules of the form decide.
class AtSpiGate : public QDBusVirtualObject {
public:
    explicit AtSpiGate(QDBusVirtualObject* bridge) : QDBusVirtualObject(bridge), bridge_(bridge) {}

    QString introspect(const QString& path) const override { return bridge_ ? bridge_->introspect(path) : QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    static inline QPointer<AtSpiGate> current;
    // The call waiting for its answer while a write or a click is entered.
    std::optional<std::pair<QDBusMessage, QDBusConnection>> waiting;

private:
    // Where a valid call goes, and what it names.
    struct Route {
        enum Way : std::uint8_t {
            Introspection,  // answered from introspect()
            Properties,     // answered here or by the bridge (see answerProperties)
            Bridge,         // passed on, its offsets inside the text
            Pixels,         // answered here in the screen's pixels
            CharacterCode,  // answered here
            BoundedRanges,  // answered here
            Focus,          // the focus moved to an edit or a button, once admitted
            Press,          // the button pressed, once admitted
            Write,          // passed on once admitted, its offsets inside the text
            Insert,         // inserted here once admitted
            Paste,          // admitted and inserted once the clipboard's text has come
        } way = Bridge;
        QAccessibleInterface* target = nullptr;
        QAccessibleTextInterface* text = nullptr;  // when the call is about the target's text
        TEdit* edit = nullptr;                     // when the target is one
        TButton* button = nullptr;                 // when the target is one
        QString written;                           // what a write puts in; none for an erasure
    };

    // The error the call is answered with, if the bridge must not see it.
    std::optional<QDBusError> validate(const QDBusMessage& message);
    static Route routeOf(const QDBusMessage& message);
    // Runs the rules of the form for a focus move, a press or a write, with
    // the call waiting; false when they refused, and then the call has had
    // its answer. Any other call passes.
    bool admit(const Route& route, const QDBusMessage& message, const QDBusConnection& connection);
    bool deliver(const Route& route, const QDBusMessage& message, const QDBusConnection& connection);

    // What the object at `path` offers; null when there is none.
    const Offered* offeredAt(const QString& path);
    static std::optional<QDBusError> invalidProperty(const QDBusMessage& message, const Offered& offered);
    bool answerProperties(const QDBusMessage& message, const QDBusConnection& connection);
    // Runs `enter` (the rules of the form) with the call waiting; false
    // when it refused, and then the call has had its answer.
    template <typename Enter>
    bool enterWaiting(const QDBusMessage& message, const QDBusConnection& connection, Enter enter);
    static void clampOffsets(QDBusMessage& message, QAccessibleTextInterface& text);
    // Answers a call about positions in the screen's pixels (see Pixels),
    // or passes it on with its point in Qt's.
    void answerInPixels(const QDBusMessage& message, const QDBusConnection& connection, QAccessibleInterface& target);
    // A paste into `edit` at the call's offset, answered once the
    // clipboard's text has come and gone in as an insertion there, or been
    // refused; the window goes on meanwhile.
    void pasteFromOutside(const QDBusMessage& message, const QDBusConnection& connection, TEdit& edit);

    QPointer<QDBusVirtualObject> bridge_;
    QHash<QString, Offered> offered_;  // by introspection
};

namespace {

bool isIntrospection(const QDBusMessage& message)
{
    return (message.interface().isEmpty() || message.interface() == introspectableInterface)
        && message.member() == QLatin1String("Introspect");
}

// The calls about positions, which the bridge answers in Qt's scaled
// pixels: each with the place of its coordinate type among its arguments
// (GetSize has none: a size is the same relative to anything).
struct PixelCall {
    QLatin1String interface;
    QLatin1String member;
    int coordinates;
};
const PixelCall pixelCalls[] = {
    {componentInterface, QLatin1String("GetExtents"), 0},
    {componentInterface, QLatin1String("GetPosition"), 0},
    {componentInterface, QLatin1String("GetSize"), -1},
    {componentInterface, QLatin1String("Contains"), 2},
    {componentInterface, QLatin1String("GetAccessibleAtPoint"), 2},
    {textInterface, QLatin1String("GetCharacterExtents"), 1},
    {textInterface, QLatin1String("GetRangeExtents"), 2},
    {textInterface, QLatin1String("GetOffsetAtPoint"), 2},
};

const PixelCall* pixelCallOf(const QDBusMessage& message)
{
    const auto at = std::find_if(std::begin(pixelCalls), std::end(pixelCalls), [&](const PixelCall& call) {
        return message.interface() == call.interface && message.member() == call.member;
    });
    return at == std::end(pixelCalls) ? nullptr : &*at;
}

// Where a call about positions takes them from: the screen (0), the window
// (1) or the parent (2), as Pixels reads it.
uint coordinateTypeOf(const QDBusMessage& message)
{
    const PixelCall* call = pixelCallOf(message);
    return call && call->coordinates >= 0 ? message.arguments().at(call->coordinates).toUInt() : 0;
}

// The text a call of the Text or EditableText interface is about; null for
// any other call.
QAccessibleTextInterface* textOf(const QDBusMessage& message, QAccessibleInterface* target)
{
    const bool texts = message.interface() == textInterface || message.interface() == editableTextInterface;
    return texts && target ? target->textInterface() : nullptr;
}

// The action a call asks of a control: Component.GrabFocus is the focus
// action; Action.DoAction names one by its index. Empty for any other call.
QString actionAskedOf(const QDBusMessage& message, QAccessibleInterface& target)
{
    if (message.interface() == componentInterface && message.member() == QLatin1String("GrabFocus"))
        return QAccessibleActionInterface::setFocusAction();
    if (message.interface() != actionInterface || message.member() != QLatin1String("DoAction"))
        return {};
    const QStringList actions = target.actionInterface() ? target.actionInterface()->actionNames() : QStringList();
    return actions.value(message.arguments().at(0).toInt());
}

// The character's code at `at`, which the bridge takes from the first byte
// of its local encoding; 0 outside the text.
int characterCodeAt(QAccessibleTextInterface& text, int at)
{
    const QString whole = text.text(0, -1);
    return at >= 0 && at < whole.size() ? int(QStringView(whole).mid(at).toUcs4().value(0)) : 0;
}

}  // namespace

bool AtSpiGate::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (!bridge_ || message.type() != QDBusMessage::MethodCallMessage)
        return false;
    if (const std::optional<QDBusError> invalid = validate(message)) {
        connection.send(message.createErrorReply(*invalid));
        return true;
    }
    const Route route = routeOf(message);
    if (!admit(route, message, connection))
        return true;
    return deliver(route, message, connection);
}

std::optional<QDBusError> AtSpiGate::validate(const QDBusMessage& message)
{
    const QString& interface = message.interface();
    const QString& member = message.member();
    if (isIntrospection(message)) {
        if (!message.signature().isEmpty())
            return QDBusError(QDBusError::InvalidArgs, QStringLiteral("Introspect takes no argument"));
        return std::nullopt;
    }
    const Offered* offered = offeredAt(message.path());
    if (!offered)
        return QDBusError(QDBusError::UnknownObject, QLatin1String("No object at ") + message.path());
    if (interface == propertiesInterface)
        return invalidProperty(message, *offered);
    const auto methods = offered->methods.constFind(interface);
    if (methods == offered->methods.cend() || !methods->contains(member))
        return QDBusError(QDBusError::UnknownMethod, QLatin1String("No such method: ") + interface + u'.' + member);
    if (const QString wanted = methods->value(member); message.signature() != wanted)
        return QDBusError(QDBusError::InvalidArgs, interface + u'.' + member + QLatin1String(" takes (") + wanted
                                                       + QLatin1String("), not (") + message.signature() + u')');
    // The arguments' types are right: their values, which the bridge uses
    // as they come.
    const Route route = routeOf(message);
    if (route.text && member.startsWith(QLatin1String("GetText")) && member.endsWith(QLatin1String("Offset"))
        && message.arguments().at(1).toUInt() > 6)  // the seven boundaries AT-SPI names
        return QDBusError(QDBusError::InvalidArgs, QStringLiteral("No such boundary"));
    if (route.way == Route::Pixels && coordinateTypeOf(message) > 2)
        return QDBusError(QDBusError::InvalidArgs, QStringLiteral("No such coordinate type"));
    return std::nullopt;
}

AtSpiGate::Route AtSpiGate::routeOf(const QDBusMessage& message)
{
    const QString& interface = message.interface();
    const QString& member = message.member();
    Route route;
    if (isIntrospection(message) || interface == propertiesInterface) {
        route.way = isIntrospection(message) ? Route::Introspection : Route::Properties;
        return route;
    }
    route.target = accessibleAt(message.path());
    QObject* control = route.target ? route.target->object() : nullptr;
    route.edit = dynamic_cast<TEdit*>(control);
    route.button = dynamic_cast<TButton*>(control);
    route.text = textOf(message, route.target);
    const QString action = route.edit || route.button ? actionAskedOf(message, *route.target) : QString();
    if (action == QAccessibleActionInterface::setFocusAction())
        route.way = Route::Focus;
    else if (route.button && action == QAccessibleActionInterface::pressAction())
        route.way = Route::Press;
    else if (route.target && (interface == componentInterface || route.text) && pixelCallOf(message))
        route.way = Route::Pixels;
    else if (route.text && member == QLatin1String("GetCharacterAtOffset"))
        route.way = Route::CharacterCode;
    else if (route.text && member == QLatin1String("GetBoundedRanges"))
        route.way = Route::BoundedRanges;
    else if (route.edit && interface == editableTextInterface && writes(member))
        route.way = member == QLatin1String("PasteText") ? Route::Paste
                  : member == QLatin1String("InsertText") ? Route::Insert
                                                          : Route::Write;
    if (route.way == Route::Insert)
        route.written = insertedPart(message.arguments().at(1).toString(), message.arguments().at(2).toInt());
    else if (route.way == Route::Write && member == QLatin1String("SetTextContents"))
        route.written = message.arguments().at(0).toString();
    return route;
}

// A text the edit refuses whole is refused before the focused edit is left
// for it; a paste's text is admitted once it has come (pasteFromOutside).
bool AtSpiGate::admit(const Route& route, const QDBusMessage& message, const QDBusConnection& connection)
{
    switch (route.way) {
    case Route::Focus:
        // As for a click: the focused control is left first.
        return enterWaiting(message, connection,
                            [&] { return route.edit ? route.edit->focusFromOutside() : route.button->focusFromOutside(); });
    case Route::Press:
        return enterWaiting(message, connection, [&] { return route.button->clickFromOutside(); });
    case Route::Write:
    case Route::Insert:
        return enterWaiting(message, connection, [&] { return route.edit->admitWrite(route.written); });
    default:
        return true;
    }
}

bool AtSpiGate::deliver(const Route& route, const QDBusMessage& message, const QDBusConnection& connection)
{
    switch (route.way) {
    case Route::Introspection:
        return false;  // QtDBus answers from introspect()
    case Route::Properties:
        return answerProperties(message, connection);
    case Route::Pixels:
        answerInPixels(message, connection, *route.target);
        return true;
    case Route::CharacterCode:
        connection.send(message.createReply(characterCodeAt(*route.text, message.arguments().at(0).toInt())));
        return true;
    case Route::BoundedRanges: {
        // The bridge finds no range in any box either.
        static const QMetaType registered[] = {qDBusRegisterMetaType<BoundedRange>(),
                                               qDBusRegisterMetaType<QList<BoundedRange>>()};
        Q_UNUSED(registered);
        connection.send(message.createReply(QVariant::fromValue(QList<BoundedRange>())));
        return true;
    }
    case Route::Focus:
    case Route::Press:
        connection.send(message.createReply(true));
        return true;
    case Route::Paste:
        pasteFromOutside(message, connection, *route.edit);
        return true;
    case Route::Insert:
    case Route::Write:
    case Route::Bridge:
        break;
    }
    // Offsets are taken against the text the call meets, which leaving the
    // focused edit for a write may have rewritten.
    QDBusMessage passed = message;
    if (route.text)
        clampOffsets(passed, *route.text);
    if (route.way == Route::Insert) {
        connection.send(message.createReply(route.edit->insertText(passed.arguments().at(0).toInt(), route.written)));
        return true;
    }
    return bridge_->handleMessage(passed, connection);
}

const Offered* AtSpiGate::offeredAt(const QString& path)
{
    const QString xml = bridge_->introspect(path);
    if (xml.isEmpty())
        return nullptr;
    auto at = offered_.find(xml);
    if (at == offered_.end())
        at = offered_.insert(xml, parseIntrospection(xml));
    return &*at;
}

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

void AtSpiGate::pasteFromOutside(const QDBusMessage& message, const QDBusConnection& connection, TEdit& edit)
{
    const QPointer<AtSpiGate> gate(this);
    edit.pasteFromOutside(
        [gate, message, connection, edit = &edit](const QString& pasted) {
            if (!gate || !gate->enterWaiting(message, connection, [&] { return edit->admitWrite(pasted); }))
                return;
            // At the offset the call gave, inside the text the paste meets.
            connection.send(message.createReply(edit->insertText(message.arguments().at(0).toInt(), pasted)));
        },
        [message, connection] { connection.send(message.createReply(false)); });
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
    const int first = arguments.at(at->first).toInt();
    const int second = offsets == 2 ? arguments.at(at->first + 1).toInt() : 0;
    const forms::TextRange inside =
        at->kind == Offsets::Range ? forms::rangeInside(first, second, count)
                                   : forms::TextRange{forms::offsetInside(first, count), forms::endInside(second, count)};
    arguments[at->first] = inside.start;
    if (offsets == 2)
        arguments[at->first + 1] = inside.end;
    message.setArguments(arguments);
}

std::optional<QDBusError> AtSpiGate::invalidProperty(const QDBusMessage& message, const Offered& offered)
{
    const QString& member = message.member();
    const QList<QVariant> arguments = message.arguments();
    const QString wanted = member == QLatin1String("Get") ? QStringLiteral("ss")
                         : member == QLatin1String("Set") ? QStringLiteral("ssv")
                         : member == QLatin1String("GetAll") ? QStringLiteral("s")
                                                             : QString();
    if (wanted.isEmpty())
        return QDBusError(QDBusError::UnknownMethod, QLatin1String("No such method: ") + member);
    if (message.signature() != wanted)
        return QDBusError(QDBusError::InvalidArgs, QLatin1String("Properties.") + member + QLatin1String(" takes ") + wanted);
    const QString interface = arguments.at(0).toString();
    const auto properties = offered.properties.constFind(interface);
    if (member == QLatin1String("GetAll")) {
        if (properties == offered.properties.cend() && !offered.methods.contains(interface))
            return QDBusError(QDBusError::UnknownInterface, QLatin1String("No such interface: ") + interface);
        return std::nullopt;
    }
    const QString name = arguments.at(1).toString();
    if (properties == offered.properties.cend() || !properties->contains(name))
        return QDBusError(QDBusError::UnknownProperty, QLatin1String("No such property: ") + name);
    if (member == QLatin1String("Get"))
        return std::nullopt;
    const Offered::Property property = properties->value(name);
    if (!property.writable)
        return QDBusError(QDBusError::PropertyReadOnly, QLatin1String("Read-only property: ") + name);
    if (signatureOf(qvariant_cast<QDBusVariant>(arguments.at(2)).variant()) != property.type)
        return QDBusError(QDBusError::InvalidArgs, name + QLatin1String(" is of type ") + property.type);
    return std::nullopt;
}

bool AtSpiGate::answerProperties(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QList<QVariant> arguments = message.arguments();
    const QString interface = arguments.at(0).toString();
    if (message.member() == QLatin1String("GetAll")) {
        // The bridge answers one property at a time: each is asked of it
        // here, through the connection's own loop back to this object.
        const Offered* offered = offeredAt(message.path());
        QVariantMap values;
        for (const QString& name : offered->properties.value(interface).keys()) {
            QDBusMessage get = QDBusMessage::createMethodCall(connection.baseService(), message.path(),
                                                              propertiesInterface, QStringLiteral("Get"));
            get << interface << name;
            const QDBusMessage answer = connection.call(get);
            if (answer.type() == QDBusMessage::ReplyMessage && answer.arguments().size() == 1)
                values.insert(name, qvariant_cast<QDBusVariant>(answer.arguments().first()).variant());
        }
        connection.send(message.createReply(QVariant::fromValue(values)));
        return true;
    }
    const bool handled = bridge_->handleMessage(message, connection);
    // The bridge sets the application's id without answering.
    if (handled && message.member() == QLatin1String("Set") && interface == applicationInterface
        && arguments.at(1).toString() == QLatin1String("Id"))
        connection.send(message.createReply());
    return handled;
}

void AtSpiGate::answerInPixels(const QDBusMessage& message, const QDBusConnection& connection, QAccessibleInterface& target)
{
    static const QMetaType registered = qDBusRegisterMetaType<Extents>();
    Q_UNUSED(registered);
    const QString& member = message.member();
    const QList<QVariant> arguments = message.arguments();
    const Pixels pixels(target, coordinateTypeOf(message));
    if (member == QLatin1String("GetExtents")) {
        connection.send(message.createReply(QVariant::fromValue(pixels.of(target.rect()))));
        return;
    }
    if (member == QLatin1String("GetPosition") || member == QLatin1String("GetSize")) {
        const Extents e = pixels.of(target.rect());
        connection.send(message.createReply(member == QLatin1String("GetPosition") ? QList<QVariant>{e.x, e.y}
                                                                                  : QList<QVariant>{e.width, e.height}));
        return;
    }
    if (QAccessibleTextInterface* text = target.textInterface();
        member == QLatin1String("GetCharacterExtents") || member == QLatin1String("GetRangeExtents")) {
        QDBusMessage clamped = message;  // offsets inside the text, a range in order
        clampOffsets(clamped, *text);
        const int start = clamped.arguments().at(0).toInt();
        const int end = clamped.arguments().at(1).toInt();
        // A range on an edit's one line spans from its first character's
        // box to its last one's, however long it is.
        const QRect box = member == QLatin1String("GetRangeExtents") && end > start
                            ? text->characterRect(start) | text->characterRect(end - 1)
                            : text->characterRect(start);
        const Extents e = pixels.of(box);
        connection.send(message.createReply(QList<QVariant>{e.x, e.y, e.width, e.height}));
        return;
    }
    // A point given: passed on as Qt has it on the screen, the only way Qt's
    // bridge takes screen positions.
    const QPoint point = pixels.scaled(arguments.at(0).toInt(), arguments.at(1).toInt());
    QDBusMessage passed = message;
    passed.setArguments({point.x(), point.y(), 0u});
    bridge_->handleMessage(passed, connection);
}

void answerWaitingCall()
{
    AtSpiGate* gate = AtSpiGate::current;
    if (!gate)
        return;
    if (const auto waiting = std::exchange(gate->waiting, std::nullopt)) {
        const auto& [message, connection] = *waiting;
        connection.send(message.createReply(false));
    }
}

namespace {

// Asks the registry to list the program again. A registry that starts
// after the one the bridge registered with has ended lists only what asks
// it, and the bridge asks once; this asks as soon as the old one has gone,
// which starts the new one (the bus starts it for the first call), so that
// it lists the program from its start.
void watchRegistry(const QDBusConnection& bus)
{
    static QPointer<QDBusServiceWatcher> watcher;
    if (watcher)
        return;
    watcher = new QDBusServiceWatcher(registryService, bus, QDBusServiceWatcher::WatchForOwnerChange,
                                      QCoreApplication::instance());
    QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, watcher,
                     [](const QString&, const QString& gone, const QString&) {
                         QDBusConnection bus(bridgeConnection);
                         if (gone.isEmpty() || !bus.isConnected())
                             return;  // the new one was asked when the old one went
                         static const QMetaType registered = qDBusRegisterMetaType<ObjectReference>();
                         Q_UNUSED(registered);
                         QDBusMessage embed = QDBusMessage::createMethodCall(registryService, rootPath,
                                                                             QStringLiteral("org.a11y.atspi.Socket"),
                                                                             QStringLiteral("Embed"));
                         embed << QVariant::fromValue(ObjectReference{bus.baseService(), QDBusObjectPath(rootPath)});
                         bus.send(embed);
                     });
}

// Puts the gate in front of the bridge, if the bridge is on the bus and the
// gate not yet there, and keeps the program listed by the registry.
void placeGate()
{
    QDBusConnection bus(bridgeConnection);
    if (!bus.isConnected())
        return;
    watchRegistry(bus);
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

// Qt 6.4 reads whether assistive technology is on (org.a11y.Status) once,
// as its bridge starts, so that a screen reader turned on later never hears
// the program; later Qt follows the status itself. The object of Qt's that
// reads it is found as the bridge makes it (it is the parent of the first
// objects it makes, and their ChildAdded passes the application's filters),
// and is told to read it again whenever the status changes: it then joins
// the accessibility bus, or leaves assistive technology off, as at start.
class StatusReaderFinder : public QObject {
public:
    QPointer<QObject> reader;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && !reader) {
            const QMetaObject* meta = watched->metaObject();
            if (meta->indexOfSignal("enabledChanged(bool)") >= 0 && meta->indexOfSlot("serviceRegistered()") >= 0)
                reader = watched;
        }
        return false;
    }
};

void followStatus()
{
    QCoreApplication* application = QCoreApplication::instance();
    StatusReaderFinder finder;
    application->installEventFilter(&finder);
    QAccessible::isActive();  // Qt makes its bridge when first asked
    application->removeEventFilter(&finder);
    if (finder.reader)
        QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/org/a11y/bus"), propertiesInterface,
                                              QStringLiteral("PropertiesChanged"), {QStringLiteral("org.a11y.Status")},
                                              QString(), finder.reader, SLOT(serviceRegistered()));
}

}  // namespace

void guardAtSpiCalls()
{
    static auto* const activation = new Activation;  // Qt may call it until the very end
    QAccessible::installActivationObserver(activation);
    if (QCoreApplication::instance())
        followStatus();
    // A client keeps each object's states as events tell them. The bridge
    // tells of the focus leaving an object only when it told of the focus
    // arriving there, which it did not for the focus the window started
    // with (no client was listening yet): every control that loses the
    // focus says so itself.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QObject::connect(application, &QApplication::focusChanged, application, [](QWidget* left, QWidget*) {
            QDBusConnection bus(bridgeConnection);
            QAccessibleInterface* object = left && QAccessible::isActive() ? QAccessible::queryAccessibleInterface(left) : nullptr;
            if (!object || !bus.isConnected())
                return;
            QDBusMessage lost = QDBusMessage::createSignal(objectsPath + u'/' + QString::number(QAccessible::uniqueId(object)),
                                                           QStringLiteral("org.a11y.atspi.Event.Object"),
                                                           QStringLiteral("StateChanged"));
            lost << QStringLiteral("focused") << 0 << 0 << QVariant::fromValue(QDBusVariant(0)) << QVariantMap();
            bus.send(lost);
        });
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), placeGate, Qt::QueuedConnection);
}
