#pragma once

#include "masters/contracts.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace tarvex {

class Session;

// A contract file in the master's own layout: comma-separated, Windows-1252, its first line naming the
// COCONTRACTS columns it carries, in any order ("INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,COMULTIPLIER,MKTLOT,..."). An
// EXCHANGE column may name the exchange of each line; the import takes only the chosen exchange's lines. The
// contract name is always formed from type, symbol and expiry, so a CONTNAME column is not read. Expiries are
// dd-mm-yyyy or as names write them (05FEB2025).

struct ContractFileLine {
    int lineNo = 0;     // in the file, from 1
    ContractForm form;  // as the file gives it
    QString error;      // what makes the line unreadable; empty when it reads
};

struct ContractFile {
    QString error;  // what makes the whole file unreadable (its heading); empty when it reads
    std::vector<ContractFileLine> lines;
};

// Reads the file's lines for the exchange; touches no database.
ContractFile ReadContractFile(const QByteArray& bytes, const QString& exchange);

struct SkippedContractLine {
    int lineNo = 0;
    QString reason;
};

struct ContractImportOutcome {
    bool imported = false;  // false: the file was refused and nothing written
    int inserted = 0;
    int updated = 0;
    std::vector<SkippedContractLine> skipped;  // lines not taken, with the reason, in file order
};

// Takes every line the contract window would save: a new name is added, an existing one of the exchange
// rewritten; a line it would refuse is skipped and listed, so a contract never enters without a market lot. All
// in one transaction: a failure half-way leaves the master as it was. Shows the counts ("Message"); a file refused
// whole says why ("Validate").
ContractImportOutcome ImportContracts(Session& s, const QString& exchange, const QByteArray& bytes);
// The same, for the file at the path.
ContractImportOutcome ImportContractFile(Session& s, const QString& exchange, const QString& path);

}  // namespace tarvex
