#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace tarvex::test {

// A file of the name in the folder holding exactly the bytes; its path.
QString writeTempFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);
// The bytes of the file at the path; empty when it cannot be read.
QByteArray readFile(const QString& path);

// A disk that is full past the given size, for this process while in scope: a write that would make a file larger
// fails (EFBIG, its signal ignored) as one on a full disk does, after the bytes that fit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace tarvex::test
