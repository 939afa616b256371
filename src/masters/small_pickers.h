#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

struct WarehouseRow {
    QString id, location;
};
// WAREHOUSE rows, of the exchange when it is not empty, by location. Without a location text every row is listed;
// with one (even empty) only the rows whose LOCATION begins with it, so rows without a location drop out.
std::vector<WarehouseRow> WarehouseList(Session& s, const QString& exchange,
                                        const std::optional<QString>& locationStart);

enum class ProcurementSearch { RefNo, Symbol };
struct ProcurementRow {
    QString refNo;
    QDate depositDate;
    QString symbol;
};
// PROCUREMENT rows with a reference number. A search text that is not blank keeps, as typed, the rows whose REFNO
// (or upper-cased SYMBOL) begins with it. In the order the database returns them.
std::vector<ProcurementRow> ProcurementList(Session& s, const QString& search, ProcurementSearch on);

struct SubClientRow {
    QString dpCode, dpAcNo, name;
};
// The depository sub-accounts of the client; none for an empty code.
std::vector<SubClientRow> SubClientList(Session& s, const QString& client);

}  // namespace tarvex
