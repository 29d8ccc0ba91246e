/* SPDX-License-Identifier: MIT */
// Puts every terminal the program changed back as it found it, on every way
// out: normal exit (atexit), a hang-up, a terminating or crash signal. The
// signal path only calls async-signal-safe functions on fixed storage.
#pragma once

#include <termios.h>

namespace plat::tty {

// Remembers fd's settings as they are now. reset_fd, when not -1, gets an
// attribute reset when the settings are put back (at exit, on a fatal signal
// or a hang-up, and for a stop), and with charset_reset the ASCII character
// set too (after DEC line drawing). False when fd is not a
// terminal or every slot is taken.
bool Save(int fd, int reset_fd, bool charset_reset = false);
// Applies settings to a saved terminal and remembers them, so that they can
// be applied again after the program was stopped and continued.
bool Set(int fd, const termios& settings);
bool Saved(int fd);
// Puts a saved terminal back now and forgets it (its descriptor is about to
// be closed, or its platform taken down); with reset, after the attribute
// reset it gets at exit, when the program changed it.
void Release(int fd, bool reset = false);

// Once per process: atexit and the signal handlers. exit_hook runs first at
// exit (to send buffered output); hangup_message (one line) goes to
// standard error when the terminal hangs up, and the status is then 1.
void InstallHandlers(void (*exit_hook)(), const char* hangup_message);

// What happened to the terminal while the program waited: it was continued
// after a stop (raw mode is already applied again; attributes and character
// set are whatever the stop or the shell left), or the window's size
// changed. EventFd() becomes readable when an event is pending, so that a
// wait in poll ends for it; TakeEvents() returns them and starts afresh.
enum Event : unsigned { kContinued = 1, kResized = 2, kHungUp = 4 };
// While on, a hang-up (SIGHUP) is an event for the wait to end the session
// with, instead of ending the program at once.
void HangupAsEvent(bool on);
int EventFd();
unsigned TakeEvents();
// An event is pending (without taking it): cheap enough for every key.
bool EventsPending();

// Ends the program: the line (if any) on standard error, the terminals put
// back with attributes reset, and the status.
[[noreturn]] void Quit(int status, const char* line);

}  // namespace plat::tty
