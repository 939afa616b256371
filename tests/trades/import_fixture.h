#pragma once

#include "masters/client_save.h"
#include "support/test_company.h"
#include "trades/import_run.h"

#include <QString>
#include <QStringList>

// A company with the masters a trade file needs, and runs of the import over fixtures of tests/trades/fixtures.
namespace tarvex::test {

QString tradeFixture(const QString& name);  // the fixture's path

// A PARA row for the exchange with its clearing account and pro account, both opened as accounts.
void addExchange(TestCompany& c, const QString& exchange, const QString& clearing = "CLR",
                 const QString& pro = "PRO");
void addAccount(TestCompany& c, const QString& code);
// The books a client deletion tells nothing to: the tests' accounts have no opening balance.
struct NoLedger : ClientLedger {
    void openingBalance(Session&, const QString&, const QString&, const Decimal&) override {}
    void accountOpeningCharge(Session&, const QString&, const QString&, const QString&, const QString&,
                              PendingMessages&) override {}
    void removeOpeningBalances(Session&, const QStringList&) override {}
};
// An account's settings on the exchange: short code and whether it is enabled ("N" disabled).
void addClientSettings(TestCompany& c, const QString& code, const QString& exchange, const QString& shortCode = {},
                       const QString& enabled = {});
// A COBRANCHFILE row: a terminal mapping (record type empty) or an "A" / "V" code.
void addTerminal(TestCompany& c, const QString& exchange, const QString& code, const QString& client = {},
                 const QString& proClient = {}, const QString& ctclId = {}, const QString& recordType = {});
void addContractRow(TestCompany& c, const QString& exchange, const QString& name, const QString& multiplier);

// The masters of the DGCX "Csv File" fixture (dgcx_15012010.csv): terminal U1 maps to CL1; C200 and C300 are
// accounts, C300 disabled on DGCX; gold has a multiplier, silver is missing from the contract master.
void addDgcxCsvMasters(TestCompany& c);

// The request of a run as the window makes it, with the fixture's file.
trades::ImportRequest request(const QString& exchange, const QString& date, const QString& fileType,
                              const QString& file);

// The second connection and the brokerage engines, as the window hands them to a run.
trades::ImportServices services(TestCompany& c);
trades::ImportResult runImport(TestCompany& c, const trades::ImportRequest& request);

// At its first report, while the file is read and before the run holds the day, another workstation's bill
// posting of the exchange's day ends: a bill of the day, billed the next day, is committed.
class BilledWhileRead : public trades::ImportProgress {
public:
    BilledWhileRead(TestCompany& c, const QString& exchange, const QDate& day);
    void step(const QString&) override { bill(); }
    void share(int, int) override { bill(); }

private:
    void bill();
    TestCompany& c_;
    QString exchange_;
    QDate day_;
    bool billed_ = false;
};

// The book's rows of the exchange, one text each in serial order: client, quantity, trade number, brokerage.
QStringList bookRows(TestCompany& c, const QString& columns = "CLIENTCODE, TRN_QTY, TRADENO, TRN_BROK");
// Each booked leg as client (or "-"), quantity and trade number, with `extra` columns after them.
QStringList booked(TestCompany& c, const QString& extra = {});
long long rowCount(TestCompany& c, const QString& table);
// The staging rows that count as imported: those of completed runs.
long long countedStagingRows(TestCompany& c, const QString& table);
bool tableExists(TestCompany& c, const QString& table);
QStringList indexesOf(TestCompany& c, const QString& table);

}  // namespace tarvex::test
