// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT
// The desktop portal's settings of contrast: read once the first form asks,
// and again whenever the portal says one of their namespaces changed.

#include "desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop"), Path = QStringLiteral("/org/freedesktop/portal/desktop"),
              Interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString Appearance = QStringLiteral("org.freedesktop.appearance"), Gnome = QStringLiteral("org.gnome.desktop.a11y.interface");

struct Follower {
    QPointer<QObject> context;
    std::function<void()> changed;
};

struct Portal {
    PortalContrast said;
    std::vector<Follower> followers;
    QTimer* reread = nullptr;  // a signal of the portal starts it: it takes no arguments, so no slot of our own is needed

    void tell()
    {
        std::erase_if(followers, [](const Follower& f) { return f.context.isNull(); });
        for (const Follower& follower : std::vector(followers))
            if (follower.context)
                follower.changed();
    }

    // Reads one setting; `store` takes its value once the portal answers.
    void read(const QString& space, const QString& key, std::function<bool(const QVariant&)> store)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Read"));
        call << space << key;
        call.setAutoStartService(false);
        auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), reread);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, reread, [this, store = std::move(store)](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *w;
            if (reply.isError())
                return;
            QVariant value = reply.value().variant();
            while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
                value = value.value<QDBusVariant>().variant();  // older portals wrap the value once more
            if (store(value))
                tell();
        });
    }

    void readAll()
    {
        const auto number = [this](unsigned PortalContrast::*field) {
            return [this, field](const QVariant& value) { return std::exchange(said.*field, value.toUInt()) != said.*field; };
        };
        read(Appearance, QStringLiteral("contrast"), number(&PortalContrast::contrast));
        read(Appearance, QStringLiteral("color-scheme"), number(&PortalContrast::colorScheme));
        read(Gnome, QStringLiteral("high-contrast"),
             [this](const QVariant& value) { return std::exchange(said.gnomeHighContrast, value.toBool()) != said.gnomeHighContrast; });
    }

    void start()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        reread = new QTimer;
        reread->setSingleShot(true);
        reread->setInterval(0);
        QObject::connect(reread, &QTimer::timeout, reread, [this] { readAll(); });
        for (const QString& space : {Appearance, Gnome})
            bus.connect(Service, Path, Interface, QStringLiteral("SettingChanged"), {space}, {}, reread, SLOT(start()));
        readAll();
    }
};

Portal& portal()
{
    static Portal* const instance = [] {
        auto* started = new Portal;  // lives as long as the process: its timer outlives every form
        started->start();
        return started;
    }();
    return *instance;
}

}  // namespace

const PortalContrast& portalContrast() { return portal().said; }

void followPortalContrast(QObject* context, std::function<void()> changed)
{
    portal().followers.push_back({context, std::move(changed)});
}
