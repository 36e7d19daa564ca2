/*
 * Implements the CLAP stream callbacks over std::string. Each callback recovers its object from
 * ctx and counts the call before anything else, so failed calls and end-of-data calls are counted
 * too. Writes accept at most `chunk` bytes. Reads deliver at most `chunk` bytes and never more
 * than remain, so a plug-in is made to loop.
 */
#include "host/streams.h"

#include <algorithm>
#include <cstring>

namespace oeqhost {

OStream::OStream(size_t chunk_, bool fail_) : chunk(chunk_), fail(fail_), stream_{this, cbWrite} {}

int64_t OStream::cbWrite(const clap_ostream_t* s, const void* buffer, uint64_t size) {
    auto* self = static_cast<OStream*>(s->ctx);
    ++self->calls;
    if (self->fail) return -1;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size, self->chunk));
    if (n > 0) {
        // A zero-byte write succeeds even with a null buffer. A null buffer with bytes to move
        // fails.
        if (!buffer) return -1;
        self->data.append(static_cast<const char*>(buffer), n);
    }
    return static_cast<int64_t>(n);
}

IStream::IStream(std::string data_, size_t chunk_, bool fail_)
    : data(std::move(data_)), chunk(chunk_), fail(fail_), stream_{this, cbRead} {}

int64_t IStream::cbRead(const clap_istream_t* s, void* buffer, uint64_t size) {
    auto* self = static_cast<IStream*>(s->ctx);
    ++self->calls;
    if (self->fail) return -1;
    // The min keeps `left` at 0 even if a test set pos past the end. For example, with 10 bytes,
    // pos 8, chunk 4 and size 100, n is 2 and pos becomes 10.
    const size_t left = self->data.size() - std::min(self->pos, self->data.size());
    const size_t n = static_cast<size_t>(std::min<uint64_t>({size, self->chunk, left}));
    if (n > 0) {
        if (!buffer) return -1;
        std::memcpy(buffer, self->data.data() + self->pos, n);
        self->pos += n;
    }
    return static_cast<int64_t>(n);
}

}  // namespace oeqhost
