// A desktop portal of the tests' own: a small D-Bus service that owns the portal's name on
// a private bus and answers the remote desktop and screen-cast calls as told, keeping
// every call it was sent.
#pragma once

#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace varnok::test {

struct FakeStream {
    uint node = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// What the fake does; set before a session is opened.
struct FakeAnswers {
    uint version = 1;                   // RemoteDesktop's version property
    std::map<QString, uint> codes;      // a request method's response code (0 when absent)
    std::map<QString, QString> refused; // a method answered with this D-Bus error instead
    std::map<QString, bool> silent;     // a request method whose response never comes
    uint devices = 3;                   // Start's granted devices (1 keyboard, 2 pointer)
    bool streams_missing = false;       // Start's results without "streams"
    std::vector<FakeStream> streams{{40, 0, 0, 1280, 720}};
};

struct FakeCall {
    QString method;
    QList<QVariant> args;
};

// Starts the service on the bus at `address` (its own connection and thread).
void start_fake_portal(const QString& address);
// Leaves the bus, before the application object goes.
void stop_fake_portal();

void fake_answer(const FakeAnswers& answers);
// Every call since the last time, in order; the list is emptied.
std::vector<FakeCall> fake_calls();
// Sends the open session's Closed signal, as when the user ends it in the shell.
void fake_close_session();

} // namespace varnok::test
