#pragma once
// Host-owned byte streams for state save and load. Both can be made to move only a few bytes
// per call or to fail, because a plug-in has to loop over partial reads and writes.

#include "clap/clap.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace oeqhost {

class OStream {
public:
    explicit OStream(size_t chunk = SIZE_MAX, bool fail = false);
    OStream(const OStream&) = delete;
    OStream& operator=(const OStream&) = delete;

    const clap_ostream_t* stream() const { return &stream_; }

    std::string data;  // everything accepted so far
    size_t chunk;      // most bytes taken per write call
    bool fail;         // every write returns -1
    int calls = 0;     // write calls, including failed ones

private:
    static int64_t cbWrite(const clap_ostream_t* s, const void* buffer, uint64_t size);

    clap_ostream_t stream_;
};

class IStream {
public:
    explicit IStream(std::string data, size_t chunk = SIZE_MAX, bool fail = false);
    IStream(const IStream&) = delete;
    IStream& operator=(const IStream&) = delete;

    const clap_istream_t* stream() const { return &stream_; }

    std::string data;
    size_t pos = 0;  // bytes delivered so far; read returns 0 once it reaches data.size()
    size_t chunk;    // most bytes delivered per read call
    bool fail;       // every read returns -1
    int calls = 0;   // read calls, including failed ones and those at the end

private:
    static int64_t cbRead(const clap_istream_t* s, void* buffer, uint64_t size);

    clap_istream_t stream_;
};

}  // namespace oeqhost
