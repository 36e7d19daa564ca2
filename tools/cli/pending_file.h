#pragma once
// Output files of the CLI commands.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tools/cli/session.h"

namespace oeqcli {

// Writes all `size` bytes, going on after a short write, which the system may return at any
// time. False with errno set when it refuses the rest; that errno is the cause of the failure.
inline bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // no progress and no reason given
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

class PendingFile;

// Puts every file in place, or none: all are finished before the first is renamed, and when a
// rename fails, the files renamed before it are taken back, each with the older file it
// replaced. Null entries are skipped.
void commitAll(std::initializer_list<PendingFile*> files);

// A file written under a temporary name beside its final one and renamed into place only when
// complete, so that a failed render leaves no half-written file and keeps an older one intact.
class PendingFile {
public:
    explicit PendingFile(const std::string& path) : path_(path) {
        const size_t slash = path.rfind('/');
        const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        temp_ = dir + "." + path.substr(dir.size()) + ".XXXXXX";
        fd_ = mkstemp(&temp_[0]);
        if (fd_ < 0) fail();
        // mkstemp makes the file private; the result should get the usual permissions.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd_, 0666 & ~mask);
    }
    ~PendingFile() {
        if (fd_ >= 0) close(fd_);
        if (!placed_) unlink(temp_.c_str());
        if (keptOld_) unlink(old_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    void write(const std::string& bytes) {
        if (!writeAll(fd_, bytes.data(), bytes.size())) fail();
    }

    // Closes the file: the last moment the system can report that the data did not fit.
    void finish() {
        if (fd_ < 0) return;
        const int rc = close(fd_);
        fd_ = -1;
        if (rc != 0) fail();
    }

    void commit();

private:
    friend void commitAll(std::initializer_list<PendingFile*> files);

    [[noreturn]] void fail() const { throw runtimeFailure("cannot write " + path_ + ": " + std::strerror(errno)); }

    // Renames the file into place. With `undoable`, an older file at the path first gets a second
    // name, so that takeBack() can restore it.
    void place(bool undoable) {
        if (undoable) {
            old_ = temp_ + ".old";
            keptOld_ = link(path_.c_str(), old_.c_str()) == 0;
            // Without a file there is nothing to restore; a file system without hard links
            // cannot keep one, and then a take-back leaves the new file.
            hadOld_ = keptOld_ || errno != ENOENT;
        }
        if (std::rename(temp_.c_str(), path_.c_str()) != 0) fail();
        placed_ = true;
    }

    // Undoes place(): the older file back at the path, or no file when there was none. An older
    // file that cannot be put back keeps its second name rather than being lost.
    void takeBack() {
        if (!placed_) return;
        if (keptOld_)
            std::rename(old_.c_str(), path_.c_str());
        else if (!hadOld_)
            unlink(path_.c_str());
        keptOld_ = false;
    }

    std::string path_, temp_, old_;
    int fd_ = -1;
    bool placed_ = false;
    bool keptOld_ = false;  // old_ names the file that was at path_ before
    bool hadOld_ = false;
};

inline void commitAll(std::initializer_list<PendingFile*> files) {
    for (PendingFile* f : files)
        if (f) f->finish();
    const PendingFile* last = nullptr;
    for (PendingFile* f : files)
        if (f) last = f;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!*it) continue;
        try {
            (*it)->place(*it != last);
        } catch (...) {
            for (auto back = files.begin(); back != it; ++back)
                if (*back) (*back)->takeBack();
            throw;
        }
    }
}

inline void PendingFile::commit() { commitAll({this}); }

}  // namespace oeqcli
