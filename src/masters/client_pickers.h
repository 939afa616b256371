#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// One account of the client picker's list.
struct ClientListRow {
    QString code;      // PAR_CODE
    QString name;      // PAR_NAME
    QString subGroup;  // GROUPLEVEL1
    QString branch;    // BRANCHIND
    QString group;     // GROUPCLIENT
};
// The accounts of PARTYMST by code; with a text, those whose code or upper-cased name begins with it.
std::vector<ClientListRow> ClientList(Session& s, const QString& start);

struct StatePickRow {
    QString code, name;
};
// The states by name; with a text, those whose name begins with it (as stored: the search is upper case).
std::vector<StatePickRow> StatePickList(Session& s, const QString& nameStart);

// One bank account of BankAcHelp's list.
struct BankAccountRow {
    QString accountNo;  // BANKDETAILS.BANKACNO
    QString bankName;   // BANKNAME
    QString account;    // CLIENTCODE, an account of PARTYMST
};
// Bank accounts whose number begins with the first text and whose account code begins with the second.
std::vector<BankAccountRow> BankAccountList(Session& s, const QString& accountNoStart, const QString& accountStart);

// A client's identity documents (PERSONAL_DETAIL); dates as dd-mm-yyyy texts, empty when none.
struct PersonalDetail {
    QString code;
    QString passportNo, passportPlace, passportFrom, passportTo;
    QString dlNo, dlPlace, dlFrom, dlTo;
    QString voterIdNo, voterIdPlace, voterIdDate;
    QString rationCardNo, rationCardPlace, rationCardDate;
};
// The client's row, or nothing when it has none.
std::optional<PersonalDetail> ReadPersonalDetail(Session& s, const QString& code);
// Writes every column of the client's row (adding it when missing), in one transaction: texts as typed, a date
// box that holds no date as an empty date. Nothing happens without a code.
void SavePersonalDetail(Session& s, const PersonalDetail& detail);

}  // namespace tarvex
