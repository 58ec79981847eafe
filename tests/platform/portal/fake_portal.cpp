#include "platform/portal/fake_portal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

struct Pair {
    int a = 0, b = 0;
};
struct StreamEntry {
    uint node = 0;
    QVariantMap props;
};

} // namespace

Q_DECLARE_METATYPE(Pair)
Q_DECLARE_METATYPE(StreamEntry)

QDBusArgument& operator<<(QDBusArgument& arg, const Pair& p) {
    arg.beginStructure();
    arg << p.a << p.b;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, Pair& p) {
    arg.beginStructure();
    arg >> p.a >> p.b;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const StreamEntry& s) {
    arg.beginStructure();
    arg << s.node << s.props;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, StreamEntry& s) {
    arg.beginStructure();
    arg >> s.node >> s.props;
    arg.endStructure();
    return arg;
}

namespace varnok::test {
namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString root = QStringLiteral("/org/freedesktop/portal/desktop");
const QString connection_name = QStringLiteral("fake-portal");

struct State {
    std::mutex mutex;
    FakeAnswers answers;
    std::vector<FakeCall> calls;
    QString session; // the last session made
    unsigned sessions = 0;
    unsigned tokens = 0;
};

State& state() {
    static State s;
    return s;
}

// The request's path as the portal documents it: the caller's unique name without its
// colon, dots made underscores, then the caller's token.
QString request_path(const QDBusMessage& m, const QVariantMap& options) {
    QString sender = m.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return root + QStringLiteral("/request/") + sender + QLatin1Char('/') +
           options.value(QStringLiteral("handle_token")).toString();
}

class Portal : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus_in) override {
        QDBusConnection bus = bus_in;
        const QString method = m.member();
        FakeAnswers a;
        {
            std::lock_guard lock(state().mutex);
            state().calls.push_back({method, m.arguments()});
            a = state().answers;
        }
        // Only remote desktop and screen cast are offered.
        const QList<QVariant> in = m.arguments();
        const QString iface =
            m.interface() == QLatin1String("org.freedesktop.DBus.Properties") && !in.isEmpty()
                ? in[0].toString()
                : m.interface();
        if (iface != QLatin1String("org.freedesktop.portal.RemoteDesktop") &&
            iface != QLatin1String("org.freedesktop.portal.ScreenCast") &&
            iface != QLatin1String("org.freedesktop.portal.Session")) {
            bus.send(
                m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                                   QStringLiteral("not offered here: ") + iface));
            return true;
        }
        if (a.refused.count(method)) {
            bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                        a.refused[method]));
            return true;
        }
        if (m.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            bus.send(
                m.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(a.version)))));
            return true;
        }
        if (method == QLatin1String("OpenPipeWireRemote")) {
            bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotAllowed"),
                                        QStringLiteral("no PipeWire in this test")));
            return true;
        }
        if (method.startsWith(QLatin1String("Notify")) || method == QLatin1String("Close")) {
            bus.send(m.createReply());
            return true;
        }
        // A request: its path in the reply, then its Response.
        const QList<QVariant> args = m.arguments();
        const QVariantMap options =
            args.isEmpty() ? QVariantMap{} : qdbus_cast<QVariantMap>(args.last());
        const QString path = request_path(m, options);
        bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        if (a.silent[method])
            return true;
        QVariantMap results;
        if (method == QLatin1String("CreateSession")) {
            std::lock_guard lock(state().mutex);
            state().session = root + QStringLiteral("/session/fake/s%1").arg(++state().sessions);
            results.insert(QStringLiteral("session_handle"), state().session);
        } else if (method == QLatin1String("Start")) {
            results.insert(QStringLiteral("devices"), QVariant::fromValue(a.devices));
            if (!a.streams_missing) {
                QList<StreamEntry> streams;
                for (const FakeStream& f : a.streams)
                    streams.append(
                        {f.node,
                         {{QStringLiteral("position"), QVariant::fromValue(Pair{f.x, f.y})},
                          {QStringLiteral("size"), QVariant::fromValue(Pair{f.width, f.height})}}});
                results.insert(QStringLiteral("streams"), QVariant::fromValue(streams));
            }
            if (a.version >= 2) {
                std::lock_guard lock(state().mutex);
                // Unique to this service and start, as a desktop's are.
                results.insert(QStringLiteral("restore_token"),
                               QStringLiteral("token-%1-%2").arg(getpid()).arg(++state().tokens));
            }
        }
        QDBusMessage response = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        const uint code = a.codes.count(method) ? a.codes[method] : 0;
        response.setArguments({QVariant::fromValue(code), results});
        bus.send(response);
        return true;
    }
};

} // namespace

namespace {
QThread* service_thread = nullptr;
Portal* service_object = nullptr;
} // namespace

void start_fake_portal(const QString& address) {
    qDBusRegisterMetaType<Pair>();
    qDBusRegisterMetaType<StreamEntry>();
    qDBusRegisterMetaType<QList<StreamEntry>>();
    auto* thread = service_thread = new QThread;
    thread->start();
    auto* portal = service_object = new Portal;
    portal->moveToThread(thread);
    QDBusConnection bus = QDBusConnection::connectToBus(address, connection_name);
    if (!bus.isConnected() || !bus.registerService(service) ||
        !bus.registerVirtualObject(root, portal, QDBusConnection::SubPath)) {
        std::fprintf(stderr, "the fake portal cannot start: %s\n",
                     bus.lastError().message().toLocal8Bit().constData());
        std::exit(2);
    }
}

void stop_fake_portal() {
    {
        QDBusConnection bus(connection_name);
        bus.unregisterObject(root, QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus(connection_name);
    service_thread->quit();
    service_thread->wait();
    delete service_object;
    delete service_thread;
}

void fake_answer(const FakeAnswers& answers) {
    std::lock_guard lock(state().mutex);
    state().answers = answers;
}

std::vector<FakeCall> fake_calls() {
    std::lock_guard lock(state().mutex);
    return std::exchange(state().calls, {});
}

void fake_close_session() {
    QString session;
    {
        std::lock_guard lock(state().mutex);
        session = state().session;
    }
    QDBusMessage closed = QDBusMessage::createSignal(
        session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
    closed.setArguments({QVariantMap{}});
    QDBusConnection(connection_name).send(closed);
}

} // namespace varnok::test
