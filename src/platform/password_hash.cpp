/*
 * Turns passwords into salted PBKDF2 hashes, checks typed ones against the stored form, and makes
 * repeatable tags from texts. All three go through derive(), which upper-cases the text first.
 * hashPassword() writes the salt and iteration count beside the hash, and passwordMatches() reads
 * them back to repeat the derivation.
 */
#include "platform/password_hash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace tarvex {

namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
constexpr int kIterations = 120000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray derive(const QString& plain, const QByteArray& salt, int iterations) {
    // Stored hashes depend on this exact upper-casing and encoding; changing either would stop
    // existing passwords from matching.
    const QByteArray pw = plain.toUpper().toUtf8();
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                          salt.size(), iterations, EVP_sha256(), out.size(),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("password hashing failed");
    return out;
}

}  // namespace

QString hashPassword(const QString& plain) {
    if (plain.isEmpty()) return {};
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), salt.size()) != 1)
        throw std::runtime_error("no random bytes for a password salt");
    const QByteArray hash = derive(plain, salt, kIterations);
    // Base64 has no '$', so splitting the stored text at '$' gives exactly four parts.
    return QString("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

// The context takes the salt's place, which makes the tag repeatable. The 32-byte digest holds 256
// bits, enough for at most 51 characters of 5 bits.
QString secretTag(const QString& text, const QString& context, int length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    const QByteArray digest = derive(text, context.toUtf8(), kIterations);
    QString out;
    quint32 bits = 0;
    int held = 0;
    for (const char byte : digest) {
        bits = (bits << 8) | static_cast<unsigned char>(byte);
        held += 8;
        // The first byte gives one character and leaves 3 bits; with the second, 11 are held,
        // giving two more and leaving 1.
        while (held >= 5 && out.size() < length) {
            held -= 5;
            out += QLatin1Char(alphabet[(bits >> held) & 31]);
        }
    }
    return out;
}

bool isHashedPassword(const QString& stored) { return stored.startsWith(QString(kScheme) + "$"); }

bool passwordMatches(const QString& stored, const QString& typed) {
    if (stored.isEmpty() || typed.isEmpty()) return false;
    if (!isHashedPassword(stored)) return stored.toUpper() == typed.toUpper();
    const QStringList parts = stored.split('$');
    if (parts.size() != 4) return false;
    bool ok = false;
    // The stored count is used, not kIterations, so older hashes still match after that constant
    // changes.
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray actual = derive(typed, salt, iterations);
    // Sizes are compared first because CRYPTO_memcmp reads the same length from both; its time
    // does not depend on where they differ.
    return expected.size() == actual.size() &&
           CRYPTO_memcmp(expected.constData(), actual.constData(), actual.size()) == 0;
}

}  // namespace tarvex
