// A LinuxPlatform whose console is two pipes held by the test: the test
// types into the keyboard pipe and reads what the program showed from the
// screen pipe.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "linux_platform.h"
#include "platform.h"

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

    // The platform as the program would see it, with UI_CHARSET given.
    plat::LinuxPlatform& Make(const char* charset = "utf8")
    {
        setenv("UI_CHARSET", charset, 1);
        if (pipe2(kb_, O_CLOEXEC) != 0 || pipe2(screen_, O_CLOEXEC) != 0)
            ADD_FAILURE() << "pipe";
        fcntl(screen_[0], F_SETFL, O_NONBLOCK);
        platform = std::make_unique<plat::LinuxPlatform>(kb_[0], screen_[1]);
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

    std::unique_ptr<plat::LinuxPlatform> platform;

private:
    int kb_[2] = {-1, -1};
    int screen_[2] = {-1, -1};
};
