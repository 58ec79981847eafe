// Test entry for the portal session's tests: a private D-Bus daemon, the fake portal on it,
// and the program's side as the session bus's client.
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/portal/fake_portal.h"

extern char** environ;

namespace {

// A dbus-daemon of our own; its address, or empty.
std::string start_bus(pid_t& pid) {
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                    const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"), nullptr};
    const int failed = posix_spawnp(&pid, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string address;
    char c;
    while (!failed && read(out[0], &c, 1) == 1 && c != '\n')
        address += c;
    close(out[0]);
    return address;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    pid_t bus_pid = 0;
    const std::string address = start_bus(bus_pid);
    if (address.empty()) {
        std::fprintf(stderr, "cannot start dbus-daemon\n");
        return 2;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    int status;
    {
        QCoreApplication app(argc, argv);
        varnok::test::start_fake_portal(QString::fromStdString(address));
        status = RUN_ALL_TESTS();
        varnok::test::stop_fake_portal();
    }
    kill(bus_pid, SIGTERM);
    waitpid(bus_pid, nullptr, 0);
    return status;
}
