#pragma once

#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <string>
#include <string_view>
#include <unordered_map>

namespace tarvex {

// One copy of each text a large read repeats (clients, contracts, flags), so a million rows share a few thousand
// strings. One pool per thread.
class TextPool {
public:
    // The pooled copy of a text the server sent as UTF-8; the empty text for none.
    QString operator()(QByteArrayView bytes) {
        if (bytes.isEmpty()) return {};
        const std::string_view key(bytes.data(), static_cast<size_t>(bytes.size()));
        auto found = fromBytes_.find(key);
        if (found == fromBytes_.end()) found = fromBytes_.emplace(std::string(key), QString::fromUtf8(bytes)).first;
        return found->second;
    }

    // Makes `text` share the pooled copy of its value.
    void intern(QString& text) {
        if (text.isEmpty()) return;
        const auto found = texts_.constFind(text);
        if (found != texts_.constEnd())
            text = *found;
        else
            texts_.insert(text);
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> fromBytes_;
    QSet<QString> texts_;
};

}  // namespace tarvex
