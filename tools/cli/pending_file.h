#pragma once
// Output files of the CLI commands.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tools/cli/session.h"

namespace oeqcli {

// A file written under a temporary name beside its final one and renamed into place only when
// complete, so that a failed render leaves no half-written file and keeps an older one intact.
class PendingFile {
public:
    explicit PendingFile(const std::string& path) : path_(path) {
        const size_t slash = path.rfind('/');
        const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        temp_ = dir + "." + path.substr(dir.size()) + ".XXXXXX";
        fd_ = mkstemp(&temp_[0]);
        if (fd_ < 0) throw runtimeFailure("cannot write " + path + ": " + std::strerror(errno));
        // mkstemp makes the file private; the result should get the usual permissions.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd_, 0666 & ~mask);
    }
    ~PendingFile() {
        if (fd_ >= 0) close(fd_);
        if (!committed_) unlink(temp_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    void commit() {
        const int rc = close(fd_);
        fd_ = -1;
        if (rc != 0 || std::rename(temp_.c_str(), path_.c_str()) != 0)
            throw runtimeFailure("cannot write " + path_ + ": " + std::strerror(errno));
        committed_ = true;
    }

private:
    std::string path_, temp_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace oeqcli
