/* SPDX-License-Identifier: MIT */
// The platform's failures as values, their texts in one table, and the one
// function through which the platform ends the program.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "korvel/linux.h"

namespace plat {

// The smallest terminal the library's screens fit, as the
// KORVEL_ERR_TERMINAL_SMALL message says.
constexpr int kMinCols = 80;
constexpr int kMinRows = 24;

// The running program's name, as messages begin with it.
std::string Program();

// The subjects fill the error's message in turn ("cannot open COM1 line
// /dev/x"); a non-zero err adds its strerror text. No program name.
std::string ErrorMessage(KorvelError error, std::initializer_list<std::string_view> subjects, int err = 0);
inline std::string ErrorMessage(KorvelError error, std::string_view subject, int err = 0)
{
    return ErrorMessage(error, {subject}, err);
}

// The line sent on a line whose idle limit has passed, before it closes.
std::string IdleNotice(std::string_view line, unsigned seconds);

// What stops the program, recorded where it is found and handed up to the
// platform's entry points, which leave through Leave. A failure has an
// error and its message; a session that its user ended (the connection
// closed, the idle limit passed) and ^C are no failures.
class Stop {
public:
    enum class Kind : uint8_t { kNone, kFailure, kSessionClosed, kSessionIdle, kInterrupted };

    Stop() = default;
    static Stop Failure(KorvelError error, std::initializer_list<std::string_view> subjects, int err = 0)
    {
        return Stop(Kind::kFailure, error, ErrorMessage(error, subjects, err));
    }
    static Stop Failure(KorvelError error, std::string_view subject, int err = 0)
    {
        return Failure(error, {subject}, err);
    }
    // A failure whose message is already written.
    static Stop Reported(KorvelError error, std::string message) { return Stop(Kind::kFailure, error, std::move(message)); }
    static Stop SessionClosed() { return Stop(Kind::kSessionClosed, KORVEL_OK, {}); }
    static Stop SessionIdle() { return Stop(Kind::kSessionIdle, KORVEL_OK, {}); }
    static Stop Interrupted() { return Stop(Kind::kInterrupted, KORVEL_OK, {}); }

    explicit operator bool() const { return kind_ != Kind::kNone; }
    Kind kind() const { return kind_; }
    KorvelError error() const { return error_; }
    const std::string& message() const { return message_; }

    // Keeps the first cause: what follows from it (a write that fails after
    // a hang-up) does not replace it.
    void Note(Stop s)
    {
        if (kind_ == Kind::kNone)
            *this = std::move(s);
    }

private:
    Stop(Kind kind, KorvelError error, std::string message) : kind_(kind), error_(error), message_(std::move(message)) {}

    Kind kind_ = Kind::kNone;
    KorvelError error_ = KORVEL_OK;
    std::string message_;
};

// The status the program ends with for a stop: 1 for a failure, 0 for a
// session its user ended, 130 for ^C.
int ExitStatus(const Stop& stop);

// The one way out: puts every terminal back and ends the program. A failure
// writes "program: message" on standard error and ends with status 1; a
// session's end with status 0 and ^C with 130, saying nothing.
[[noreturn]] void Leave(const Stop& stop);

}  // namespace plat
