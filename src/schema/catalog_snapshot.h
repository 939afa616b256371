#pragma once

#include "platform/db.h"

#include <QString>
#include <QStringList>

namespace tarvex::schema {

// The shape of a company schema: one line per table, column with its type and default, index with its
// columns, and trigger, sorted. Two equal snapshots mean an upgrade run changed nothing.
QStringList catalogSnapshot(const Db& db, const QString& owner);

}  // namespace tarvex::schema
