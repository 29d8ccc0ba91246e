// A LinuxPlatform whose console is two pipes held by the test: the test
// types into the keyboard pipe and reads what the program showed from the
// screen pipe. With `packets` set the screen is a packet socket instead,
// where each write(2) of the program arrives as one packet.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "linux_platform.h"
#include "korvel/linux.h"
#include "korvel/platform.h"

// How a program ends once a key read has answered that the session ended,
// as korvel's own does: the terminal given back, a failure's line on
// standard error, the status KorvelLinuxEnded gives (97 when it says the
// session goes on).
[[noreturn]] inline void EndAsKorvelDoes()
{
    char why[256];
    int status = KorvelLinuxEnded(why, sizeof why);
    KorvelLinuxStop();
    if (why[0] != '\0')
        std::fprintf(stderr, "%s\n", why);
    std::exit(status < 0 ? 97 : status);
}

// What comes out of fd until `enough` says so or nothing comes for 5 s.
template <typename Enough>
std::string ReadUntil(int fd, Enough enough)
{
    std::string got;
    while (!enough(got)) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0)
            break;
        char buf[65536];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

// The settings of a program started with an empty environment.
inline plat::Settings DefaultSettings()
{
    KorvelLinuxSettings in;
    KorvelLinuxDefaults(&in);
    in.charset = KORVEL_CHARSET_CP437;
    plat::Settings s;
    std::string why;
    if (!plat::MakeSettings(in, &s, &why))
        ADD_FAILURE() << why;
    return s;
}

// The settings a program gets from the environment as it is now: the
// defaults, KorvelLinuxFromEnv, MakeSettings, each expected to succeed.
inline plat::Settings SettingsFromEnv()
{
    KorvelLinuxSettings s;
    KorvelLinuxDefaults(&s);
    char why[128] = "";
    EXPECT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_OK) << why;
    plat::Settings made;
    std::string reason;
    EXPECT_TRUE(plat::MakeSettings(s, &made, &reason)) << reason;
    return made;
}

// A fresh pty's master side, its slave's path in *slave_path; -1 when no
// pty can be had.
inline int OpenPtyMaster(std::string* slave_path)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return -1;
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        close(master);
        return -1;
    }
    *slave_path = ptsname(master);
    return master;
}

class ConsolePipes : public ::testing::Test {
protected:
    void TearDown() override
    {
        plat::Install(nullptr);
        platform.reset();
        for (int* fd : {&kb_[0], &kb_[1], &screen_[0], &screen_[1]})
            if (*fd >= 0)
                close(*fd);
    }

    // The platform as the program would see it, with `settings` and the
    // console's charset given ("utf8", "ascii" or "cp437").
    plat::LinuxPlatform& Make(const char* charset = "utf8")
    {
        const std::string c = charset;
        settings.charset = c == "utf8"    ? plat::Charset::kUtf8
                           : c == "ascii" ? plat::Charset::kAscii
                                          : plat::Charset::kCp437;
        if (pipe2(kb_, O_CLOEXEC) != 0 ||
            (packets ? socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, screen_) : pipe2(screen_, O_CLOEXEC)) != 0)
            ADD_FAILURE() << "pipe";
        fcntl(screen_[0], F_SETFL, O_NONBLOCK);
        settings.console_in = kb_[0];
        settings.console_out = screen_[1];
        platform = std::make_unique<plat::LinuxPlatform>(settings);
        plat::Install(platform.get());
        return *platform;
    }

    void Type(const std::string& bytes)
    {
        ASSERT_EQ(write(kb_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    void EndInput()
    {
        close(kb_[1]);
        kb_[1] = -1;
    }

    // Everything that has reached the screen so far.
    std::string Shown()
    {
        std::string s;
        char buf[65536];
        ssize_t n;
        while ((n = read(screen_[0], buf, sizeof buf)) > 0)
            s.append(buf, static_cast<size_t>(n));
        return s;
    }

    // Each write that has reached the screen so far, with `packets` set.
    std::vector<std::string> Writes()
    {
        std::vector<std::string> writes;
        char buf[65536];
        ssize_t n;
        while ((n = read(screen_[0], buf, sizeof buf)) > 0)
            writes.emplace_back(buf, static_cast<size_t>(n));
        return writes;
    }

    plat::Settings settings = DefaultSettings();
    bool packets = false;
    std::unique_ptr<plat::LinuxPlatform> platform;

private:
    int kb_[2] = {-1, -1};
    int screen_[2] = {-1, -1};
};

// COM1 on the slave side of a fresh pty; the test is the far end on the
// master side. The console is on pipes, out of the way.
class PtyLine : public ConsolePipes {
protected:
    void SetUp() override
    {
        master_ = OpenPtyMaster(&slave_path_);
        ASSERT_GE(master_, 0);
        settings.lines[0].path = slave_path_;
    }
    void TearDown() override
    {
        ConsolePipes::TearDown();
        if (master_ >= 0)
            close(master_);
    }

    int master_ = -1;
    std::string slave_path_;
};
