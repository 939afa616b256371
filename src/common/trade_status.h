#pragma once

#include <QString>

#include <initializer_list>

namespace tarvex {

// SQL that a trade-book leg's status (the column given) is none of `statuses`. A leg without a status (NULL, or an
// empty text) is left out too, as the original database's NOT IN left out its NULL.
QString StatusNotInSql(const QString& status, std::initializer_list<const char*> statuses);

}  // namespace tarvex
