#pragma once

#include <QString>

namespace tarvex {

// Application passwords do not depend on case: they are upper-cased before hashing and before comparing.
// Stored form: "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>". An empty password stores as empty
// (NULL in the table) and never matches.
QString hashPassword(const QString& plain);
bool isHashedPassword(const QString& stored);
// True when the typed password matches the stored value: a hash, or clear text left by an older schema.
bool passwordMatches(const QString& stored, const QString& typed);

}  // namespace tarvex
