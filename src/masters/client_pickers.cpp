/*
 * Reads the rows of three pick lists and reads and writes a client's identity documents. The lists
 * are prefix searches: the typed text goes through LikePrefix into a bound parameter, and the
 * statements name the backslash as escape character. Reading and saving the documents both walk
 * one table of columns, which says where each value lives in PersonalDetail and whether it is a
 * date, so the two directions stay in step.
 */
#include "masters/client_pickers.h"

#include "common/date_format.h"
#include "common/db_helpers.h"
#include "platform/db.h"
#include "platform/session.h"

namespace tarvex {

namespace {

// The text columns of PERSONAL_DETAIL and the dates, each with its member.
struct PersonalColumn {
    const char* column;
    QString PersonalDetail::*member;
    bool date;
};
// The order decides the parameter numbers of a save. The code is $1, so PASSPORT_NO is $2 and
// RATION_CARD_DATE, the fourteenth entry, is $15.
const PersonalColumn kPersonalColumns[] = {
    {"PASSPORT_NO", &PersonalDetail::passportNo, false},
    {"PASSPORT_PLACE", &PersonalDetail::passportPlace, false},
    {"PASSPORT_DATE_FROM", &PersonalDetail::passportFrom, true},
    {"PASSPORT_DATE_TO", &PersonalDetail::passportTo, true},
    {"DL_NO", &PersonalDetail::dlNo, false},
    {"DL_PLACE", &PersonalDetail::dlPlace, false},
    {"DL_DATE_FROM", &PersonalDetail::dlFrom, true},
    {"DL_DATE_TO", &PersonalDetail::dlTo, true},
    {"VOTER_ID_NO", &PersonalDetail::voterIdNo, false},
    {"VOTER_ID_PLACE", &PersonalDetail::voterIdPlace, false},
    {"VOTER_ID_DATE", &PersonalDetail::voterIdDate, true},
    {"RATION_CARD_NO", &PersonalDetail::rationCardNo, false},
    {"RATION_CARD_PLACE", &PersonalDetail::rationCardPlace, false},
    {"RATION_CARD_DATE", &PersonalDetail::rationCardDate, true},
};

}  // namespace

// One parameter serves both tests: the code is compared as stored, the name in upper case. An
// account that matches on both sides is still listed once.
std::vector<ClientListRow> ClientList(Session& s, const QString& start) {
    std::vector<ClientListRow> out;
    for (const Row& r : s.con3.rows("SELECT PAR_CODE, PAR_NAME, GROUPLEVEL1, BRANCHIND, GROUPCLIENT FROM " +
                                        s.table("PARTYMST") +
                                        " WHERE PAR_CODE LIKE $1::text ESCAPE '\\' OR upper(PAR_NAME) LIKE $1::text"
                                        " ESCAPE '\\' ORDER BY PAR_CODE",
                                    {LikePrefix(start)}))
        out.push_back({r.text("PAR_CODE"), r.text("PAR_NAME"), r.text("GROUPLEVEL1"), r.text("BRANCHIND"),
                       r.text("GROUPCLIENT")});
    return out;
}

// The code settles the order of states that share a name, so the list comes out the same each
// time.
std::vector<StatePickRow> StatePickList(Session& s, const QString& nameStart) {
    std::vector<StatePickRow> out;
    for (const Row& r : s.con3.rows("SELECT CODE, NAME FROM " + s.table("STATEMST") +
                                        " WHERE NAME LIKE $1::text ESCAPE '\\' ORDER BY NAME, CODE",
                                    {LikePrefix(nameStart)}))
        out.push_back({r.text("CODE"), r.text("NAME")});
    return out;
}

// A missing account number counts as empty text; without the COALESCE its test would be null and
// the row would be missing even from an unrestricted list. The join leaves out bank rows whose
// client is not in PARTYMST.
std::vector<BankAccountRow> BankAccountList(Session& s, const QString& accountNoStart, const QString& accountStart) {
    std::vector<BankAccountRow> out;
    for (const Row& r : s.con3.rows("SELECT b.BANKACNO, b.BANKNAME, b.CLIENTCODE FROM " + s.table("BANKDETAILS") +
                                        " b JOIN " + s.table("PARTYMST") +
                                        " p ON p.PAR_CODE = b.CLIENTCODE"
                                        " WHERE COALESCE(b.BANKACNO, '') LIKE $1::text ESCAPE '\\'"
                                        " AND b.CLIENTCODE LIKE $2::text ESCAPE '\\' ORDER BY b.CLIENTCODE, b.SLNO, b.BANKACNO",
                                    {LikePrefix(accountNoStart), LikePrefix(accountStart)}))
        out.push_back({r.text("BANKACNO"), r.text("BANKNAME"), r.text("CLIENTCODE")});
    return out;
}

// The order by document numbers picks the same row on repeated reads should a code have several.
// Dates are turned into text here, so the window handles texts only.
std::optional<PersonalDetail> ReadPersonalDetail(Session& s, const QString& code) {
    if (code.isEmpty()) return std::nullopt;
    // A save rewrites every copy of a doubled row alike, so any one of them shows the client.
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT * FROM " + s.table("PERSONAL_DETAIL") + " WHERE CODE = $1::text"
        " ORDER BY PASSPORT_NO, DL_NO, VOTER_ID_NO, RATION_CARD_NO LIMIT 1",
        {code});
    if (!r) return std::nullopt;
    PersonalDetail d;
    d.code = code;
    for (const PersonalColumn& c : kPersonalColumns) d.*c.member = c.date ? dateText(r->date(c.column)) : r->text(c.column);
    return d;
}

void SavePersonalDetail(Session& s, const PersonalDetail& detail) {
    if (detail.code.isEmpty()) return;
    QStringList sets, columns, values;
    // The code comes first, so $1 is the key in the update and in the insert alike.
    QVariantList params{detail.code};
    for (const PersonalColumn& c : kPersonalColumns) {
        // The value is appended before its placeholder is made, so the size of the list is already
        // its number: the first column gives "$2::text". A date goes in as a date or as null, with
        // the matching cast.
        params << (c.date ? DateOrNull(detail.*c.member) : QVariant(detail.*c.member));
        const QString p = QString("$%1::%2").arg(params.size()).arg(c.date ? "date" : "text");
        sets << QString(c.column) + " = " + p;
        columns << c.column;
        values << p;
    }
    // The lock taken next lasts until this transaction ends. Taken outside it, the lock would be
    // gone before the update had looked for the row.
    Transaction tx(s.con3);
    // One workstation at a time adds a client's row, so the code keeps one row.
    s.con3.exec("SELECT pg_advisory_xact_lock(hashtext('PERSONAL_DETAIL:' || $1::text))", {detail.code});
    // The update changes each row of the code. Only when it finds none is a row inserted, from the
    // same parameters, so both statements must keep the same numbering.
    if (s.con3.execAffected("UPDATE " + s.table("PERSONAL_DETAIL") + " SET " + sets.join(", ") +
                                " WHERE CODE = $1::text",
                            params) == 0)
        s.con3.exec("INSERT INTO " + s.table("PERSONAL_DETAIL") + " (CODE, " + columns.join(", ") + ") VALUES ($1::text, " +
                        values.join(", ") + ")",
                    params);
    tx.commit();
}

}  // namespace tarvex
