/*
 * Writes a client's form to the account, settings, bank and client list tables, and deletes a
 * client together with its companion accounts. SaveClientRecord checks the form and asks its
 * question first, then opens a transaction, holds the codes and decides from the stored rows: a
 * known code goes through UPD_CLIENT for one exchange, a new one through Save_Client for the list
 * of exchanges. Both build their columns from the same two value lists. ClientTables names the
 * tables to write; while it is pending, the ledger and the change log are left alone. Refusals
 * return before the commit.
 */
#include "masters/client_save.h"

#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/lookups.h"
#include "common/voucher_numbers.h"
#include "masters/client_bank.h"
#include "masters/client_checks.h"
#include "masters/held_keys.h"
#include "masters/typed_numbers.h"
#include "platform/session.h"

#include <algorithm>

namespace tarvex {

namespace {

// One column of a row to write. A NULL value of a "keep" column leaves the stored value as it is.
struct ColumnValue {
    QString column;
    QVariant value;
    const char* type;  // the cast its parameter takes
    bool keepWhenEmpty = false;
};
using RowValues = std::vector<ColumnValue>;

// Empty text becomes null. In an update that clears the column; in an insert the column is left
// out and takes its default.
QVariant text(const QString& value) { return value.isEmpty() ? QVariant() : QVariant(value); }
QVariant textOr(const QString& value, const QString& whenEmpty) { return value.isEmpty() ? whenEmpty : value; }
// The form's box wins and the grid's cell fills in for it when the box is empty; with both empty
// the value is null. The account row and the settings row use this same rule, so they get the same
// depository values.
QVariant boxElseCell(const QString& box, const QString& cell) { return text(box.isEmpty() ? cell : box); }
QVariant number(const QString& value) { return TypedNumberParam(value); }
// A text that is not a date in kDateFormat gives null, just as an empty one does.
QVariant date(const QString& ddmmyyyy) {
    const QDate d = QDate::fromString(ddmmyyyy, kDateFormat);
    return d.isValid() ? QVariant(d) : QVariant();
}
// "CHARGE" is kept as "Charge".
QVariant proper(const QString& value) {
    // The brokerage and service tax methods are "keep" columns, so this null leaves the stored
    // method in place.
    if (value.isEmpty()) return QVariant();
    return value.left(1).toUpper() + value.mid(1).toLower();
}

// The columns of the account row. The name is passed apart from the form because a companion
// account carries a prefix before it; the other details of a companion are the client's own. An
// emptied box clears its column in an update, except for PAR_NAME, which is kept.
RowValues accountValues(Session& s, const ClientForm& f, const QString& code, const QString& name) {
    const QVariant stampDuty = TypedNumberParam(f.stampDutyPercent);
    return {
        {"MCX_ACTIVE", f.mcxActive, "text"},
        {"NCDEX_ACTIVE", f.ncdexActive, "text"},
        {"NMCE_ACTIVE", f.nmceActive, "text"},
        {"ICEX_ACTIVE", f.icexActive, "text"},
        {"KOTAK_ACTIVE", f.kotakActive, "text"},
        {"PAR_CODE", code, "text"},
        {"PAR_NAME", text(name), "text", true},
        {"PAR_ADD1", text(f.add1), "text"},
        {"PAR_ADD2", text(f.add2), "text"},
        {"PAR_ADD3", text(f.add3), "text"},
        {"PAR_ADD4", text(f.add4), "text"},
        {"PAR_ADD41", text(f.permAdd4), "text"},
        {"PAR_ADD31", text(f.permAdd3), "text"},
        {"PAR_ADD21", text(f.permAdd2), "text"},
        {"PAR_ADD11", text(f.permAdd1), "text"},
        {"PINCODE", text(f.pinCode), "text"},
        {"DOB", date(f.dob), "date"},
        {"PHNOS", text(f.phones), "text"},
        {"EMAILNO", text(f.email), "text"},
        {"CATG", text(f.category), "text"},
        {"GROUPCLIENT", text(f.group), "text"},
        {"LST", text(f.lst), "text"},
        {"CST", text(f.cst), "text"},
        {"INTERNET_INTRODATE_FO", date(f.internetOpenDate), "date"},
        {"BRANCHIND", text(f.branch), "text"},
        {"BRANCHIND_SUB", text(f.subBranch), "text"},
        {"RECORD_FILENO", number(f.recordFileNo), "numeric"},
        {"INTRODATE", f.openDate.isValid() ? QVariant(f.openDate) : QVariant(), "date"},
        {"EMAILENABLED", text(f.emailEnabled), "text"},
        {"ADJUSTAMT", number(f.adjustment), "numeric"},
        {"CONTRACT_TYPE", text(f.contractType), "text"},
        {"TOTMINBROK", textOr(f.totMinBrok, "N"), "text"},
        {"GROUPLEVEL1", text(f.subGroup), "text"},
        {"GROUPCODE", text(f.mainGroup), "text"},
        {"ITAXNO", text(StoredPan(f)), "text"},
        {"DPCODE", boxElseCell(f.dpCode, f.grid.dpId), "text"},
        {"DPACCOUNTNO", boxElseCell(f.dpAccountNo, f.grid.dpClientId), "text"},
        {"GROUPCD", text(f.groupCd), "text"},
        {"GROUPADMIN", text(f.groupAdmin), "text"},
        {"GROUPCD_NCDEX", text(f.groupCdNcdex), "text"},
        {"GROUPADMIN_NCDEX", text(f.groupAdminNcdex), "text"},
        {"INCORPDATE", date(f.incorpDate), "date"},
        {"ROC_REGNO", text(f.rocRegNo), "text"},
        {"ROC_AUTH", text(f.rocAuth), "text"},
        {"ROC_PLACE", text(f.rocPlace), "text"},
        {"ROC_CONTPERSON", text(f.rocContPerson), "text"},
        {"ROC_CONTDESG", text(f.rocContDesg), "text"},
        {"ROC_CONTADD", text(f.rocContAdd), "text"},
        {"ROC_DR_NAME", text(f.rocDrName), "text"},
        {"ROC_DR_ADD", text(f.rocDrAdd), "text"},
        {"ROC_DR_PHONE", text(f.rocDrPhone), "text"},
        {"ROC_DR_ITAXNO", text(f.rocDrPan), "text"},
        {"ROC_DR_EMAIL", text(f.rocDrEmail), "text"},
        {"REMARKS", text(f.remarks), "text"},
        {"RMCODE", text(f.rmCode), "text"},
        {"MOBILENOS", text(f.mobile), "text"},
        {"CITY", text(f.city), "text"},
        {"STATE", text(f.state), "text"},
        {"STATECODE", text(f.stateCode), "text"},
        {"COUNTRY", text(f.country), "text"},
        {"STAMPDUTYPER", stampDuty, "numeric"},
        {"ALTNAME", text(f.chequeName), "text"},
        {"LOGIN_USERID", s.LoginUserId.toUpper(), "text"},
        {"CONTRACT", QString("N"), "text"},
    };
}

// The settings of the form for one row. withOpeningBalance and withShortCode say whether this row takes them.
RowValues settingsValues(const ClientForm& f, bool withOpeningBalance, bool withShortCode) {
    const ClientGrid& g = f.grid;
    RowValues values{
        {"BROKERAGEMETHOD", proper(g.brokMethod), "text", true},
        {"BROKSLABID", text(g.slabId), "text"},
        {"BROKUPTODECIMAL", number(g.brokDecimal), "numeric"},
        {"CONTRACTGENERATE", text(g.contractGenerate), "text"},
        {"STAMPDUTYAPPLIED", text(g.stampDuty), "text"},
        {"MTMPOSTINGAPPLIED_MG13", text(g.mtmPosting), "text"},
        {"TRANSACTIONFEEAPPLIED", text(g.transactionFee), "text"},
        {"REGULARMARGINAPPLIED", text(g.regularMargin), "text"},
        {"SPECIALMARGINAPPLIED", text(g.specialMargin), "text"},
        {"DELIVERYMARGINAPPLIED", text(g.deliveryMargin), "text"},
        {"STAXMETHOD", proper(g.staxMethod), "text", true},
        {"CASHMARGINACCOUNTCODE", text(g.cashMarginCode), "text"},
        {"MTMACCOUNTCODE", text(g.mtmCode), "text"},
        {"DAILYMARGINACCOUNTCODE", text(g.dailyMarginCode), "text"},
        {"DPID", boxElseCell(f.dpCode, g.dpId), "text"},
        {"DPCLIENTID", boxElseCell(f.dpAccountNo, g.dpClientId), "text"},
        {"INTROCODE", text(g.introCode), "text"},
        {"INTRATEPER", number(g.intRate), "numeric"},
        {"INTMIN", number(g.intMin), "numeric"},
        {"CSTT", textOr(g.cstt, "Y"), "text"},
        {"INTROPER", number(g.introPer), "numeric"},
        {"INTAMT", number(g.intAmt), "numeric"},
        {"INTAMTPER", number(g.intAmtPer), "numeric"},
        {"INTROBY2", text(g.introBy2), "text"},
        {"UCCFLAG", f.uccFlag, "text"},
        {"STAXTURNFLAG", text(f.staxTurnFlag), "text"},
        {"STAXSTAMPFLAG", text(f.staxStampFlag), "text"},
        {"STAXTAX1FLAG", text(f.staxTax1Flag), "text"},
        {"TAX1APPLIED", text(f.tax1Applied), "text"},
        {"TAX2APPLIED", text(f.tax2Applied), "text"},
        {"CL_ENABLED", text(f.clientEnabled), "text"},
        {"INTAPPL", text(f.interestApplied), "text"},
        {"REASON", text(f.reason), "text"},
        {"POSEXP", text(f.positionExport), "text"},
        {"DEALER", text(f.dealer), "text"},
        {"MARAMT", text(f.marginAmount), "text"},
        {"MARPER", text(f.marginPercent), "text"},
    };
    // A row that does not take the opening balance or the short code has no such column in its
    // list at all, so the statement does not mention it. That differs from a null, which an update
    // would write over the stored value.
    if (withOpeningBalance) values.insert(values.begin(), {"OPBAL", number(g.opBal), "numeric"});
    // The short code goes right behind BROKERAGEMETHOD, which is at index 1 once OPBAL has been
    // put in front and at index 0 otherwise. The place does not affect what is stored, since the
    // parameters are numbered from the finished list.
    if (withShortCode) values.insert(values.begin() + (withOpeningBalance ? 2 : 1), {"SHORTCODE", text(g.shortCode), "text"});
    return values;
}

// The cast gives the server the type even when the value is null, as in "$3::numeric".
QString placeholder(int n, const ColumnValue& v) { return QString("$%1::%2").arg(n).arg(v.type); }

// An insert of the values; a NULL is left out, so that the column's default applies to the new row.
void insertRow(Session& s, const QString& table, const RowValues& values) {
    QStringList columns, placeholders;
    QVariantList params;
    for (const ColumnValue& v : values) {
        // An empty text that did not pass through text(), such as one of the active flags, is left
        // out like a null. A value left out takes no number: of a code, a null and a name, the
        // name becomes $2.
        if (!v.value.isValid() || (v.value.typeId() == QMetaType::QString && v.value.toString().isEmpty())) continue;
        params << v.value;
        columns << v.column;
        placeholders << placeholder(int(params.size()), v);
    }
    s.con3.exec("INSERT INTO " + s.table(table) + " (" + columns.join(", ") + ") VALUES (" + placeholders.join(", ") +
                    ")",
                params);
}

// An update of the rows the condition names (its parameters come first); true when one was there.
bool updateRows(Session& s, const QString& table, const RowValues& values, const QString& condition,
                const QVariantList& keys) {
    // The keys go first, so a condition can name $1 and $2 however many columns follow. The first
    // column is then $2 for an account, which has one key, and $3 for a settings row, which has
    // two.
    QVariantList params = keys;
    QStringList sets;
    for (const ColumnValue& v : values) {
        params << v.value;
        const QString p = placeholder(int(params.size()), v);
        // A "keep" column falls back on itself. In a settings row with the opening balance, a null
        // method gives "BROKERAGEMETHOD = COALESCE($4::text, BROKERAGEMETHOD)", which changes
        // nothing.
        sets << (v.keepWhenEmpty ? QString("%1 = COALESCE(%2, %1)").arg(v.column, p) : v.column + " = " + p);
    }
    // PostgreSQL counts the rows the condition matched, even if their values stay the same. False
    // therefore means that there was no such row, and the callers insert on it.
    return s.con3.execAffected("UPDATE " + s.table(table) + " SET " + sets.join(", ") + " WHERE " + condition, params) > 0;
}

void writeClientList(Session& s, const ClientForm& f, const QString& code) {
    // These five values serve both statements; the branch is added as $6 for the insert alone.
    // Nulls are written as nulls here, unlike in insertRow.
    const QVariantList values{code, text(f.name), text(f.grid.pan), text(f.groupCd), text(f.groupAdmin)};
    const QString table = s.table("CLIENT_LIST");
    // The branch is the one the row was first written with.
    if (s.con3.execAffected("UPDATE " + table +
                                " SET NAME = $2::text, PANNO = $3::text, GROUPCD = $4::text, GROUPADMIN = $5::text"
                                " WHERE CODE = $1::text",
                            values) > 0)
        return;
    s.con3.exec("INSERT INTO " + table +
                    " (CODE, NAME, PANNO, GROUPCD, GROUPADMIN, BRANCH) VALUES ($1::text, $2::text, $3::text, $4::text,"
                    " $5::text, $6::text)",
                QVariantList(values) << text(f.branch));
}

// Two workstations saving one new code would both find it missing: each save holds the codes it writes until it
// ends, so the second waits and then finds the first one's rows.
void holdCodes(Session& s, QStringList codes) {
    // All saves take their locks in one order. Unsorted, one save could hold A and wait for B
    // while another held B and waited for A, and neither could go on. The locks last until the
    // transaction ends, so one must be open before this is called.
    std::sort(codes.begin(), codes.end());
    for (const QString& code : codes)
        s.con3.exec("SELECT pg_advisory_xact_lock(hashtext('PARTYMST:' || $1::text))", {code});
}

// The ledger is given an amount in any case: a box with no readable number counts as a default
// Decimal.
Decimal openingBalanceOf(const ClientForm& f) { return TypedNumber(f.grid.opBal).value_or(Decimal()); }

// The outcome carries no code; a caller that wants it known sets it afterwards.
ClientSaveOutcome refused(const QString& message, const QString& caption = "Validate") {
    return {ClientSaveResult::Refused, {}, false, Refusal{message, caption, MsgIcon::Information}};
}

// "A/c Group*" holds a main group of the group master, or none: readers know an account's kind by that name, so
// a group typed wrong would leave a client that nothing treats as one.
bool mainGroupKnown(Session& s, const QString& mainGroup) {
    // No group at all passes without a query. A row of the group master without a sub-group stands
    // for the main group itself.
    return mainGroup.isEmpty() ||
           s.con3.scalar("SELECT EXISTS (SELECT 1 FROM " + s.table("GROUPMAST") +
                             " WHERE SUBGROUP IS NULL AND GROUPDES = $1::text)",
                         {mainGroup})
               .toBool();
}

// Why the form may not be written over the stored account: it was loaded for another code (a save before the
// code's box was left), or the account or its settings of the exchange changed since it was loaded.
ClientRefusal changedSinceShown(Session& s, const ClientTables& tables, const ClientForm& form, const QString& code) {
    // This comes before the comparison of the rows: what was shown for another code says nothing
    // about this one.
    if (form.shown.code != code)
        return "Client " + code + " is an account whose details are not shown: show it before saving.";
    ShownClientRows shown = form.shown;
    // A digest taken for another exchange cannot be compared with this exchange's settings. Once
    // cleared, it matches only if the digest of the present settings is empty too.
    if (shown.exchange != form.exchange) shown.settings.clear();
    // Read after the caller has taken the code's lock, so a save that finished while this one
    // waited is already in these digests.
    const ShownClientRows now = StoredClientRows(s, tables, code, form.exchange);
    if (now.account == shown.account && now.settings == shown.settings) return std::nullopt;
    return "Client " + code + " was changed on another workstation after it was shown here. Show it again and make"
           " the change once more.";
}

}  // namespace

// Writes the form over a stored client, within the caller's transaction. Only the settings of the
// form's exchange are touched; those of other exchanges stay as they are. Each table is updated
// first and gets an insert when no row matched, so an exchange that had no settings row for this
// client receives one.
void UPD_CLIENT(Session& s, const ClientTables& tables, const ClientForm& form, const QString& client) {
    const RowValues account = accountValues(s, form, client, form.name);
    if (!updateRows(s, tables.account, account, "PAR_CODE = $1::text", {client})) insertRow(s, tables.account, account);

    const RowValues settings = settingsValues(form, true, true);
    if (!updateRows(s, tables.settings, settings, "PARTY_CD = $1::text AND EXCHANGE = $2::text",
                    {client, form.exchange})) {
        // The client and the exchange stand in the update's condition and not among the settings,
        // so an insert has to add them.
        RowValues added{{"PARTY_CD", client, "text"}, {"EXCHANGE", form.exchange, "text"}};
        added.insert(added.end(), settings.begin(), settings.end());
        insertRow(s, tables.settings, added);
    }
    writeClientList(s, form, client);
}

// Adds one account and a settings row for each exchange given. It only inserts, so the caller must
// first have found the code free while holding its lock. It is called once for the client and once
// for each companion, which differ in name, in opening balance and short code, and in the client
// list entry.
void Save_Client(Session& s, const ClientTables& tables, const ClientForm& form, const QString& code, AccountKind kind,
                 const QStringList& exchanges) {
    const bool client = kind == AccountKind::Client;
    const QString name = kind == AccountKind::CashMargin    ? kCashMarginPrefix + form.name
                         : kind == AccountKind::DailyMargin ? kDailyMarginPrefix + form.name
                                                            : form.name;
    insertRow(s, tables.account, accountValues(s, form, code, name));
    for (const QString& exchange : exchanges) {
        RowValues row{{"PARTY_CD", code, "text"}, {"EXCHANGE", exchange, "text"}};
        // The opening balance on the form belongs to the exchange on the form; put on each row, it
        // would count once per exchange. With three exchanges a client of kClientGroup gets three
        // rows, all with the short code and one with the balance. A companion's rows have neither.
        const RowValues settings =
            settingsValues(form, client && exchange == form.exchange, client && form.mainGroup == kClientGroup);
        row.insert(row.end(), settings.begin(), settings.end());
        insertRow(s, tables.settings, row);
    }
    // Companion accounts are not entered in the client list.
    if (client) writeClientList(s, form, code);
}

// Copies the rows from the tables instead of the form, so the log shows what was really stored,
// column defaults included. It must therefore run after the writes and in their transaction. It
// reads PARTYMST and PARTYMST_FIXES by name, whatever tables ClientTables gives.
void CreateLog(Session& s, const QString& code, bool added) {
    // The same text is used for the insert's columns and for the select, so the two cannot get out
    // of order. A column added here must exist in both the table and its log.
    static const QString kAccountColumns =
        "PAR_CODE, PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4, PINCODE, DOB, PHNOS, EMAILNO, CATG, GROUPCLIENT,"
        " LST, CST, BRANCHIND, BRANCHIND_SUB, RECORD_FILENO, INTRODATE, EMAILENABLED, ADJUSTAMT, CONTRACT_TYPE,"
        " GROUPLEVEL1, GROUPCODE, GROUPCD, GROUPADMIN, GROUPCD_NCDEX, GROUPADMIN_NCDEX, REMARKS, MOBILENOS, CITY,"
        " STATE, COUNTRY, STAMPDUTYPER, ITAXNO, CONTRACT";
    static const QString kSettingsColumns =
        "PARTY_CD, EXCHANGE, BROKERAGEMETHOD, SHORTCODE, BROKSLABID, BROKUPTODECIMAL, CONTRACTGENERATE,"
        " STAMPDUTYAPPLIED, MTMPOSTINGAPPLIED_MG13, TRANSACTIONFEEAPPLIED, REGULARMARGINAPPLIED, SPECIALMARGINAPPLIED,"
        " DELIVERYMARGINAPPLIED, STAXMETHOD, CASHMARGINACCOUNTCODE, MTMACCOUNTCODE, DAILYMARGINACCOUNTCODE, DPID,"
        " DPCLIENTID, INTROCODE, INTRATEPER, INTMIN, CSTT, INTROPER, UCCFLAG, STAXTURNFLAG, CL_ENABLED, REASON, DEALER";
    static const QString kStamp = "LOGIN_USERID, CHNGDATE, STATUS, MACHINEIP";
    // $1 is left for the code in the conditions. LOCALTIMESTAMP is the start of the transaction,
    // here in whole seconds, so the account's and the settings' log rows carry the same time.
    static const QString kStampValues = "upper($2::text), LOCALTIMESTAMP(0), $3::text, $4::text";
    const QVariantList params{code, s.LoginUserId, QString(added ? "ADD" : "CHANGE"), s.MachineIp};
    s.con3.exec("INSERT INTO " + s.table("PARTYMST_LOG") + " (" + kAccountColumns + ", " + kStamp + ") SELECT " +
                    kAccountColumns + ", " + kStampValues + " FROM " + s.table("PARTYMST") + " WHERE PAR_CODE = $1::text",
                params);
    // There is no test of the exchange: a change to one exchange logs the client's settings rows
    // of the others as well.
    s.con3.exec("INSERT INTO " + s.table("PARTYMST_FIXES_LOG") + " (" + kSettingsColumns + ", " + kStamp +
                    ", TAX1APPLIED, MARAMT, MARPER) SELECT " + kSettingsColumns + ", " + kStampValues +
                    ", TAX1APPLIED, MARAMT, MARPER FROM " + s.table("PARTYMST_FIXES") + " WHERE PARTY_CD = $1::text",
                params);
}

// Replaces the client's bank accounts as a whole, then copies the first of them to the account
// row. The order of the list matters, since its first entry becomes the one in the account row.
void WriteBankDetails(Session& s, const ClientTables& tables, const QString& code, const std::vector<BankDetail>& rows) {
    const QString table = s.table("BANKDETAILS");
    // The number of rows removed is kept to tell a client whose details were just emptied from one
    // that never had them.
    const int before = s.con3.execAffected("DELETE FROM " + table + " WHERE CLIENTCODE = $1::text", {code});
    // Numbering starts again at 1 on each save, so three accounts become 1, 2 and 3 whatever
    // numbers the old rows had.
    int serial = 0;
    for (const BankDetail& b : rows)
        s.con3.exec("INSERT INTO " + table +
                        " (CLIENTCODE, BANKACNO, BANKNAME, BANKADD1, BANKADD2, BANKADD3, SLNO, MICRNO, IFSC, AC_TYPE)"
                        " VALUES ($1::text, $2::text, $3::text, $4::text, $5::text, $6::text, $7::int, $8::text, $9::text,"
                        " $10::text)",
                    {code, b.accountNo, b.bankName, b.address1, b.address2, b.address3, ++serial, b.micr, b.ifsc,
                     b.accountType});
    // Readers take the first account from the account row. Emptied details empty it; an account that never had
    // details keeps what it holds.
    if (rows.empty() && before == 0) return;
    // With no details left this is a blank BankDetail, and its empty texts overwrite the copy in
    // the account row.
    const BankDetail first = rows.empty() ? BankDetail{} : rows.front();
    s.con3.exec("UPDATE " + s.table(tables.account) +
                    " SET BANKACNO1 = $2::text, BANKNAME1 = $3::text, BANKADD11 = $4::text, BANKADD12 = $5::text,"
                    " MICRNO = $6::text, IFSC = $7::text, AC_TYPE = $8::text WHERE PAR_CODE = $1::text",
                {code, first.accountNo, first.bankName, first.address1, first.address2, first.micr, first.ifsc,
                 first.accountType});
}

// Gives the accounts back in the order WriteBankDetails numbered them. Rows without a serial
// number come last, by account number, and a client without bank accounts gives an empty list.
std::vector<BankDetail> ReadBankDetails(Session& s, const QString& code) {
    std::vector<BankDetail> out;
    for (const Row& r : s.con3.rows("SELECT BANKACNO, BANKNAME, BANKADD1, BANKADD2, BANKADD3, MICRNO, IFSC, AC_TYPE FROM " +
                                        s.table("BANKDETAILS") + " WHERE CLIENTCODE = $1::text ORDER BY SLNO NULLS LAST, BANKACNO",
                                    {code}))
        out.push_back({r.text("BANKACNO"), r.text("BANKNAME"), r.text("BANKADD1"), r.text("BANKADD2"), r.text("BANKADD3"),
                       r.text("MICRNO"), r.text("IFSC"), r.text("AC_TYPE")});
    return out;
}

// Describes the stored state of a client by a digest of its account row and one of its settings,
// along with the code and exchange they were taken for. changedSinceShown needs those two to know
// whether the digests may be compared.
ShownClientRows StoredClientRows(Session& s, const ClientTables& tables, const QString& code, const QString& exchange) {
    return {code, exchange, RowsDigest(s, tables.account, "PAR_CODE = $1::text", {code}),
            StoredSettingsDigest(s, tables, code, exchange)};
}

// The condition is the one UPD_CLIENT updates by, so the digest covers just the settings a save
// would overwrite.
QString StoredSettingsDigest(Session& s, const ClientTables& tables, const QString& code, const QString& exchange) {
    return RowsDigest(s, tables.settings, "PARTY_CD = $1::text AND EXCHANGE = $2::text", {code, exchange});
}

// An administrator passes without a look at the rights; for another user the main group decides,
// with the user id in capitals.
bool MayChangeClientOpeningBalance(Session& s, const QString& mainGroup) {
    return s.isAdministrator() || OpBalanceHeadAllowed(s, mainGroup, s.LoginUserId.toUpper());
}

namespace {

// The opening balance the account's settings row of the exchange holds, as the form carries it.
QString storedOpeningBalance(Session& s, const ClientTables& tables, const QString& code, const QString& exchange) {
    // Read as text because the form carries the balance as text. If several rows match, a row with
    // a balance is preferred to one without, and the lowest balance is taken, so the answer is the
    // same on each read.
    return s.con3.scalarText("SELECT OPBAL::text FROM " + s.table(tables.settings) +
                                 " WHERE PARTY_CD = $1::text AND EXCHANGE = $2::text ORDER BY OPBAL NULLS LAST LIMIT 1",
                             {code, exchange});
}

// The main group the account row stands in.
QString storedMainGroup(Session& s, const ClientTables& tables, const QString& code) {
    // If the code has several rows, one that names a group is taken before one that does not.
    return s.con3.scalarText("SELECT GROUPCODE FROM " + s.table(tables.account) +
                                 " WHERE PAR_CODE = $1::text ORDER BY GROUPCODE NULLS LAST LIMIT 1",
                             {code});
}

}  // namespace

// Both functions hold a reference to ui, so the questions must not be used after it is gone. The
// first asks about a PAN another client has, the second about a deletion; the answer goes back
// unchanged.
ClientSaveQuestions ClientQuestionsThrough(UiPort& ui) {
    return {[&ui](const QString& holder) {
                return ui.question("Specified PAN No Already Entered for Client: " + holder, "Validate",
                                   MsgIcon::Question);
            },
            [&ui](const QString& client) {
                return ui.question("Are you sure to delete Client " + client + "?", "Confirm", MsgIcon::Question);
            }};
}

// Saves the form as a new account or over a stored one. Checks that need only the form or a quick
// look at the database run first, without a lock. What depends on stored rows, such as whether the
// code exists, who has the short code and whether the account has changed, is looked at inside the
// transaction with the codes held.
ClientSaveOutcome SaveClientRecord(Session& s, ClientLedger& ledger, const ClientForm& form,
                                   const ClientSaveQuestions& ask) {
    // The trimmed code is used from here on, for the checks, the locks and the rows.
    const QString code = form.code.trimmed();
    if (code.isEmpty()) return refused("Client Code can not be blank");
    if (form.name.isEmpty()) return refused("Client Name can not be blank");
    if (code.size() > kAccountCodeLength)
        return refused(QString("Client Code cannot be longer than %1 characters").arg(kAccountCodeLength));
    if (!mainGroupKnown(s, form.mainGroup))
        return refused("A/c Group \"" + form.mainGroup +
                       "\" is not in the group master: choose the account's sub-group from the list");

    // Asked before the transaction opens, so that no lock is held while the user thinks. The PAN
    // compared is the one accountValues writes. Answering no ends the save as Cancelled, with
    // nothing written.
    const QString pan = StoredPan(form);
    if (const std::optional<QString> holder = AccountWithPan(s, pan, code))
        if (!ask.samePan(*holder)) return {ClientSaveResult::Cancelled, code, false};
    // These checks apply to accounts of kClientGroup; the number and bank checks after them apply
    // to accounts of other groups as well.
    if (form.mainGroup == kClientGroup)
        if (const ClientRefusal refusal = CheckClientValues(s, form)) {
            ClientSaveOutcome out = refused(*refusal);
            out.code = code;
            return out;
        }
    if (const ClientRefusal refusal = CheckClientNumbers(form)) return refused(*refusal);
    if (const ClientRefusal refusal = CheckBankDetails(form.bankDetails)) return refused(*refusal);

    const std::vector<CompanionAccount> companions = CompanionAccounts(form);
    // The companions' codes are held with the client's own, because saving a new client adds
    // accounts under them too.
    QStringList codes{code};
    for (const CompanionAccount& c : companions) codes << c.code;

    ClientSaveOutcome saved;
    Transaction tx(s.con3);
    // The stored rows are examined only after this. Looked at earlier, a code could be found free
    // and then be added by another save before this one writes it.
    holdCodes(s, codes);
    // A branch deletion waits for this save, and then sees its client.
    if (!form.branch.trimmed().isEmpty()) HoldMasterKey(s, "BRANCHMST", {form.branch.trimmed()});
    // So does a sub-group deletion.
    if (!form.subGroup.isEmpty()) HoldMasterKey(s, "GROUPMAST", {form.mainGroup, form.subGroup});
    // Another client's save giving the same short code waits here, then finds this one's holder.
    if (!form.grid.shortCode.isEmpty()) HoldMasterKey(s, "PARTYMST_FIXES", {"SHORTCODE", form.grid.shortCode});
    const ClientTables tables = ClientTablesFor(s, form.exchange, code);
    // Decides between the two ways of saving, and what a user without the right to the balance
    // keeps: the stored amount, or nothing for a new account.
    const bool existing = AnyAccountExists(s, code);
    // Without the right to the account's group the opening balance stays as stored (none for a new account),
    // whatever the form says: in the settings row and in the ledger.
    // For an account that exists, the group it stands in counts too: moving it into a group the user is given
    // does not open its balance.
    const bool mayChangeOpening =
        MayChangeClientOpeningBalance(s, form.mainGroup) &&
        (!existing || MayChangeClientOpeningBalance(s, storedMainGroup(s, tables, code)));
    ClientForm kept;
    if (!mayChangeOpening) {
        kept = form;
        kept.grid.opBal = existing ? storedOpeningBalance(s, tables, code, form.exchange) : QString();
    }
    // The form is copied only when the balance has to be replaced, and the rows are then written
    // from the copy. As this is a reference, kept must live as long as it is used.
    const ClientForm& written = mayChangeOpening ? form : kept;
    // A change covers the form's exchange alone, while a new account gets settings for each code
    // ExchangeCodes returns. The short code is checked on the same exchanges that are about to be
    // written.
    const QStringList exchanges = existing ? QStringList{form.exchange} : ExchangeCodes(s);
    if (const std::optional<QString> holder = ShortCodeHolder(s, form.grid.shortCode, code, exchanges))
        return refused("Trading Short Code " + form.grid.shortCode + " already belongs to " + *holder + "!");

    if (existing) {
        // Two workstations editing one account: the later save would write back the other's fields as it showed
        // them before, so it is refused and the account is to be shown again.
        if (const ClientRefusal refusal = changedSinceShown(s, tables, form, code)) return refused(*refusal);
        UPD_CLIENT(s, tables, written, code);
        // The ledger follows the settings row only when the user may change the balance. Without
        // that right it is not called, so its own amount stays too.
        if (mayChangeOpening && !tables.pending()) ledger.openingBalance(s, form.exchange, code, openingBalanceOf(form));
        WriteBankDetails(s, tables, code, form.bankDetails);
    } else {
        // The daily-margin code is looked at before the cash-margin one.
        for (const QString& companion : {form.grid.dailyMarginCode.trimmed(), form.grid.cashMarginCode.trimmed()})
            if (!companion.isEmpty() && AnyAccountExists(s, companion))
                return refused("Client " + companion + " already Exist!", "Message");
        // Reached only once both margin codes, where given, are known to belong to no account.
        if (const ClientRefusal refusal = CheckCompanions(form)) return refused(*refusal);

        Save_Client(s, tables, written, code, AccountKind::Client, exchanges);
        if (mayChangeOpening && !tables.pending()) ledger.openingBalance(s, form.exchange, code, openingBalanceOf(form));
        // The companions are built from the client's form and for the same exchanges. Their kind
        // is told from the name: one that starts with kCashMarginPrefix is the cash margin
        // account, and otherwise it is the daily margin one.
        for (const CompanionAccount& c : companions)
            Save_Client(s, tables, written, c.code,
                        c.name.startsWith(kCashMarginPrefix) ? AccountKind::CashMargin : AccountKind::DailyMargin,
                        exchanges);
        WriteBankDetails(s, tables, code, form.bankDetails);
        // The opening charge is for new accounts only and comes after their rows are in. What the
        // ledger has to tell the user is collected in saved.told and goes back with the result.
        if (!tables.pending())
            ledger.accountOpeningCharge(s, code, form.branch, form.openDate.toString(kDateFormat), form.exchange,
                                        saved.told);
    }
    // Logged last, when the rows have their final values, and before the commit, so that the
    // change and its log entry are stored together.
    if (!tables.pending()) CreateLog(s, code, !existing);
    tx.commit();
    saved.result = existing ? ClientSaveResult::Changed : ClientSaveResult::Added;
    saved.code = code;
    // Lets the caller know that the ledger and the log have not been written for this save.
    saved.pending = tables.pending();
    return saved;
}

namespace {

// The client and the companion accounts that go with it, or why it may not go: nothing when there is no such
// client. The companions are the accounts the client's settings name, as long as they are companion accounts.
std::optional<Outcome<QStringList>> deletableAccounts(Session& s, const ClientTables& tables, const QString& client) {
    if (!s.con3.firstRow("SELECT 1 FROM " + s.table(tables.account) + " WHERE PAR_CODE = $1::text", {client}))
        return std::nullopt;
    QStringList accounts{client};
    // The settings of each exchange may name the same companion, hence DISTINCT. The client's own
    // code is left out, since it is in the list already. The test of the name protects an ordinary
    // account whose code was entered as a margin account: it does not go with the client.
    for (const Row& r : s.con3.rows(
             "SELECT DISTINCT p.PAR_CODE FROM " + s.table(tables.settings) + " f JOIN " + s.table(tables.account) +
                 " p ON p.PAR_CODE IN (f.CASHMARGINACCOUNTCODE, f.DAILYMARGINACCOUNTCODE)"
                 " WHERE f.PARTY_CD = $1::text AND p.PAR_CODE <> $1::text AND (starts_with(p.PAR_NAME, 'SM-')"
                 " OR starts_with(p.PAR_NAME, 'CM-') OR starts_with(p.PAR_NAME, 'DM-')) ORDER BY 1",
             {client}))
        accounts << r.text("PAR_CODE");
    // As an array: a comma is a character a code may hold.
    const QString list = TextArrayParameter(accounts);
    // A transaction of a companion stops the deletion just as one of the client does, since they
    // would go together.
    if (s.con3.firstRow("SELECT 1 FROM " + s.table("COTRNMAST") +
                            " WHERE CLIENTCODE = ANY($1::text[]) LIMIT 1",
                        {list}))
        return Outcome<QStringList>(Refusal{"Transactions Exists for this client!", "Validate", MsgIcon::Information});
    // Opening lines do not stand in the way, because the deletion removes them itself. If the test
    // for such a line comes out null, the line counts as an ordinary entry and blocks the
    // deletion.
    if (s.con3.firstRow("SELECT 1 FROM " + s.table("PARTYTRN") +
                            " WHERE PARTY_CD = ANY($1::text[])"
                            " AND NOT COALESCE(" + QString(kOpeningLineSql) + ", false) LIMIT 1",
                        {list}))
        return Outcome<QStringList>(Refusal{"Financial Entries Exists for this client!", "Validate", MsgIcon::Information});
    // Voucher lines waiting for release: release would post them to an account that is gone.
    if (s.con3.firstRow("SELECT 1 FROM " + s.table("VOUFILE") +
                            " WHERE (CLIENTCODE = ANY($1::text[])"
                            " OR trim(BANKCASHCD) = ANY($1::text[])) AND VOUNO = 'UnPosted'"
                            " AND (STATUS IS NULL OR STATUS <> 'Cancel') LIMIT 1",
                        {list}))
        return Outcome<QStringList>(Refusal{"Financial Entries Exists for this client!", "Validate", MsgIcon::Information});
    // The trade import books a terminal's trades to its mapped accounts: gone, they would go to a missing code.
    if (const std::optional<Row> mapped = s.con3.firstRow(
            "SELECT trim(BRANCHCODE), EXCHANGE FROM " + s.table("COBRANCHFILE") +
                " WHERE COALESCE(RECORDTYPE, '') = '' AND (trim(CLIENTID) = ANY($1::text[])"
                " OR trim(PROCLIENT) = ANY($1::text[])) ORDER BY 2, 1 LIMIT 1",
            {list}))
        return Outcome<QStringList>(Refusal{"Branch Id " + mapped->text(0) + " of " + mapped->text(1) +
                                                " Exists for this client!",
                                            "Validate", MsgIcon::Information});
    return Outcome<QStringList>(accounts);
}

}  // namespace

// The checks run before the question, so that nothing is held while the user thinks, and again under the code's
// lock, so that what another user did meanwhile is caught.
Outcome<ClientDeleteResult> DeleteClientRecord(Session& s, ClientLedger& ledger, const QString& exchange,
                                               const QString& code, const ClientSaveQuestions& ask) {
    // Blank codes and codes of no account both end as Ignored, without a question or a message.
    const QString client = code.trimmed();
    if (client.isEmpty()) return ClientDeleteResult::Ignored;
    const ClientTables tables = ClientTablesFor(s, exchange, client);
    const std::optional<Outcome<QStringList>> asked = deletableAccounts(s, tables, client);
    if (!asked) return ClientDeleteResult::Ignored;
    if (asked->refused()) return asked->refusal();
    // No transaction is open yet, so however long the answer takes, other users are not kept
    // waiting.
    if (!ask.confirmDelete(client)) return ClientDeleteResult::Cancelled;

    Transaction tx(s.con3);
    holdCodes(s, {client});
    // A voucher save holds its accounts shared until it commits: the rows are taken first, so the check below
    // waits for such a save and sees its lines.
    s.con3.exec("SELECT 1 FROM " + s.table(tables.account) + " WHERE PAR_CODE = ANY($1::text[])"
                " FOR UPDATE",
                {TextArrayParameter(asked->value())});
    // The same checks as before the question, now with the rows held. A transaction booked in the
    // meantime turns the confirmed deletion into a refusal.
    const std::optional<Outcome<QStringList>> checked = deletableAccounts(s, tables, client);
    if (!checked) return ClientDeleteResult::Ignored;
    if (checked->refused()) return checked->refusal();
    // The accounts to delete come from the second check, as the client's settings may have named
    // other companions when the first one ran.
    const QStringList& accounts = checked->value();

    // One array serves the four deletes, so the client and its companions disappear from each
    // table together.
    const QVariantList params{TextArrayParameter(accounts)};
    const QString match = " = ANY($1::text[])";
    s.con3.exec("DELETE FROM " + s.table(tables.settings) + " WHERE PARTY_CD" + match, params);
    s.con3.exec("DELETE FROM " + s.table(tables.account) + " WHERE PAR_CODE" + match, params);
    s.con3.exec("DELETE FROM " + s.table("BANKDETAILS") + " WHERE CLIENTCODE" + match, params);
    s.con3.exec("DELETE FROM " + s.table("CLIENT_LIST") + " WHERE CODE" + match, params);
    // The check let opening lines pass, so they are taken out here; otherwise they would stay in
    // the ledger for accounts that no longer exist.
    if (!tables.pending()) ledger.removeOpeningBalances(s, accounts);
    tx.commit();
    return ClientDeleteResult::Deleted;
}

}  // namespace tarvex
