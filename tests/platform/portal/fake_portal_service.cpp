// The tests' portal as a program of its own, for end-to-end tests: it serves the session
// bus it is given (DBUS_SESSION_BUS_ADDRESS), prints each call it gets as "call METHOD
// ARGS..." on standard output (an options map as KEY=VALUE), and reads commands on
// standard input: "close" ends the open session as a desktop does when the user stops it.
// Usage: fake_portal_service [--version N]   (N: remote desktop's version, 1 by default)
#include <QCoreApplication>
#include <QDBusArgument>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>

#include "platform/portal/fake_portal.h"

int main(int argc, char** argv) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address) {
        std::fprintf(stderr, "fake_portal_service: no DBUS_SESSION_BUS_ADDRESS\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    varnok::test::FakeAnswers answers;
    if (argc == 3 && std::string(argv[1]) == "--version")
        answers.version = static_cast<uint>(std::atoi(argv[2]));
    varnok::test::fake_answer(answers);
    varnok::test::start_fake_portal(QString::fromUtf8(address));
    QTimer print;
    QObject::connect(&print, &QTimer::timeout, [] {
        for (const varnok::test::FakeCall& c : varnok::test::fake_calls()) {
            QString line = QStringLiteral("call ") + c.method;
            for (const QVariant& v : c.args) {
                if (v.canConvert<QString>()) {
                    line += QLatin1Char(' ') + v.toString();
                    continue;
                }
                const QVariantMap options = qdbus_cast<QVariantMap>(v);
                for (auto it = options.begin(); it != options.end(); ++it)
                    line += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value().toString();
            }
            std::printf("%s\n", line.toUtf8().constData());
        }
        std::fflush(stdout);
    });
    print.start(20);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command)) {
            input.setEnabled(false);
            return;
        }
        if (command == "close")
            varnok::test::fake_close_session();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
