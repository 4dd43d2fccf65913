// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "clipboard.h"

#include "form_types.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Asks the holder of a selection for its text as ICCCM has it: each question
// with a window of its own, which the answer names, so that a late answer
// to a question given up is told apart. The text comes in one property or,
// when large, in pieces (INCR), each taken and deleted as it comes.
class SelectionReader final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit SelectionReader(xcb_connection_t* connection) : QObject(QCoreApplication::instance()), connection_(connection)
    {
        utf8_ = atom("UTF8_STRING");
        incr_ = atom("INCR");
        clipboard_ = atom("CLIPBOARD");
        property_ = atom("KONVERT_PASTE");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    void read(QClipboard::Mode mode, QObject* context, std::function<void(std::optional<QString>)> done)
    {
        auto asked = std::make_unique<Question>();
        asked->window = xcb_generate_id(connection_);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;  // for the pieces of a large text
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, asked->window, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        asked->selection = mode == QClipboard::Clipboard ? clipboard_ : xcb_atom_t(XCB_ATOM_PRIMARY);
        asked->target = utf8_;
        asked->context = context;
        asked->done = std::move(done);
        asked->timer = std::make_unique<QTimer>();
        asked->timer->setSingleShot(true);
        Question* question = asked.get();
        connect(asked->timer.get(), &QTimer::timeout, this, [this, question] { giveUp(question); });
        asked->timer->start(forms::PasteWait);
        questions_.push_back(std::move(asked));
        convert(*question);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
            Question* question = find(notify->requestor);
            if (!question)
                return false;
            answered(*question, notify->property);
            return true;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            Question* question = find(changed->window);
            if (!question)
                return false;
            if (question->incremental && changed->atom == property_ && changed->state == XCB_PROPERTY_NEW_VALUE)
                piece(*question);
            return true;
        }
        default:
            return false;
        }
    }

private:
    struct Question {
        xcb_window_t window = 0;
        xcb_atom_t selection = 0;
        xcb_atom_t target = 0;
        bool incremental = false;
        bool givenUp = false;  // the wait is over; the window stays for the late answer
        QByteArray text;
        QPointer<QObject> context;
        std::function<void(std::optional<QString>)> done;
        std::unique_ptr<QTimer> timer;
    };

    xcb_atom_t atom(const char* name) const
    {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection_, 0, uint16_t(qstrlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    Question* find(xcb_window_t window) const
    {
        for (const auto& question : questions_)
            if (question->window == window)
                return question.get();
        return nullptr;
    }

    void convert(const Question& question)
    {
        xcb_convert_selection(connection_, question.window, question.selection, question.target, property_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }

    // Takes the property the holder wrote (and deletes it, which asks a
    // holder sending pieces for the next one); nothing when there is none.
    std::optional<std::pair<xcb_atom_t, QByteArray>> take(const Question& question)
    {
        const xcb_get_property_cookie_t cookie = xcb_get_property(connection_, 1, question.window, property_,
                                                                  XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
        if (!reply)
            return std::nullopt;
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        const xcb_atom_t type = reply->type;
        std::free(reply);
        xcb_flush(connection_);
        return std::pair(type, value);
    }

    void answered(Question& question, xcb_atom_t property)
    {
        if (question.givenUp) {
            if (property != XCB_ATOM_NONE)
                take(question);  // so that a holder sending pieces stops
            finish(question, std::nullopt);
            return;
        }
        if (property == XCB_ATOM_NONE) {
            // No UTF-8 from this holder: Latin-1 then, and else no text.
            if (question.target == utf8_) {
                question.target = XCB_ATOM_STRING;
                convert(question);
                return;
            }
            finish(question, QString());
            return;
        }
        const auto taken = take(question);
        if (taken && taken->first == incr_) {
            question.incremental = true;
            question.timer->start(forms::PasteWait);  // a wait for each piece
            return;
        }
        question.text = taken ? taken->second : QByteArray();
        finish(question, decoded(question));
    }

    void piece(Question& question)
    {
        const auto taken = take(question);
        if (!taken || taken->second.isEmpty()) {  // an empty piece ends the text
            finish(question, decoded(question));
            return;
        }
        question.text += taken->second;
        question.timer->start(forms::PasteWait);
    }

    QString decoded(const Question& question) const
    {
        return question.target == utf8_ ? QString::fromUtf8(question.text) : QString::fromLatin1(question.text);
    }

    void giveUp(Question* question)
    {
        question->givenUp = true;
        const QPointer<QObject> context = question->context;
        auto done = std::exchange(question->done, {});
        if (context && done)
            done(std::nullopt);
    }

    // The question is over: its window goes, and `done` is called last, as
    // it may run a box whose loop brings other answers.
    void finish(Question& question, std::optional<QString> text)
    {
        xcb_destroy_window(connection_, question.window);
        xcb_flush(connection_);
        const auto at = std::find_if(questions_.begin(), questions_.end(), [&](const auto& q) { return q.get() == &question; });
        const std::unique_ptr<Question> over = std::move(*at);
        questions_.erase(at);
        if (over->context && over->done && text)
            over->done(std::move(text));
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t utf8_ = 0, incr_ = 0, clipboard_ = 0, property_ = 0;
    std::vector<std::unique_ptr<Question>> questions_;
};

// The connection to the X server, or null off X11 (the offscreen platform
// offers the interface without one).
xcb_connection_t* xConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

void readClipboard(QClipboard::Mode mode, QObject* context, std::function<void(std::optional<QString> text)> done)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    xcb_connection_t* connection = xConnection();
    if (!connection || (mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection())) {
        done(clipboard->text(mode));
        return;
    }
    static QPointer<SelectionReader> reader;  // goes with the application
    if (!reader)
        reader = new SelectionReader(connection);
    reader->read(mode, context, std::move(done));
}

bool clipboardOffersText(QClipboard::Mode mode)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    xcb_connection_t* connection = xConnection();
    if (mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection())
        return !clipboard->text(mode).isEmpty();
    if (!connection) {
        // The kinds of data on offer come ahead of the data itself.
        const QMimeData* data = clipboard->mimeData(mode);
        return data && data->hasText();
    }
    xcb_atom_t selection = XCB_ATOM_PRIMARY;
    if (mode == QClipboard::Clipboard) {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, 9, "CLIPBOARD");
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        selection = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool held = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return held;
}
