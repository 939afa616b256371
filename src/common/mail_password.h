#pragma once

#include <QString>

namespace tarvex {

class ProtectedSettings;

// Passwords that the system presents to a mail server are kept in the database only in a protected form:
// AES-256-GCM under a key held in the installation's protected settings. Stored form:
// "aesgcm1$<nonce base64>$<cipher text base64>$<tag base64>". An empty password stays empty.
QString ProtectMailPassword(ProtectedSettings& settings, const QString& plain);
bool isProtectedMailPassword(const QString& stored);
// The plain password. A value an older schema still holds in the clear is returned as it is; a protected
// value that this installation cannot open (no key, another key, altered text) gives the empty text.
QString RevealMailPassword(const ProtectedSettings& settings, const QString& stored);

}  // namespace tarvex
