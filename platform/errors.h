// The platform's failures as values, their texts in one table, and the one
// function that reports a failure and ends the program.
#pragma once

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

// Reports "program: message" on standard error, puts the terminals back and
// ends the program with status 1; KORVEL_SESSION_ENDED and
// KORVEL_SESSION_IDLE end it with status 0 and no message.
[[noreturn]] void Fail(KorvelError error, std::initializer_list<std::string_view> subjects, int err = 0);
[[noreturn]] inline void Fail(KorvelError error, std::string_view subject, int err = 0)
{
    Fail(error, {subject}, err);
}

}  // namespace plat
