#pragma once

namespace support {

// The library's globals as a program finds them at start: black and white,
// console mode, no active screen, no status window, an empty allocation table.
void ResetLibrary();

}  // namespace support
