#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvex {

// A file name built from data (a client code, a report name, an attachment) names one file in one folder:
// not empty, no '/' or '\\', not dots alone ("." or ".."), no control characters, at most 255 bytes on disk.
bool isSafeFileName(const QString& name);

// folder/name when the name is safe; nothing otherwise.
std::optional<QString> safeFilePath(const QString& folder, const QString& name);

// Whole-file writes go through QSaveFile, so a failure never leaves half a file under the real name.
// On failure the error text (when asked for) says which file and why.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
bool copyFileAtomically(const QString& from, const QString& to, QString* error = nullptr);
// The same, but not flushed to disk: for a file that lives only until a hand-off returns, where a crash loses
// nothing worth a flush, and a flush a file would cost more than the rest of a mail run.
bool writeFileAtomicallyUnsynced(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Creates the file, or empties it, readable and writable by the user alone (0600); a file an earlier run left
// wider is narrowed first. False, with the reason, when it cannot.
bool createPrivateFile(const QString& path, QString* error = nullptr);

// The user's private runtime folder of the program, for short-lived secrets: "tarvex" in the desktop's runtime
// folder ($XDG_RUNTIME_DIR), mode 0700, owned by the user and no link. Made when missing, narrowed when wider;
// nothing (with the reason) when it cannot be made private.
std::optional<QString> privateRuntimeFolder(QString* error = nullptr);

}  // namespace tarvex
