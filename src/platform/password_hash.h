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
// A short, slow, one-way tag of a text that may be a secret (upper-cased first, like a password): the same text and
// context always give the same tag of `length` characters (A-Z, 2-7), and the tag does not tell the text.
QString secretTag(const QString& text, const QString& context, int length);

}  // namespace tarvex
