#pragma once

#include "common/refusal.h"
#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// -- "Voucher Import": a journal prepared outside, saved as one unposted voucher --

// One accepted line of the file, as the grid shows it.
struct ImportedVoucherLine {
    qsizetype fileLine = 0;
    QString code{};
    QString name{};
    Decimal debit{};  // 0 for an empty field
    Decimal credit{};
    QString narration{};
    QString date{};   // as written; read as dd-mm-yyyy when posted
};

// The grid of the last import: its accepted lines, the count of lines read after the heading (blank and refused
// lines counted), the messages of the refused lines in file order, and whether it has been posted.
struct VoucherImportGrid {
    std::vector<ImportedVoucherLine> rows{};
    qsizetype linesRead = 0;
    QStringList refusals{};
    bool posted = false;
};

// Reads the file (comma-separated, its first line a heading): a line with an account code the master lacks, an
// empty narration, fewer than five fields or an amount that is not a plain number to the paisa is left out with
// its message, which names the line. A missing file is refused ("Not A
// valid File Name"), as is a file without even a heading line.
Outcome<VoucherImportGrid> closimport(Session& s, const QString& path);

// Posts the grid as one unposted journal voucher of the exchange in one transaction: one VOUFILE row per grid
// row under one new control number, ENTRYSLNO 1, 3, 5 and on, the entry date given, the signed-in user. Refused,
// writing nothing, for an empty grid, a grid posted already, a grid with a refused line, totals that differ
// (overall, or of one voucher date: release posts a date at a time), a row whose date is not dd-mm-yyyy, or a row
// whose account has been deleted since the file was read (the accounts are held shared to the commit). Returns
// the control number; the grid is marked posted.
Outcome<long long> postimport(Session& s, VoucherImportGrid& grid, const QString& exchange, const QDate& entryDate);

inline constexpr const char* kImportPostedMessage = "Voucher Import Successfully.";
inline constexpr const char* kImportFailedMessage = "Voucher Post Unsuccessfull.";

}  // namespace tarvex
