#include "core/instance.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "temp_dir.h"

using namespace varnok;
using varnok::test::TempDir;

TEST(instance, name_per_display) {
    struct Case {
        const char* x;
        const char* wayland;
        const char* name;
    };
    for (const Case& c : {
             Case{":0", nullptr, "varnok-_0"},
             Case{":0.0", nullptr, "varnok-_0"},
             Case{":12.1", "wayland-0", "varnok-_12"},
             Case{"localhost:10.0", nullptr, "varnok-localhost_10"},
             Case{"host.example:3", nullptr, "varnok-host_example_3"},
             Case{"../../x", nullptr, "varnok-______x"},
             Case{nullptr, "wayland-1", "varnok-wayland_1"},
             Case{"", "", "varnok-none"},
             Case{nullptr, nullptr, "varnok-none"},
         })
        EXPECT_EQ(instance_name(c.x, c.wayland), c.name) << (c.x ? c.x : "(unset)");
}

TEST(instance, folder_must_be_the_users_own_and_closed_to_others) {
    TempDir d;
    const std::string good = d.file("good"), open = d.file("open"), link = d.file("link");
    ASSERT_EQ(mkdir(good.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
    d.write("file", "x");
    std::string error;
    EXPECT_EQ(channel_folder(good.c_str(), error), good) << error;
    for (const std::string& bad : {open, link, d.file("file"), d.file("missing")}) {
        error.clear();
        EXPECT_FALSE(channel_folder(bad.c_str(), error).has_value()) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
    // Unset: the first usable of the fallbacks, made closed to others; one taken by
    // another user (a folder or a link planted first) is passed over, with one line.
    error.clear();
    const std::string made = d.file("made"), home_one = d.file("home/.cache/varnok");
    std::optional<std::string> fallback = channel_folder(nullptr, {made, home_one}, error);
    ASSERT_TRUE(fallback.has_value()) << error;
    EXPECT_EQ(*fallback, made);
    struct stat st {};
    ASSERT_EQ(lstat(fallback->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    testing::internal::CaptureStderr();
    fallback = channel_folder(nullptr, {open, link, home_one}, error);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(fallback.has_value()) << error;
    EXPECT_EQ(*fallback, home_one);
    EXPECT_NE(said.find("cannot use " + open), std::string::npos) << said;
    EXPECT_NE(said.find("go through " + home_one), std::string::npos) << said;
    EXPECT_FALSE(channel_folder(nullptr, {open, link}, error).has_value());
    EXPECT_NE(error.find(link), std::string::npos) << error;
    // This process's order: the system's runtime folder when it is there, /tmp, the home.
    const std::vector<std::string> order = fallback_channel_folders("/home/u");
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], "/tmp/varnok-" + std::to_string(getuid()));
    EXPECT_EQ(order.back(), "/home/u/.cache/varnok");
    EXPECT_EQ(fallback_channel_folders(nullptr).back(), "/tmp/varnok-" + std::to_string(getuid()));
}

TEST(instance_as_user, a_folder_another_user_owns_is_refused) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root owns the folder below; run as another user";
    std::string error;
    EXPECT_FALSE(channel_folder("/", error).has_value());
    EXPECT_NE(error.find("another user owns it"), std::string::npos) << error;
}

TEST(instance, the_lock_is_one_holders_and_ends_with_it_however_it_ends) {
    TempDir d;
    const std::string lock = d.file("varnok-_0.lock");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        std::string e;
        const char said = take_instance_lock(lock, e) == LockResult::held ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = write(ready[1], &said, 1);
        pause();
        _exit(0);
    }
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    EXPECT_EQ(said, 'y');
    std::string error;
    EXPECT_EQ(take_instance_lock(lock, error), LockResult::taken);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(take_instance_lock(lock, error), LockResult::held) << error;
    // Held by this process now: another open of it finds it taken.
    EXPECT_EQ(take_instance_lock(lock, error), LockResult::taken);
    EXPECT_EQ(take_instance_lock(d.file("no/such/folder.lock"), error), LockResult::failed);
    close(ready[0]);
    close(ready[1]);
}

// A program starting while another command holds the lock for an instant (it found
// nothing running and is about to say so): the start takes the lock once that command
// lets go, instead of waiting for an answer that never comes.
TEST(instance, a_start_takes_the_lock_a_passing_command_let_go) {
    TempDir d;
    const std::string lock = d.file("varnok-_0.lock");
    std::string error;
    const int passing = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(passing, 0);
    ASSERT_EQ(flock(passing, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(take_instance_lock(lock, error), LockResult::taken);
    std::thread let_go([passing] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        close(passing);
    });
    bool became_holder = false;
    int asked = 0;
    const auto reply = ask_running(d.file("varnok-_0.sock"), "show\n", 20000, error, [&] {
        ++asked;
        std::string ignored;
        became_holder = take_instance_lock(lock, ignored) == LockResult::held;
        return became_holder;
    });
    let_go.join();
    EXPECT_FALSE(reply.has_value());
    EXPECT_TRUE(became_holder);
    EXPECT_NE(error.find("holder ended"), std::string::npos) << error;
    EXPECT_GE(asked, 1);
    // Now this process holds it: another try is refused.
    const int other = open(lock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
}

TEST(instance, a_command_reaches_the_listener_and_brings_its_answer) {
    TempDir d;
    const std::string path = d.file("varnok-_0.sock");
    std::string error;
    // A socket file left by a killed program is replaced.
    const int stale = listen_channel(path, error);
    ASSERT_GE(stale, 0) << error;
    close(stale);
    const int fd = listen_channel(path, error);
    ASSERT_GE(fd, 0) << error;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string received;
    bool same_user = false;
    std::thread server([&] {
        int c = -1;
        while ((c = accept(fd, nullptr, nullptr)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        same_user = peer_is_this_user(c);
        char buf[64];
        ssize_t n;
        while (received.find('\n') == std::string::npos && (n = read(c, buf, sizeof buf)) > 0)
            received.append(buf, static_cast<std::size_t>(n));
        const char reply[] = "ok Status: Running 7\nignored";
        [[maybe_unused]] const ssize_t w = write(c, reply, sizeof reply - 1);
        close(c);
    });
    const std::optional<std::string> reply = ask_running(path, "status\n", 20000, error);
    server.join();
    close(fd);
    EXPECT_EQ(received, "status\n");
    EXPECT_TRUE(same_user);
    ASSERT_TRUE(reply.has_value()) << error;
    EXPECT_EQ(*reply, "ok Status: Running 7");
    // Nobody listening (the file is gone): no answer, said.
    unlink(path.c_str());
    error.clear();
    EXPECT_FALSE(ask_running(path, "status\n", 200, error).has_value());
    EXPECT_FALSE(error.empty());
    // A path too long for a socket address.
    EXPECT_LT(listen_channel(d.file(std::string(200, 'x')), error), 0);
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
}
