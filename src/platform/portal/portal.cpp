#include "platform/portal/portal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QObject>
#include <QTimer>

#include <QDBusMetaType>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/portal/portal_screen.h"
#include "platform/portal/portal_streams.h"
#include "platform/server_lost.h"

namespace varnok::platform {

const char* const portal_permission_needed = "Clicking needs the desktop's permission.";

namespace {

const QString desktop_service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString desktop_path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString remote_iface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString cast_iface = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString shortcuts_iface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// How long the portal may take to answer a call, and the user to answer the dialog.
constexpr int call_deadline_ms = 10'000;
constexpr int consent_deadline_ms = 300'000;

// evdev's codes, which the portal takes for buttons and keys.
constexpr int btn_left = 0x110, btn_right = 0x111, btn_middle = 0x112;
constexpr int key_leftshift = 42, key_leftalt = 56;

// Hands a D-Bus signal to a function (the bus connects signals only to slots).
class SignalSink : public QObject {
    Q_OBJECT
  public:
    explicit SignalSink(std::function<void(const QDBusMessage&)> on_signal)
        : on_signal_(std::move(on_signal)) {}
  public slots:
    void take(const QDBusMessage& m) { on_signal_(m); }

  private:
    std::function<void(const QDBusMessage&)> on_signal_;
};

struct Session {
    std::mutex mutex;
    QString handle; // empty while no session is open
    std::vector<PortalStream> streams;
    std::atomic<bool> call_failure_said{false};
};

Session& session() {
    static Session* s = new Session; // used by other threads until the process ends
    return *s;
}

std::atomic<unsigned> tokens_made{0};

QString next_token() {
    return QStringLiteral("varnok%1").arg(++tokens_made);
}

// A value the portal sends as a structure of two integers (a stream's position or size).
bool read_pair(const QVariant& v, std::int64_t& a, std::int64_t& b) {
    if (!v.canConvert<QDBusArgument>())
        return false;
    const QDBusArgument arg = v.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("(ii)"))
        return false;
    int first = 0, second = 0;
    arg.beginStructure();
    arg >> first >> second;
    arg.endStructure();
    a = first;
    b = second;
    return true;
}

std::vector<PortalStream> read_streams(const QVariant& v) {
    std::vector<PortalStream> streams;
    if (!v.canConvert<QDBusArgument>())
        return streams;
    const QDBusArgument arg = v.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("a(ua{sv})"))
        return streams;
    arg.beginArray();
    while (!arg.atEnd()) {
        uint node = 0;
        QVariantMap props;
        arg.beginStructure();
        arg >> node >> props;
        arg.endStructure();
        PortalStream s{.node = node};
        read_pair(props.value(QStringLiteral("position")), s.x, s.y);
        read_pair(props.value(QStringLiteral("size")), s.width, s.height);
        streams.push_back(s);
    }
    arg.endArray();
    return streams;
}

using Then = std::function<void(uint code, const QVariantMap& results)>;
using Failed = std::function<void(const std::string& why)>;

// One portal request: `method` of `iface` with `args` and then the options (a handle token
// added), answered by the request's Response signal, which is subscribed to before the
// call. Exactly one of `then` and `failed` is called, on the UI thread.
void request(const QString& iface, const QString& method, QList<QVariant> args, QVariantMap options,
             int deadline_ms, Then then, Failed failed) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = next_token();
    options.insert(QStringLiteral("handle_token"), token);
    const QString path = QString::fromStdString(
        portal_request_path(bus.baseService().toStdString(), token.toStdString()));

    struct Pending {
        bool over = false;
        std::vector<std::unique_ptr<SignalSink>> sinks;
        std::unique_ptr<QTimer> timer;
    };
    auto pending = std::make_shared<Pending>();
    auto finish = [pending](const std::function<void()>& act) {
        if (pending->over)
            return;
        pending->over = true;
        act();
        // The sinks (their subscriptions go with them) and the timer go once the signal
        // that is running now has returned.
        QTimer::singleShot(0, [pending] {
            pending->sinks.clear();
            pending->timer.reset();
        });
    };
    auto listen = [pending, finish, then](const QString& on_path) {
        if (pending->over)
            return;
        auto sink = std::make_unique<SignalSink>([finish, then](const QDBusMessage& m) {
            const QList<QVariant> a = m.arguments();
            const uint code = a.size() > 0 ? a[0].toUInt() : 2;
            QVariantMap results;
            if (a.size() > 1)
                results = qdbus_cast<QVariantMap>(a[1]);
            finish([&] { then(code, results); });
        });
        QDBusConnection::sessionBus().connect(
            desktop_service, on_path, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"), sink.get(), SLOT(take(QDBusMessage)));
        pending->sinks.push_back(std::move(sink));
    };
    listen(path);
    pending->timer = std::make_unique<QTimer>();
    pending->timer->setSingleShot(true);
    QObject::connect(pending->timer.get(), &QTimer::timeout, [finish, failed, method] {
        finish([&] { failed("the desktop did not answer " + method.toStdString() + " in time"); });
    });
    pending->timer->start(deadline_ms);

    QDBusMessage call =
        QDBusMessage::createMethodCall(desktop_service, desktop_path, iface, method);
    args.append(options);
    call.setArguments(args);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, call_deadline_ms));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [watcher, finish, failed, listen, path, method](QDBusPendingCallWatcher*) {
                         watcher->deleteLater();
                         const QDBusMessage reply = watcher->reply();
                         if (reply.type() == QDBusMessage::ErrorMessage) {
                             finish([&] {
                                 failed("the desktop refused " + method.toStdString() + ": " +
                                        reply.errorMessage().toStdString());
                             });
                             return;
                         }
                         // An older portal may make the request at a path of its own.
                         const QList<QVariant> a = reply.arguments();
                         if (!a.isEmpty()) {
                             const QString at = qdbus_cast<QDBusObjectPath>(a[0]).path();
                             if (!at.isEmpty() && at != path)
                                 listen(at);
                         }
                     });
}

std::string response_problem(uint code, const char* what) {
    if (code == 0)
        return {};
    if (code == 1)
        return portal_permission_needed;
    return std::string("the desktop refused ") + what + " (response " + std::to_string(code) + ")";
}

// A call on the open session from any thread, waiting for its reply; false without a
// session or when the call fails (said once).
// A call on the open session from any thread; false without a session. With `wait`, the
// call waits for the reply and is false when it fails (said once); without, it is only
// sent. Calls from one connection reach the portal in order, so a click's move need not
// wait: the reply to its press says that both were taken. (Presses and releases must each
// wait: GNOME loses some of those sent without waiting, 79 of 428 in 5 s at 10 ms here.)
bool notify(const char* method, QList<QVariant> args, bool wait = true) {
    Session& s = session();
    QString handle;
    {
        std::lock_guard lock(s.mutex);
        handle = s.handle;
    }
    if (handle.isEmpty())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(desktop_service, desktop_path, remote_iface,
                                                       QString::fromLatin1(method));
    args.prepend(QVariantMap{});
    args.prepend(QVariant::fromValue(QDBusObjectPath(handle)));
    call.setArguments(args);
    if (!wait)
        return QDBusConnection::sessionBus().send(call);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    if (!s.call_failure_said.exchange(true))
        std::fprintf(stderr, "varnok: the desktop refused %s: %s\n", method,
                     reply.errorMessage().toLocal8Bit().constData());
    return false;
}

void press_key_code(int code, bool down) {
    notify("NotifyKeyboardKeycode",
           {QVariant::fromValue(qint32(code)), QVariant::fromValue(uint(down))});
}

void click_button(Button b) {
    const int code = b == Button::left ? btn_left : b == Button::right ? btn_right : btn_middle;
    if (notify("NotifyPointerButton",
               {QVariant::fromValue(qint32(code)), QVariant::fromValue(uint(1))}))
        notify("NotifyPointerButton",
               {QVariant::fromValue(qint32(code)), QVariant::fromValue(uint(0))});
}

void move_to(Point p) {
    std::optional<StreamPoint> target;
    {
        std::lock_guard lock(session().mutex);
        target = stream_point(session().streams, p);
    }
    if (target)
        notify("NotifyPointerMotionAbsolute",
               {QVariant::fromValue(uint(target->node)), QVariant::fromValue(target->x),
                QVariant::fromValue(target->y)},
               false);
}

// What watches the open session (UI thread only): its Closed signal, and the portal
// service going away. Both go with the session.
struct SessionWatch {
    std::unique_ptr<SignalSink> closed;
    std::unique_ptr<QDBusServiceWatcher> service;
};

SessionWatch& session_watch() {
    static SessionWatch w;
    return w;
}

// The desktop ended the session (the user stopped it in the shell, say).
void watch_session_end(const QString& handle, std::function<void(const std::string&)> closed) {
    SessionWatch& w = session_watch();
    w.closed = std::make_unique<SignalSink>([handle, closed](const QDBusMessage&) {
        {
            std::lock_guard lock(session().mutex);
            if (session().handle != handle)
                return;
            session().handle.clear();
            session().streams.clear();
        }
        portal_screen_stop();
        // The watch goes once this signal has returned.
        QTimer::singleShot(0, [] { session_watch() = {}; });
        closed("the desktop ended remote control");
    });
    QDBusConnection::sessionBus().connect(
        desktop_service, handle, QStringLiteral("org.freedesktop.portal.Session"),
        QStringLiteral("Closed"), w.closed.get(), SLOT(take(QDBusMessage)));
    // The portal service gone: no session can come back; the process ends as when the
    // display server goes.
    w.service =
        std::make_unique<QDBusServiceWatcher>(desktop_service, QDBusConnection::sessionBus(),
                                              QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(w.service.get(), &QDBusServiceWatcher::serviceUnregistered,
                     [] { end_for_lost_server("varnok: lost the desktop portal; ending\n"); });
}

// Ends a session of ours that cannot be used (it would go on sharing the screen).
void close_session(const QString& handle) {
    QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
        desktop_service, handle, QStringLiteral("org.freedesktop.portal.Session"),
        QStringLiteral("Close")));
}

// The screen through the session's streams; failures are said and leave clicking as it is.
void start_reading_the_screen(const QString& handle, const std::vector<PortalStream>& streams) {
    QDBusMessage call = QDBusMessage::createMethodCall(desktop_service, desktop_path, cast_iface,
                                                       QStringLiteral("OpenPipeWireRemote"));
    call.setArguments({QVariant::fromValue(QDBusObjectPath(handle)), QVariantMap{}});
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, call_deadline_ms);
    std::string error;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error = reply.errorMessage().toStdString();
    } else {
        const int fd =
            fcntl(qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments()[0]).fileDescriptor(),
                  F_DUPFD_CLOEXEC, 3);
        if (fd < 0)
            error = "no PipeWire connection in the answer";
        else
            portal_screen_start(fd, streams, error);
    }
    if (!error.empty())
        std::fprintf(stderr, "varnok: cannot read the screen: %s\n", error.c_str());
}

// One global shortcut as the portal takes it: an id and its properties.
struct Shortcut {
    QString id;
    QVariantMap properties;
};

// Hands activations to `on_key` on a thread of its own, in order: the hotkey dispatch may
// wait for the UI thread, where D-Bus signals arrive.
struct KeyQueue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<KeyId> keys;
};

std::shared_ptr<KeyQueue> start_key_thread(std::function<void(KeyId)> on_key) {
    auto q = std::make_shared<KeyQueue>();
    std::thread([q, on_key = std::move(on_key)] {
        for (;;) {
            std::unique_lock lock(q->mutex);
            q->ready.wait(lock, [&] { return !q->keys.empty(); });
            const KeyId key = q->keys.front();
            q->keys.pop_front();
            lock.unlock();
            on_key(key);
        }
    }).detach();
    return q;
}

} // namespace
} // namespace varnok::platform

Q_DECLARE_METATYPE(varnok::platform::Shortcut)

QDBusArgument& operator<<(QDBusArgument& arg, const varnok::platform::Shortcut& s) {
    arg.beginStructure();
    arg << s.id << s.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, varnok::platform::Shortcut& s) {
    arg.beginStructure();
    arg >> s.id >> s.properties;
    arg.endStructure();
    return arg;
}

namespace varnok::platform {

bool portal_offers_global_shortcuts() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        desktop_service, desktop_path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get.setArguments({shortcuts_iface, QStringLiteral("version")});
    return QDBusConnection::sessionBus().call(get, QDBus::Block, call_deadline_ms).type() ==
           QDBusMessage::ReplyMessage;
}

HotkeySource portal_hotkey_source(std::function<void(KeyId)> on_key, std::string not_here) {
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    struct State {
        HotkeyKeys keys;
        bool asked = false;
        std::shared_ptr<KeyQueue> queue;
    };
    auto state = std::make_shared<State>();
    state->queue = start_key_thread(std::move(on_key));
    HotkeySource source;
    source.keys_set_elsewhere =
        "The hotkeys are the desktop's global shortcuts for Varnok: change them in the "
        "desktop's settings (System Settings, Shortcuts).";
    source.bind = [state, not_here](const HotkeyKeys& keys, std::string&) {
        state->keys = keys;
        if (state->asked)
            return true;
        state->asked = true;
        QList<Shortcut> shortcuts;
        auto propose = [&](const char* id, const char* description, KeyId key) {
            shortcuts.append(
                {QString::fromLatin1(id),
                 {{QStringLiteral("description"), QString::fromLatin1(description)},
                  {QStringLiteral("preferred_trigger"),
                   QString::fromStdString(keysym_name(key).value_or(key_name(key)))}}});
        };
        propose("start", "Start clicking (or stop, when it is also the stop key)", keys.start);
        if (keys.stop != keys.start)
            propose("stop", "Stop clicking", keys.stop);
        if (keys.stealth != keys.start && keys.stealth != keys.stop)
            propose("stealth", "Hide or show Varnok", keys.stealth);
        // One fixed session name: the desktop keeps the user's own keys for it.
        request(
            shortcuts_iface, QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), QStringLiteral("varnok_hotkeys")},
             {QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts)}},
            call_deadline_ms,
            [state, not_here](uint code, const QVariantMap& results) {
                const QString handle = results.value(QStringLiteral("session_handle")).toString();
                if (code != 0 || handle.isEmpty()) {
                    std::fprintf(stderr, "varnok: global hotkeys are off: %s\n", not_here.c_str());
                    return;
                }
                auto* sink = new SignalSink([state, handle](const QDBusMessage& m) {
                    const QList<QVariant> a = m.arguments();
                    if (a.size() < 2 || qdbus_cast<QDBusObjectPath>(a[0]).path() != handle)
                        return;
                    const QString id = a[1].toString();
                    const KeyId key = id == QLatin1String("start")     ? state->keys.start
                                      : id == QLatin1String("stop")    ? state->keys.stop
                                      : id == QLatin1String("stealth") ? state->keys.stealth
                                                                       : 0;
                    if (key == 0)
                        return;
                    {
                        std::lock_guard lock(state->queue->mutex);
                        state->queue->keys.push_back(key);
                    }
                    state->queue->ready.notify_one();
                });
                QDBusConnection::sessionBus().connect(desktop_service, desktop_path,
                                                      shortcuts_iface, QStringLiteral("Activated"),
                                                      sink, SLOT(take(QDBusMessage)));
            },
            [not_here](const std::string& why) {
                std::fprintf(stderr, "varnok: global hotkeys are off: %s (%s)\n", why.c_str(),
                             not_here.c_str());
            });
        return true;
    };
    source.unbind = [](std::string&) {};
    return source;
}

bool portal_available(std::string& why) {
    // The window is a native Wayland window: the compositor must be there.
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string socket_path = display ? display : "";
    if (!socket_path.empty() && socket_path[0] != '/')
        socket_path = std::string(runtime ? runtime : "") + "/" + socket_path;
    struct stat st {};
    if (socket_path.empty() || stat(socket_path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
        why = "no Wayland compositor at \"" + socket_path + "\"";
        return false;
    }
    // A connection of its own: the application object does not exist yet.
    const QString name = QStringLiteral("varnok-probe");
    bool offered = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (!bus.isConnected()) {
            why = "no D-Bus session bus (" + bus.lastError().message().toStdString() + ")";
        } else {
            QDBusMessage get = QDBusMessage::createMethodCall(
                desktop_service, desktop_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"));
            get.setArguments({remote_iface, QStringLiteral("version")});
            const QDBusMessage reply = bus.call(get, QDBus::Block, call_deadline_ms);
            offered = reply.type() == QDBusMessage::ReplyMessage;
            if (!offered)
                why = "the desktop portal offers no remote desktop (" +
                      reply.errorMessage().toStdString() + ")";
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return offered;
}

bool portal_session_open() {
    std::lock_guard lock(session().mutex);
    return !session().handle.isEmpty();
}

namespace {

// The portal's remote desktop version, read without blocking; 0 when it cannot be read.
void read_remote_version(std::function<void(uint)> then) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        desktop_service, desktop_path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get.setArguments({remote_iface, QStringLiteral("version")});
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get, call_deadline_ms));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, [watcher, then](QDBusPendingCallWatcher*) {
            watcher->deleteLater();
            const QDBusMessage reply = watcher->reply();
            uint version = 0;
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                version = qdbus_cast<QDBusVariant>(reply.arguments()[0]).variant().toUInt();
            then(version);
        });
}

// Sessions that persist until the user revokes them (the portal's persist mode 2).
constexpr uint persist_until_revoked = 2;

void open_session(uint version, std::function<void(const std::string&)> done,
                  std::function<void(const std::string&)> closed, RestoreTokens tokens) {
    auto fail = [done](const std::string& why) { done(why); };
    const int deadline = call_deadline_ms;
    const bool restorable = version >= 2;
    QVariantMap device_options{{QStringLiteral("types"), QVariant::fromValue(uint(3))}};
    if (restorable) {
        device_options.insert(QStringLiteral("persist_mode"),
                              QVariant::fromValue(persist_until_revoked));
        if (const std::string token = tokens.load(); !token.empty())
            device_options.insert(QStringLiteral("restore_token"), QString::fromStdString(token));
    }
    request(
        remote_iface, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), next_token()}}, deadline,
        [=](uint code, const QVariantMap& results) {
            if (std::string p = response_problem(code, "a remote control session"); !p.empty())
                return fail(p);
            const QString handle = results.value(QStringLiteral("session_handle")).toString();
            if (handle.isEmpty())
                return fail("the desktop made a session without a name");
            const QVariant at = QVariant::fromValue(QDBusObjectPath(handle));
            request(
                remote_iface, QStringLiteral("SelectDevices"), {at}, device_options, deadline,
                [=](uint code2, const QVariantMap&) {
                    if (std::string p = response_problem(code2, "the keyboard and pointer");
                        !p.empty())
                        return fail(p);
                    request(
                        cast_iface, QStringLiteral("SelectSources"), {at},
                        {{QStringLiteral("types"), QVariant::fromValue(uint(1))},
                         {QStringLiteral("multiple"), true}},
                        deadline,
                        [=](uint code3, const QVariantMap&) {
                            if (std::string p = response_problem(code3, "the screens"); !p.empty())
                                return fail(p);
                            request(
                                remote_iface, QStringLiteral("Start"), {at, QString()}, {},
                                consent_deadline_ms,
                                [=](uint code4, const QVariantMap& started) {
                                    if (std::string p = response_problem(code4, "remote control");
                                        !p.empty())
                                        return fail(p);
                                    // Screen sharing alone (the user left remote
                                    // interaction off) cannot click.
                                    const uint devices =
                                        started.value(QStringLiteral("devices")).toUInt();
                                    // A session that cannot click is closed (it would go
                                    // on sharing the screen) and not restored.
                                    auto unusable = [&](const std::string& why) {
                                        if (restorable)
                                            tokens.save({});
                                        close_session(handle);
                                        fail(why);
                                    };
                                    if ((devices & 2) == 0)
                                        return unusable(portal_permission_needed);
                                    std::vector<PortalStream> streams =
                                        read_streams(started.value(QStringLiteral("streams")));
                                    if (std::string p = streams_problem(streams); !p.empty())
                                        return unusable(p);
                                    // Each token serves once: the new one replaces it.
                                    if (restorable)
                                        tokens.save(started.value(QStringLiteral("restore_token"))
                                                        .toString()
                                                        .toStdString());
                                    start_reading_the_screen(handle, streams);
                                    {
                                        std::lock_guard lock(session().mutex);
                                        session().handle = handle;
                                        session().streams = std::move(streams);
                                        session().call_failure_said = false;
                                    }
                                    watch_session_end(handle, closed);
                                    // GNOME drops the first key of a session: a Shift tap
                                    // takes that place.
                                    press_key_code(key_leftshift, true);
                                    press_key_code(key_leftshift, false);
                                    done({});
                                },
                                fail);
                        },
                        fail);
                },
                fail);
        },
        fail);
}

} // namespace

void portal_open_session(std::function<void(const std::string&)> done,
                         std::function<void(const std::string&)> closed, RestoreTokens tokens) {
    read_remote_version([=](uint version) { open_session(version, done, closed, tokens); });
}

Mouse portal_mouse() {
    return {
        .position = [] { return std::optional<Point>{}; },
        .set_position = move_to,
        .move_by =
            [](std::int64_t dx, std::int64_t dy) {
                notify("NotifyPointerMotion",
                       {QVariant::fromValue(double(dx)), QVariant::fromValue(double(dy))});
            },
        .click = click_button,
        .double_click =
            [](Button b) {
                click_button(b);
                click_button(b);
            },
    };
}

Keyboard portal_keyboard() {
    auto code = [](Key k) { return k == Key::shift ? key_leftshift : key_leftalt; };
    return {
        .press = [code](Key k) { press_key_code(code(k), true); },
        .release = [code](Key k) { press_key_code(code(k), false); },
    };
}

} // namespace varnok::platform

#include "portal.moc"
