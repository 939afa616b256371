#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QTableWidget;

namespace tarvex {

class MasterForm;

// The grid under a master window's fields that lists the rows it keeps.
QTableWidget* addListGrid(MasterForm& form, const QString& name, const QStringList& headings);
// Replaces what the grid lists.
void showRows(QTableWidget* grid, const std::vector<QStringList>& rows);

// Fills the form's exchange list and chooses the exchange in use, else the first.
void FillExchangeList(MasterForm& form, const QString& control);

}  // namespace tarvex
