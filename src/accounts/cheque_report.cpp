#include "accounts/cheque_print.h"

namespace tarvex {

using report::Field;
using report::Layout;

// One cheque leaf at the places of the common cheque forms, in characters of 12 an inch: the date at the top
// right, the payee, the words on two lines, the figures in the box. Each cheque takes a leaf's height.
Layout ChequeReportLayout() {
    Layout l;
    l.cpi = 12;
    l.width = 132;
    l.detail = {
        {Field::date("DT", 110, 10)},
        {},
        {Field::value("NAME", 8, 100)},
        {Field::value("WORD", 14, 90).wrapped()},
        {Field::value("AMT", 108, 22)},
        {},
        {},
        {Field::text("Cheque No ", 8), Field::value("CHQNO", 18, 14)},
        {},
        {},
    };
    return l;
}

// The advice the firm hands its bank for one transfer.
Layout AdviceReportLayout() {
    Layout l;
    l.cpi = 12;
    l.width = 100;
    l.detail = {
        {Field::text("NEFT TRANSFER ADVICE", 0), Field::text("Date : ", 70), Field::date("DT", 77, 10)},
        {Field::text("Remitter A/c No : ", 0), Field::value("ACNO", 18, 50)},
        {Field::text("Beneficiary     : ", 0), Field::value("NAME", 18, 80)},
        {Field::text("A/c No          : ", 0), Field::value("ACNUMBER", 18, 50)},
        {Field::text("Bank            : ", 0), Field::value("ACNAME", 18, 50), Field::text("IFSC : ", 70),
         Field::value("IFSC", 77, 23)},
        {Field::text("Amount          : ", 0), Field::value("AMT", 18, 22)},
        {Field::text("Amount in words : ", 0), Field::value("WORD", 18, 80).wrapped()},
        {Field::text("Cash Deposited (Non Customer) : ", 0), Field::value("DEP", 32, 60)},
        {Field::text("Client : ", 0), Field::value("CODE", 9, 10), Field::text("Branch : ", 30),
         Field::value("BRANCH", 39, 20)},
        {},
        {},
    };
    return l;
}

}  // namespace tarvex
