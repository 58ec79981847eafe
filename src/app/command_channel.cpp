#include "app/command_channel.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/profile_commands.h"
#include "app/tray_commands.h"
#include "core/instance.h"
#include "core/paths.h"
#include "core/report.h"
#include "storage/persist.h"

namespace varnok {
namespace {

// Connections read at once; more are closed unanswered until one ends.
constexpr int kMostConnections = 8;
// How long a command waits for the running program's answer (it may be starting).
constexpr int kAnswerWaitMs = 20000;

// One connection: its bytes so far, its notifier and its deadline.
struct Connection {
    int fd = -1;
    std::string bytes = {};
    QSocketNotifier* notifier = nullptr;
    QTimer* deadline = nullptr;
};

struct Server {
    App* app = nullptr;
    int open = 0;
    // Connections closed unanswered and refused since the last report: said once, with
    // their count, a few seconds after the first (a flood writes one line, not thousands).
    int closed_busy = 0;
    int refused_others = 0;
    QTimer* report = nullptr;
};

constexpr int kReportAfterMs = 3000;

void report_later(Server& s) {
    if (!s.report) {
        s.report = new QTimer(qApp);
        s.report->setSingleShot(true);
        Server* sp = &s;
        QObject::connect(s.report, &QTimer::timeout, s.report, [sp] {
            if (sp->refused_others > 0)
                report_error(std::to_string(sp->refused_others) +
                             " command(s) from another user refused");
            if (sp->closed_busy > 0)
                report_error("too many command connections at once: " +
                             std::to_string(sp->closed_busy) + " closed unanswered");
            sp->refused_others = sp->closed_busy = 0;
        });
    }
    if (!s.report->isActive())
        s.report->start(kReportAfterMs);
}

void answer(int fd, const std::string& reply) {
    const std::string line = reply + "\n";
    // Short: it fits the socket's buffer; a client that reads nothing loses it.
    [[maybe_unused]] const ssize_t n =
        send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void finish(Server& s, Connection* c) {
    c->notifier->setEnabled(false);
    c->notifier->deleteLater();
    c->deadline->stop();
    c->deadline->deleteLater();
    close(c->fd);
    delete c;
    --s.open;
}

void on_readable(Server& s, Connection* c) {
    char buf[kLongestRequest];
    const ssize_t n = recv(c->fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) { // closed before a whole line: nothing to answer
        finish(s, c);
        return;
    }
    c->bytes.append(buf, static_cast<std::size_t>(n));
    std::string_view line;
    switch (received(c->bytes, line)) {
    case Received::more:
        return;
    case Received::too_long:
        answer(c->fd, "error the command is too long");
        break;
    case Received::line: {
        const std::optional<Request> r = read_request(line);
        answer(c->fd, r ? carry_out(*s.app, *r) : "error not a command");
        break;
    }
    }
    finish(s, c);
}

void on_connection(Server& s, int listener) {
    for (;;) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (!peer_is_this_user(fd)) {
            answer(fd, "error refused: another user");
            close(fd);
            ++s.refused_others;
            report_later(s);
            continue;
        }
        if (s.open >= kMostConnections) {
            close(fd);
            ++s.closed_busy;
            report_later(s);
            continue;
        }
        ++s.open;
        auto* c = new Connection{.fd = fd};
        Server* sp = &s;
        c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(c->notifier, &QSocketNotifier::activated, c->notifier,
                         [sp, c] { on_readable(*sp, c); });
        c->deadline = new QTimer;
        c->deadline->setSingleShot(true);
        QObject::connect(c->deadline, &QTimer::timeout, c->deadline, [sp, c] {
            answer(c->fd, "error no command in time");
            finish(*sp, c);
        });
        c->deadline->start(kCommandWaitMs);
    }
}

int signal_pipe[2] = {-1, -1};

extern "C" void on_end_signal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(signal_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

std::optional<int> before_start(int argc, char** argv, std::string& socket_path) {
    const Arguments parsed = read_arguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "varnok: %s; %s\n", parsed.error.c_str(), kUsageLine);
        return 2;
    }
    const Request& r = parsed.request;
    if (r.command == Command::help || r.command == Command::version) {
        std::fputs((r.command == Command::help ? help_text() : version_text()).c_str(), stdout);
        return 0;
    }
    std::string error;
    const std::optional<std::string> folder = channel_folder(std::getenv("XDG_RUNTIME_DIR"), error);
    if (!folder) {
        report_error(error);
        return 1;
    }
    const std::string base =
        join_path(*folder, instance_name(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")));
    socket_path = base + ".sock";
    const bool starts = r.command == Command::none || r.command == Command::show;
    switch (take_instance_lock(base + ".lock", error)) {
    case LockResult::failed:
        report_error(error);
        return 1;
    case LockResult::held:
        if (starts)
            return std::nullopt;
        report_error("not running");
        return 1;
    case LockResult::taken:
        break;
    }
    const Request sent = r.command == Command::none ? Request{.command = Command::show} : r;
    // The holder may be another command that tried the lock an instant before (it lets
    // go at once): then the lock is taken here, and this is the only program.
    bool became_holder = false;
    const std::optional<std::string> reply =
        ask_running(socket_path, request_line(sent), kAnswerWaitMs, error, [&] {
            std::string ignored;
            became_holder = take_instance_lock(base + ".lock", ignored) == LockResult::held;
            return became_holder;
        });
    if (!reply && became_holder) {
        if (starts)
            return std::nullopt;
        report_error("not running");
        return 1;
    }
    if (!reply) {
        report_error(error);
        return 1;
    }
    if (reply->rfind("error ", 0) == 0) {
        report_error(reply->substr(6));
        return 1;
    }
    if (reply->rfind("ok", 0) != 0) {
        report_error("an answer not understood: " + *reply);
        return 1;
    }
    if (r.command == Command::none)
        std::puts("varnok: already running; its window is shown");
    else if (reply->size() > 3)
        std::puts(reply->c_str() + 3);
    return 0;
}

std::string carry_out(App& a, const Request& r) {
    App* app = &a;
    // Run from the event loop once the reply is sent: a command may open a box, which
    // waits in an event loop of its own, or end the program.
    auto later = [](std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); };
    switch (r.command) {
    case Command::toggle:
        later([app] { toggle_when_free(*app); });
        return "ok";
    case Command::start:
        later([app] { start_when_free(*app); }); // nothing while a run or playback goes on
        return "ok";
    case Command::stop:
        later([app] { stop_when_free(*app); });
        return "ok";
    case Command::stealth:
        later([app] { toggle_stealth(*app); });
        return "ok";
    case Command::show:
        later([app] { show_app(*app); });
        return "ok";
    case Command::profile: {
        QListWidget* list = a.pages.profile_listbox;
        refresh_profile_list(list, a.SETTINGS_DIRS);
        const QList<QListWidgetItem*> found =
            list->findItems(QString::fromStdString(r.profile), Qt::MatchExactly);
        if (found.isEmpty())
            return "error no profile named '" + r.profile + "'";
        list->clearSelection();
        found.first()->setSelected(true);
        list->setCurrentItem(found.first());
        // Loaded now, so that the answer tells how it went; the box comes after the answer,
        // and not at all over a box already open (each would wait inside the last one).
        std::string error;
        if (!load_named_profile(a.form, a.SETTINGS_DIRS, r.profile, error))
            return "error " + error;
        if (r.profile != "Default")
            later([app, name = r.profile] {
                if (!QApplication::activeModalWidget())
                    say_profile_loaded(app->window.app, name);
            });
        return "ok";
    }
    case Command::status:
        return "ok " + a.window.lbl_status->text().toStdString() + " " +
               std::to_string(a.run.clicks_made.load());
    case Command::quit:
        later([app] { quit_app(*app); });
        return "ok";
    case Command::none:
    case Command::help:
    case Command::version:
        break;
    }
    return "error not a command";
}

void serve_commands(App& a, int fd) {
    auto* s = new Server{.app = &a};
    auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    QObject::connect(n, &QSocketNotifier::activated, n, [s, fd] { on_connection(*s, fd); });
}

void end_on_signals(App& a) {
    App* app = &a;
    auto end = [app] {
        static bool ending = false; // a second signal during the save changes nothing
        if (ending)
            return;
        ending = true;
        quit_app(*app);
    };
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signal_pipe) == 0) {
        auto* n = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(n, &QSocketNotifier::activated, n, [end] {
            char buf[16];
            while (read(signal_pipe[0], buf, sizeof buf) > 0) {
            }
            end();
        });
        struct sigaction act {};
        act.sa_handler = on_end_signal;
        sigemptyset(&act.sa_mask);
        act.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGHUP, SIGINT})
            sigaction(sig, &act, nullptr);
    } else {
        report_error("cannot watch for the signals that end the program");
    }
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                     [app](QSessionManager&) { save_app_settings(*app); });
}

} // namespace varnok
