#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

// A grid written as a workbook of one sheet: each row's cells as texts, in order. Written through a save file,
// so a failed write leaves the target as it was; throws std::runtime_error with the reason.
void writeSheet(const QString& path, const QString& sheetName, const std::vector<QStringList>& rows);

}  // namespace tarvex
