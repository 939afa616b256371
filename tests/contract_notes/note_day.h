#pragma once

#include "contract_notes/firm_note_run.h"
#include "support/table_rows.h"
#include "support/test_company.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace tarvex::test {

inline const QDate kNoteDay{2024, 6, 27};
inline const QDate kNextDay{2024, 6, 28};

using Values = Columns;  // column and value, inserted by insertRow

// A client of the master with its MCX settings (none when `staxMethod` is empty).
void addClient(TestCompany& c, const QString& code, const QString& contractType = {},
               const QString& staxMethod = "Charge", const QString& exchange = "MCX");

struct NoteTrade {
    QString client{"C001"};
    QDate day{kNoteDay};
    QString contract{"GOLD"};
    QString qty{"2"};
    QString price{"10"};
    QString brok{"3"};
    QString multiplier{"5"};
    QString time{"10:00:00"};
    QString status{"11"};
    QString exchange{"MCX"};
    QVariant currencyFactor{};  // MULTI1
};
void addTrade(TestCompany& c, const NoteTrade& t);
// The client's bill of the day with its five charges.
void addBill(TestCompany& c, const QString& client, const QDate& day = kNoteDay, const QString& billType = "DLYMTM",
             const QString& exchange = "MCX");
void addContract(TestCompany& c, const QString& name, const QString& exchange = "MCX");
// C001's one note of kNoteDay on MCX: its GOLD trade and its bill, signed in as the administrator.
void addOneNoteDay(TestCompany& c);

// ---- The firm layouts' fixture ---------------------------------------------------------------------------

struct FirmTrade {
    QString client{"C001"};
    QDate day{kNoteDay};
    QString contract{"GOLD"};
    QString qty{"2"};
    QString price{"100.5"};
    QString brok{"1.25"};
    QString time{"10:00:00"};
    QString orderNo{"1001"};
    QString tradeNo{"5001"};
    QVariant serial{};
    QString exchange{"MCX"};
    QString status{"11"};
};
void addFirmTrade(TestCompany& c, const FirmTrade& t);
void addFirmClient(TestCompany& c, const QString& code, const QString& name, const QVariant& add1,
                   const QVariant& add2 = {}, const QVariant& pan = {});
void addFirmNote(TestCompany& c, const QString& client, const QString& contNo, int serial, const QDate& day = kNoteDay,
                 const QString& exchange = "MCX");

// C001: 21 trades (an overflow), a 16-character order number, a negative brokerage, two trades of one time in
// serial order, a bill. C002: a name holding a form feed, no PAN, two trades and no bill on the first day; a
// note without trades but with a bill on the second.
void buildFixture(TestCompany& c, const QString& exchange = "MCX");
// C003, with a PAN behind a blank: a note of 17 trades, among them a 30-character contract bought 2.5 and 3
// and sold under a 10-character trade number and a 12-character order number; a bill with every charge.
void growFixture(TestCompany& c, const QString& exchange = "MCX");

// One note of C001 on kNoteDay in `layout`: the trades, and a bill of these charges when there is one.
QByteArray noteText(const contract_notes::FirmNoteLayout& layout, const std::vector<FirmTrade>& trades,
                    const std::optional<Values>& billCharges, const QString& exchange = "MCX");
// One note of C001 on kNoteDay in `layout`: `gold` trades of GOLD then `silver` of SILVER, with or without a bill.
QByteArray pageCaseText(const contract_notes::FirmNoteLayout& layout, int gold, int silver, bool bill,
                        const QString& exchange = "MCX");

// The pages of a form text (form-feed lines apart) and the lines of a page (line ends apart).
QList<QByteArray> pagesOf(const QByteArray& text);
QList<QByteArray> linesOf(const QByteArray& page);

}  // namespace tarvex::test
