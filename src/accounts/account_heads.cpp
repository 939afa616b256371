#include "accounts/account_heads.h"

#include "accounts/opening_balances.h"
#include "common/db_helpers.h"
#include "common/lookups.h"
#include "common/pending_messages.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"
#include "masters/account_groups.h"
#include "masters/client_tables.h"

#include <QStringList>

namespace tarvex {

namespace {

// Every exchange's settings row a new head gets, whatever exchange it is saved on.
const QStringList kStandingExchanges{"MCX", "NCDEX"};

// The head's own columns, all but its code.
ColumnValues headColumns(SqlParams& p, const AccountHead& h) {
    return {
        {"PAR_NAME", p.bind("name", h.name, "text")},
        {"GROUPLEVEL1", p.bind("subGroup", h.subGroup, "text")},
        {"GROUPCODE", p.bind("mainGroup", h.mainGroup, "text")},
        {"BRANCHIND", p.bind("branch", h.branch, "text")},
        {"REMARKS", p.bind("remarks", h.remarks, "text")},
        {"COMMONBANK", p.bind("commonBank", QString(h.commonBank ? "Y" : "N"), "text")},
        {"PAR_ADD1", p.bind("address1", h.address1, "text")},
        {"PAR_ADD2", p.bind("address2", h.address2, "text")},
        {"PAR_ADD3", p.bind("address3", h.address3, "text")},
        {"ITAXNO", p.bind("pan", h.pan, "text")},
        {"PHNOS", p.bind("phone", h.phone, "text")},
        {"KEYPERSON", p.bind("keyPerson", h.keyPerson, "text")},
        {"GROUPCLIENT", p.bind("clientGroup", h.clientGroup, "text")},
    };
}

Decimal signedAmount(const AccountHead& h) { return h.debit ? -h.amount : h.amount; }

// The head's settings row on the exchange, holding only its opening balance.
void insertSettingsRow(Session& s, const QString& code, const QString& exchange, const Decimal& openingBalance) {
    SqlParams p;
    const ColumnValues columns = {
        {"PARTY_CD", p.bind("code", code, "text")},
        {"EXCHANGE", p.bind("exchange", exchange, "text")},
        {"OPBAL", p.bind("openingBalance", openingBalance.toSqlText(), "numeric")},
    };
    s.con3.exec(insertSelectSql(s.table("PARTYMST_FIXES"), columns, {}), p.values());
}

void insertHead(Session& s, const AccountHead& h) {
    SqlParams p;
    ColumnValues columns{{"PAR_CODE", p.bind("code", h.code, "text")}};
    for (ColumnValue& own : headColumns(p, h)) columns.push_back(std::move(own));
    columns.emplace_back("CONTRACT", "'N'");
    s.con3.exec(insertSelectSql(s.table("PARTYMST"), columns, {}), p.values());
    for (const QString& exchange : kStandingExchanges) insertSettingsRow(s, h.code, exchange, Decimal());
}

void updateHead(Session& s, const AccountHead& h) {
    SqlParams p;
    const QString code = p.bind("code", h.code, "text");
    const ColumnValues columns = headColumns(p, h);
    s.con3.exec("UPDATE " + s.table("PARTYMST") + " SET " + assignmentsSql(columns) + " WHERE PAR_CODE = " + code,
                p.values());
}

// The exchange's settings row, made when the head has none there, so that the stored balance and the ledger line
// always go together.
void storeOpeningBalance(Session& s, const AccountHead& h) {
    const Decimal amount = signedAmount(h);
    const int changed = s.con3.execAffected("UPDATE " + s.table("PARTYMST_FIXES") +
                                                " SET OPBAL = $3::numeric WHERE PARTY_CD = $1::text AND EXCHANGE = $2::text",
                                            {h.code, h.exchange, amount.toSqlText()});
    if (changed == 0) insertSettingsRow(s, h.code, h.exchange, amount);
    SetOpeningBalance(s, h.exchange, h.code.trimmed(), amount);
}

// What keeps a head: ledger lines other than its opening balances (a line without narration counts), and voucher
// lines waiting for release that name it as their account or as their bank or cash account, which release would
// post to it. An opening line is what the deletion removes: a line whose narration only begins "Op.Bal" would
// otherwise stay behind on an account that is gone, and a voucher's line narrated "Op.Balance" is an entry.
bool holdsEntries(Session& s, const QString& code) {
    return s.con3
        .scalar("SELECT EXISTS (SELECT 1 FROM " + s.table("PARTYTRN") + " WHERE PARTY_CD = $1::text AND NOT COALESCE(" +
                    kOpeningLineSql + ", false))"
                    " OR EXISTS (SELECT 1 FROM " + s.table("VOUFILE") +
                    " WHERE (CLIENTCODE = $1::text OR trim(BANKCASHCD) = $1::text) AND VOUNO = 'UnPosted'"
                    " AND (STATUS IS NULL OR STATUS <> 'Cancel'))",
                {code})
        .toBool();
}

// Held to the commit under the key the client master holds a code by. Two workstations saving one new code would
// both find it missing and write it twice; a save beside the code's deletion would write its settings row and
// opening line for the account just removed. The second waits and then finds the first's work.
void holdCode(Session& s, const QString& code) {
    s.con3.exec("SELECT pg_advisory_xact_lock(hashtext('PARTYMST:' || $1::text))", {code});
}

void refuseEntries(PendingMessages& told) { told.say("Financial Exist for this A/c ", "Error", MsgIcon::Critical); }

void refuseClient(PendingMessages& told) {
    told.say("Client A/c Can't Be Edited or Deleted", "Message", MsgIcon::Information);
}

}  // namespace

std::optional<StoredHead> LoadAccountHead(Session& s, const QString& code) {
    // Of a code the master holds twice, its one row (the first by name), the copy the books show.
    const QString columns = QString(kAccountRowColumns) +
                            ", REMARKS, PAR_ADD1, PAR_ADD2, PAR_ADD3, ITAXNO, PHNOS, KEYPERSON, COMMONBANK";
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT " + columns + " FROM " + OneClientRows(s, columns) + " m WHERE PAR_CODE = $1::text", {code});
    if (!r) return std::nullopt;
    const auto kept = [&r](const QString& column) {
        return r->isNull(column) ? std::nullopt : std::optional<QString>(r->text(column));
    };
    StoredHead h;
    h.name = kept("PAR_NAME");
    h.subGroup = kept("GROUPLEVEL1");
    h.mainGroup = kept("GROUPCODE");
    h.branch = r->isNull("BRANCHIND") ? "HO" : r->text("BRANCHIND");
    h.remarks = r->text("REMARKS");
    h.address1 = r->text("PAR_ADD1");
    h.address2 = r->text("PAR_ADD2");
    h.address3 = r->text("PAR_ADD3");
    h.pan = r->text("ITAXNO");
    h.phone = r->text("PHNOS");
    h.keyPerson = r->text("KEYPERSON");
    h.clientGroup = r->text("GROUPCLIENT");
    h.commonBank = r->text("COMMONBANK") == "Y";
    return h;
}

std::optional<OpeningSide> LoadOpeningSide(Session& s, const QString& code, const QString& exchange) {
    // Of doubled settings rows the lowest balance is shown; the save sets them all alike.
    const std::optional<Row> r = s.con3.firstRow("SELECT COALESCE(OPBAL, 0) AS OPBAL FROM " +
                                                     s.table("PARTYMST_FIXES") +
                                                     " WHERE PARTY_CD = $1::text AND EXCHANGE = $2::text"
                                                     " ORDER BY 1 LIMIT 1",
                                                 {code, exchange});
    if (!r) return std::nullopt;
    const Decimal stored = r->decimal("OPBAL");
    return OpeningSide{stored.abs(), !(stored > Decimal())};
}

bool IsClientAccount(Session& s, const QString& code) {
    return s.con3.scalar("SELECT EXISTS (SELECT 1 FROM " + s.table("PARTYMST") +
                             " WHERE PAR_CODE = $1::text AND GROUPCODE = $2::text)",
                         {code, kClientGroup})
        .toBool();
}

bool MayChangeOpeningBalance(Session& s, const QString& mainGroup) {
    return s.isAdministrator() || OpBalanceHeadAllowed(s, mainGroup, s.LoginUserId.toUpper());
}

bool VERIFY(Session& s, const AccountHead& head) {
    const auto refuse = [&s](const QString& text) {
        s.ui().message(text, "Message", MsgIcon::Exclamation);
        return false;
    };
    if (head.name.isEmpty()) return refuse("Please  Specify A/c Description");
    if (head.mainGroup.isEmpty()) return refuse("Please  Specify Group Code");
    if (head.exchange.isEmpty()) return refuse("Please  Specify A/c Type");
    return true;
}

QString ShownHeadDigest(Session& s, const QString& code, const QString& exchange) {
    return RowsDigest(s, "PARTYMST", "t.PAR_CODE = $1::text", {code}) + "/" +
           RowsDigest(s, "PARTYMST_FIXES", "t.PARTY_CD = $1::text AND t.EXCHANGE = $2::text", {code, exchange});
}

namespace {

SaveHeadResult saveHead(Session& s, const AccountHead& head, PendingMessages& told) {
    if (head.code.isEmpty() || !VERIFY(s, head)) return SaveHeadResult::Refused;
    if (IsClientAccount(s, head.code)) {
        refuseClient(told);
        return SaveHeadResult::Refused;
    }
    Transaction tx(s.con3);
    holdCode(s, head.code);
    if (IsClientAccount(s, head.code)) {
        refuseClient(told);
        return SaveHeadResult::Refused;
    }
    if (head.shown && ShownHeadDigest(s, head.code, head.exchange) != *head.shown) {
        told.say("A/c " + head.code + " was changed on another workstation after it was shown here. Show it again"
                 " and make the change once more.",
                 "Message", MsgIcon::Exclamation);
        return SaveHeadResult::Refused;
    }
    const bool exists = PartyExists(s, head.code);
    if (exists) updateHead(s, head);
    else insertHead(s, head);
    // Checked again here, not only when the account was shown: the group or the exchange may have changed since.
    if (MayChangeOpeningBalance(s, head.mainGroup)) storeOpeningBalance(s, head);
    tx.commit();
    told.say(exists ? "Account Successfully Updated" : "Client A/c Successfully Saved", "Message",
             MsgIcon::Information);
    return exists ? SaveHeadResult::Updated : SaveHeadResult::Created;
}

DeleteHeadResult deleteHead(Session& s, const QString& code, PendingMessages& told) {
    if (code.isEmpty()) {
        told.say("A/c Code is Missing", "Validate", MsgIcon::Information);
        return DeleteHeadResult::Refused;
    }
    if (IsClientAccount(s, code)) {
        refuseClient(told);
        return DeleteHeadResult::Refused;
    }
    // Deleting nothing is no success to report.
    const auto refuseUnknown = [&told] {
        told.say("A/c Code does not exist", "Validate", MsgIcon::Information);
        return DeleteHeadResult::Refused;
    };
    if (!PartyExists(s, code)) return refuseUnknown();
    if (holdsEntries(s, code)) {
        refuseEntries(told);
        return DeleteHeadResult::Refused;
    }
    const bool openingBalance =
        s.con3.scalar("SELECT EXISTS (SELECT 1 FROM " + s.table("PARTYTRN") +
                          " WHERE PARTY_CD = $1::text AND left(NARR, 6) = 'Op.Bal'"
                          " AND COALESCE(DEBIT, 0) + COALESCE(CREDIT, 0) <> 0)",
                      {code})
            .toBool();
    if (openingBalance && !s.ui().question("Opening Bal exist for this Code. Still want to Remove this Code"))
        return DeleteHeadResult::Kept;
    Transaction tx(s.con3);
    holdCode(s, code);
    // Checked again under the account's row: a voucher saved on it meanwhile holds the row shared until it commits
    // and is waited for, and one saved after finds the account gone.
    if (s.con3.rows("SELECT 1 FROM " + s.table("PARTYMST") + " WHERE PAR_CODE = $1::text FOR UPDATE", {code}).empty())
        return refuseUnknown();  // deleted on another workstation meanwhile
    if (holdsEntries(s, code)) {
        refuseEntries(told);
        return DeleteHeadResult::Refused;
    }
    s.con3.exec("DELETE FROM " + s.table("PARTYMST") + " WHERE PAR_CODE = $1::text", {code});
    s.con3.exec("DELETE FROM " + s.table("PARTYMST_FIXES") + " WHERE PARTY_CD = $1::text", {code});
    RemoveOpeningBalances(s, code.trimmed());
    tx.commit();
    told.say("Client Successfully Deleted", "Message", MsgIcon::Information);
    return DeleteHeadResult::Deleted;
}

}  // namespace

// Every box of a save or deletion is shown once the account's code and row are let go: a refusal shown under
// them kept the account's vouchers and every other save of the code waiting until OK.
SaveHeadResult SaveAccountHead(Session& s, const AccountHead& head) {
    PendingMessages told;
    const SaveHeadResult result = saveHead(s, head, told);
    told.show(s.ui());
    return result;
}

DeleteHeadResult DeleteAccountHead(Session& s, const QString& code) {
    PendingMessages told;
    const DeleteHeadResult result = deleteHead(s, code, told);
    told.show(s.ui());
    return result;
}

}  // namespace tarvex
