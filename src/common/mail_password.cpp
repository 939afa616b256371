#include "common/mail_password.h"

#include "platform/settings.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace tarvex {

namespace {

constexpr const char* kMailScheme = "aesgcm1";
constexpr const char* kKeySetting = "mail/passwordKey";
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

unsigned char* bytes(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

QByteArray randomBytes(int n) {
    QByteArray out(n, '\0');
    if (RAND_bytes(bytes(out), n) != 1) throw std::runtime_error("no random bytes for the mail password key");
    return out;
}

QByteArray keyOf(const ProtectedSettings& settings) {
    const QByteArray key = QByteArray::fromBase64(settings.value(kKeySetting).toLatin1());
    return key.size() == kKeyBytes ? key : QByteArray();
}

}  // namespace

bool isProtectedMailPassword(const QString& stored) { return stored.startsWith(QString(kMailScheme) + "$"); }

QString ProtectMailPassword(ProtectedSettings& settings, const QString& plain) {
    if (plain.isEmpty()) return {};
    QByteArray key = keyOf(settings);
    if (key.isEmpty()) {
        key = randomBytes(kKeyBytes);
        settings.setValue(kKeySetting, QString::fromLatin1(key.toBase64()));
    }
    const QByteArray nonce = randomBytes(kNonceBytes);
    const QByteArray text = plain.toUtf8();
    QByteArray cipher(text.size(), '\0');
    QByteArray tag(kTagBytes, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    int tail = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytes(cipher), &len, bytes(text), text.size()) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + len, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
        throw std::runtime_error("the mail password could not be protected");
    return QStringList{kMailScheme, QString::fromLatin1(nonce.toBase64()), QString::fromLatin1(cipher.toBase64()),
                       QString::fromLatin1(tag.toBase64())}
        .join('$');
}

QString RevealMailPassword(const ProtectedSettings& settings, const QString& stored) {
    if (!isProtectedMailPassword(stored)) return stored;
    const QStringList parts = stored.split('$');
    const QByteArray key = keyOf(settings);
    if (parts.size() != 4 || key.isEmpty()) return {};
    const QByteArray nonce = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray cipher = QByteArray::fromBase64(parts[2].toLatin1());
    QByteArray tag = QByteArray::fromBase64(parts[3].toLatin1());
    if (nonce.size() != kNonceBytes || tag.size() != kTagBytes) return {};
    QByteArray text(cipher.size(), '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    int tail = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(text), &len, bytes(cipher), cipher.size()) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(text) + len, &tail) != 1)
        return {};
    text.resize(len + tail);
    return QString::fromUtf8(text);
}

}  // namespace tarvex
