#pragma once

#include "common/refusal.h"
#include "platform/decimal.h"
#include "platform/report/report_layout.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tarvex {

class Session;

// The payment lines of "Cheque Printing": live bank payment lines ("BPV") of one exchange and voucher date, not
// yet printed ("Print") or printed ("Reprint"). Cancelled lines are never listed, printed or marked.
struct ChequeListFilter {
    QString exchange{};
    QString date{};        // dd-mm-yyyy
    QString bankCode{};    // trimmed; empty: every bank account
    QString clientCode{};  // trimmed; empty: every client
    QString chequeFrom{};  // both or neither: a range of cheque numbers, compared as numbers
    QString chequeTo{};
    bool reprint = false;
};

// One line as the list shows it; the client's bank details hold a single blank where the client has none.
struct ChequeLine {
    long long rowId = 0;  // VOUFILE.ROW_ID, the grid's hidden column
    QString clientCode{};
    QString clientName{};
    Decimal debit{};
    QString amount{};  // the debit written ".00": 250.00, .50
    QString chequeNo{};
    QString acNo{};
    QString bankName{};
    QString altName{};  // ALTNAME, or the client's name when it has none
    QString ifsc{};
    QString bankAddress{};
    QString email{};
};

// "Date is mandatory." for an empty date; a date or a cheque number that is none is refused by its box.
Outcome<std::vector<ChequeLine>> ListChequeLines(Session& s, const ChequeListFilter& filter);

// An amount as the list writes it: two decimals, no separators, no digit before the point below 1 (.50, -.50).
QString ListAmountText(const Decimal& amount);

struct PayeeOptions {
    bool acNoWithName = false;  // Check1 "Print A/C no with Name"
    bool bankName = false;      // Check3 "Print Bank Name"
    bool altName = false;       // Check4 "Print Alternate Client Name"
};
// The name a cheque is made out to: X, X(123), X(123/Y), X(123/).
QString PayeeName(const ChequeLine& line, const PayeeOptions& options);

enum class ChequeRoute { Cheque, Neft };

struct ChequePrintRequest {
    ChequeRoute route = ChequeRoute::Cheque;
    QString exchange{};
    QString date{};      // dd-mm-yyyy
    QString bankCode{};  // the "Bank Code" box as typed: it names the layout section
    bool reprint = false;
    PayeeOptions payee{};
    bool windowsPrint = false;  // Check2: the report window instead of the text printer
    QString chequeType{};       // Combo3
    QString remitterAcNo{};     // Text5, advices only
    QString cashDeposited{};    // Text6, advices only
    std::vector<ChequeLine> ticked{};  // in grid order
};

// The questions and windows of a print, answered by the window (or a test).
struct ChequePrintDialogs {
    std::function<bool()> confirmPrint;                     // "Do you print these cheque?"
    std::function<void(const report::Report&)> showReport;  // the report window, modally; throws on failure
    std::function<void(const QString&)> tell;               // a plain box: "Cheque File Not Found."
};

// The cheque types the window offers.
QStringList ChequeTypes();
// The cheque types that print with the cheque layout (PARAMETERS.CHQLAYOUTTYPES); the others have none.
bool ChequeTypeHasLayout(Session& s, const QString& chequeType);

// The layouts in code of the cheque and of the transfer advice, over the scratch tables' rows.
report::Layout ChequeReportLayout();
report::Layout AdviceReportLayout();

// Prints the ticked lines as cheques (or, on the NEFT route, as transfer advices) in one transaction that holds
// the company's cheque-print lock: the scratch table (CHEQUE or NEFT) is refilled and read back, report.txt is
// written (the text route), the user confirms, the report is shown or printed, and only then are exactly the
// printed lines marked printed, by their row, before the commit. Any failure before the commit marks nothing.
// A second print while one runs is refused. Returns the number of lines marked.
Outcome<int> PrintCheques(Session& s, const ChequePrintRequest& request, const ChequePrintDialogs& dialogs);

}  // namespace tarvex
