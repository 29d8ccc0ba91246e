// The way from the library to one terminal (the console, or the remote
// terminal on a line): the library's bytes, code page 437 text and escape
// sequences, put into that terminal's character set and gathered for the
// writer, which sends them at the flush points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "charset.h"
#include "fd_stream.h"

namespace plat {

class TermOutput {
public:
    TermOutput(FdWriter* out, Charset charset);

    void Put(uint8_t b)
    {
        if (utf8_ && b >= 0x80)
            PutUtf8(b);
        else
            out_->Put(b);
    }
    void Put(const char* p, size_t n);

    // A flush point: before a wait for a key, a delay, and at exit.
    void Flush() { out_->Flush(); }
    size_t Pending() const { return out_->Pending(); }
    void Quiet() { out_->Quiet(); }
    FdWriter& writer() { return *out_; }

private:
    void PutUtf8(uint8_t b);

    FdWriter* out_;
    bool utf8_;
};

}  // namespace plat
