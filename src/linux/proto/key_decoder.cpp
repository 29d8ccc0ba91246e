/* SPDX-License-Identifier: MIT */
#include "key_decoder.h"

namespace plat {

// Needs HasKey() to be true: front() on an empty deque is undefined.
int KeyDecoder::NextKey()
{
    int v = out_.front();
    out_.pop_front();
    return v;
}

void KeyDecoder::Take(const KeyEvents& events)
{
    for (const KeyEvent& e : events) {
        switch (e.kind) {
        case KeyEvent::Kind::kByte:
            if (e.byte == 0) {
                // Ctrl-@, as the PC keyboard reports it
                out_.push_back(0);
                out_.push_back(3);
            } else {
                out_.push_back(e.byte);
            }
            break;
        case KeyEvent::Kind::kEscape: out_.push_back(27); break;
        case KeyEvent::Kind::kLineKey: break;  // no PC key gives it
        case KeyEvent::Kind::kKey:
            out_.push_back(0);
            out_.push_back(keys::ScanFor(e.key, e.mods));
            break;
        }
    }
}

}  // namespace plat
