/*
 * Reads and writes the user id tables COBRANCHFILE, COBRANCHFILE_CLIENT and DPC9_SKIPID over the
 * session's con3 connection. A save checks its input, opens a transaction, locks the table, looks
 * for the row, writes and commits; a success message comes after the commit, so no lock is held
 * while a box is open. Looking up and saving a COBRANCHFILE row share one identity, built by a
 * condition and a parameter list that must change together. Values travel as bound parameters,
 * while table and column names are joined into the SQL as text. The skip list functions need their
 * table to exist, which EnsureSkipTable sees to.
 */
#include "masters/user_ids.h"

#include "platform/session.h"
#include "common/db_helpers.h"
#include "common/lookups.h"
#include "masters/held_keys.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"

#include <QVariantList>

#include <algorithm>
#include <optional>

namespace tarvex {

namespace {

// The row's identity: exchange, trimmed code and record type; terminal user ids also by CTCL id, a row without
// one standing for itself. The parameters are $1 exchange, $2 code, $3 record type or $3 CTCL id.
QString identityCondition(UserIdType type) {
    const QString common = "EXCHANGE = $1::text AND trim(BRANCHCODE) = $2::text";
    // COALESCE on both sides makes a NULL and an empty CTCL id the same identity. With a plain
    // equals sign a row whose CTCLID is NULL would never match, and each save of it would insert
    // another row.
    if (type == UserIdType::BranchId)
        return common + " AND RECORDTYPE IS NULL AND COALESCE(CTCLID, '') = COALESCE($3::text, '')";
    return common + " AND RECORDTYPE = $3::text";
}

// The order follows the placeholders of identityCondition. SaveUserId appends its new values
// behind these three, so the first appended value is $4; adding a key part here would shift the
// numbers in its UPDATE statements. The code is trimmed, the CTCL id is passed as typed.
QVariantList identityParams(UserIdType type, const UserIdForm& form) {
    return {form.exchange, form.code.trimmed(),
            type == UserIdType::BranchId ? form.ctclId : recordTypeCode(type)};
}

// The condition is joined into the statement as text, so callers pass fixed SQL with placeholders
// and put the values in params. Among rows of one code, the row without a CTCL id comes first.
std::vector<UserIdListRow> listRows(Session& s, const QString& where, const QVariantList& params) {
    std::vector<UserIdListRow> out;
    for (const Row& r : s.con3.rows("SELECT BRANCHCODE, CTCLID, CLIENTID, PROCLIENT, RECORDTYPE FROM " +
                                        s.table("COBRANCHFILE") + " WHERE " + where +
                                        " ORDER BY BRANCHCODE, CTCLID NULLS FIRST",
                                    params))
        out.push_back({r.text("BRANCHCODE"), r.text("CTCLID"), r.text("CLIENTID"), r.text("PROCLIENT"),
                       r.text("RECORDTYPE")});
    return out;
}

std::vector<UserIdListRow> rowsOfType(Session& s, UserIdType type, const QString& exchange) {
    // Terminal user ids need a condition of their own, because an equality test against NULL
    // matches no row.
    if (type == UserIdType::BranchId) return listRows(s, "EXCHANGE = $1::text AND RECORDTYPE IS NULL", {exchange});
    return listRows(s, "EXCHANGE = $1::text AND RECORDTYPE = $2::text", {exchange, recordTypeCode(type)});
}

}  // namespace

// These codes are what COBRANCHFILE stores, and UserIdReport spells the same letters out in its
// query, so a new list has to be added in both places. Terminal user ids have no code: their
// RECORDTYPE is NULL, which is why the queries treat them apart.
QString recordTypeCode(UserIdType type) {
    switch (type) {
    case UserIdType::BranchId: return {};
    case UserIdType::ValidBranch: return "A";
    case UserIdType::Prefix: return "P";
    case UserIdType::ValidPrefix: return "V";
    case UserIdType::MarginPrefix: return "M";
    }
    // Every enumerator returns above; this serves only a value cast from outside the enum.
    return {};
}

// ShowUserIdData calls this when no row matches, so that the account of the code shown before does
// not stay on screen beside a new code. The name is cleared along with the account it was looked
// up from.
void ClearUserIdDetails(UserIdForm& form) {
    form.clientId.clear();
    form.clientName.clear();
    form.proClient.clear();
    form.idName.clear();
}

// Works on a copy and leaves the caller's form as it is. The exchange and the code come back
// unchanged, since they are what the row was looked up by.
UserIdForm ShowUserIdData(Session& s, UserIdType type, const UserIdForm& form) {
    // SaveUserId stores no account or name for the two valid lists, so there is nothing to fetch
    // for them.
    if (type == UserIdType::ValidBranch || type == UserIdType::ValidPrefix) return form;
    UserIdForm shown = form;
    // Of rows an outside writer doubled, the one with an account comes first.
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT CTCLID, CLIENTID, PROCLIENT, IDNAME FROM " + s.table("COBRANCHFILE") + " WHERE " +
            identityCondition(type) + " ORDER BY CLIENTID NULLS LAST, PROCLIENT NULLS LAST, IDNAME NULLS LAST LIMIT 1",
        identityParams(type, form));
    if (!r) {
        ClearUserIdDetails(shown);
        return shown;
    }
    shown.clientId = r->text("CLIENTID").trimmed();
    if (type == UserIdType::BranchId) {
        // The CTCL id and the ID name are filled for terminal user ids only; the prefix types keep
        // what those two boxes held.
        shown.ctclId = r->text("CTCLID").trimmed();
        shown.idName = r->text("IDNAME").trimmed();
    }
    // A found margin prefix leaves the pro box as it was, whereas a missing row clears it through
    // ClearUserIdDetails.
    if (type != UserIdType::MarginPrefix) shown.proClient = r->text("PROCLIENT").trimmed();
    // The name is looked up with the trimmed code just put in the form, so the two boxes describe
    // the same account.
    shown.clientName = GetPartyName(s, shown.clientId);
    return shown;
}

// The accounts are checked twice: first without a transaction, to refuse a mistyped code cheaply,
// then again while they are held for the write. Both refusals show the same message and write
// nothing.
SaveUserIdResult SaveUserId(Session& s, UserIdType type, const UserIdForm& form) {
    const QString code = form.code.trimmed();
    if (form.exchange.isEmpty() || code.isEmpty()) return SaveUserIdResult::Ignored;

    const QString table = s.table("COBRANCHFILE");
    const QString where = identityCondition(type);
    const QVariantList key = identityParams(type, form);
    const QString clientId = form.clientId.trimmed();
    const QString proClient = form.proClient.trimmed();
    // The trade import books the trades to these accounts. Leaving a box checks its code, but Save(F9) may run
    // while the box still has the focus. The margin prefix's pro box is disabled and not read.
    const bool writesClient = type != UserIdType::ValidBranch && type != UserIdType::ValidPrefix;
    const bool writesPro = type == UserIdType::BranchId || type == UserIdType::Prefix;
    // A box this record type does not write turns into an empty text and is skipped, as is a box
    // left empty, so an account is optional. For a prefix with C1 as its account and an empty pro
    // box, only C1 is checked.
    for (const QString& account : {writesClient ? clientId : QString(), writesPro ? proClient : QString()})
        if (!account.isEmpty() && !PartyExists(s, account)) {
            s.ui().message("Invalid Client Code", "Information", MsgIcon::Information);
            return SaveUserIdResult::Refused;
        }

    // Both boxes may hold the same account. C1 in each gives a list of two entries but one
    // distinct code, so the number of accounts held is compared with the size of a set, not with
    // the length of this list.
    QStringList accounts;
    if (writesClient && !clientId.isEmpty()) accounts << clientId;
    if (writesPro && !proClient.isEmpty()) accounts << proClient;
    // The transaction sits in an optional so that the refusal below can end it before its message
    // box opens. Otherwise the accounts would stay held until the user closed the box.
    std::optional<Transaction> tx(std::in_place, s.con3);
    // The accounts are held to the commit: a client deletion meanwhile waits and then finds the mapping; one
    // deleted since the check above is refused as above, once the other accounts are let go.
    if (HoldAccounts(s, accounts).size() != QSet<QString>(accounts.begin(), accounts.end()).size()) {
        tx.reset();
        s.ui().message("Invalid Client Code", "Information", MsgIcon::Information);
        return SaveUserIdResult::Refused;
    }
    // The look-up and the write are one step: two users saving the same code at once still store one row.
    s.con3.exec("LOCK TABLE " + table + " IN SHARE ROW EXCLUSIVE MODE");
    // The lock mode conflicts with itself and with the locks that INSERT, UPDATE and DELETE take,
    // so this answer stays true until the commit. Plain reads by other users go on meanwhile.
    const bool exists = s.con3.firstRow("SELECT 1 FROM " + table + " WHERE " + where + " LIMIT 1", key).has_value();
    // This result stands only when nothing is written, as when a valid code is saved a second
    // time.
    SaveUserIdResult result = SaveUserIdResult::AlreadyListed;
    int written = 0;
    switch (type) {
    case UserIdType::BranchId:
        if (!exists) {
            // RECORDTYPE is left out of the columns: a terminal user id is recognised by its NULL
            // there.
            written = s.con3.execAffected(
                "INSERT INTO " + table +
                    " (BRANCHCODE, CLIENTID, STATION, PROCLIENT, EXCHANGE, IDNAME, CTCLID)"
                    " VALUES ($1::text, $2::text, 'N', $3::text, $4::text, $5::text, $6::text)",
                {code, clientId, proClient, form.exchange, form.idName, form.ctclId});
        } else {
            // The key fills $1 to $3 and the new values follow from $4. The CTCL id belongs to the
            // key, so it is never rewritten: with code 101 stored under CTCL id A, saving 101 with
            // B inserts a second row and leaves the first alone.
            written = s.con3.execAffected("UPDATE " + table +
                                              " SET CLIENTID = $4::text, PROCLIENT = $5::text, IDNAME = $6::text"
                                              " WHERE " + where,
                                          key + QVariantList{clientId, proClient, form.idName});
        }
        break;
    case UserIdType::ValidBranch:
    case UserIdType::ValidPrefix:
        // A valid code carries no data beyond its presence in the list, so an existing row needs
        // no update.
        if (!exists)
            written = s.con3.execAffected("INSERT INTO " + table +
                                              " (BRANCHCODE, STATION, EXCHANGE, RECORDTYPE)"
                                              " VALUES ($1::text, 'N', $2::text, $3::text)",
                                          {code, form.exchange, recordTypeCode(type)});
        break;
    case UserIdType::Prefix:
    case UserIdType::MarginPrefix:
        if (!exists) {
            // The margin prefix stores whatever its disabled "Pro Client Code" box holds.
            written = s.con3.execAffected(
                "INSERT INTO " + table +
                    " (BRANCHCODE, CLIENTID, STATION, PROCLIENT, EXCHANGE, RECORDTYPE)"
                    " VALUES ($1::text, $2::text, 'N', $3::text, $4::text, $5::text)",
                {code, clientId, proClient, form.exchange, recordTypeCode(type)});
        } else if (type == UserIdType::Prefix) {
            // The pro code is rewritten along with the account, so an emptied pro box empties the
            // stored value too.
            written = s.con3.execAffected(
                "UPDATE " + table + " SET CLIENTID = $4::text, PROCLIENT = $5::text WHERE " + where,
                key + QVariantList{clientId, proClient});
        } else {
            // Only the account changes here; the PROCLIENT already stored for the margin prefix
            // stays.
            written = s.con3.execAffected("UPDATE " + table + " SET CLIENTID = $4::text WHERE " + where,
                                          key + QVariantList{clientId});
        }
        break;
    }
    tx->commit();

    // An UPDATE counts the rows it matched even when the values are the same, so saving an
    // unchanged terminal user id or prefix still reports Updated. The flag was read before the
    // write and therefore tells an insert from an update.
    if (written > 0) {
        result = exists ? SaveUserIdResult::Updated : SaveUserIdResult::Inserted;
        s.ui().message("Successfully Updated", "Message", MsgIcon::Information);
    } else {
        s.ui().message("Already Exists", "Message", MsgIcon::Information);
    }
    return result;
}

// For the four types with a record type code the account boxes play no part: the exchange, code
// and type alone select the rows. Terminal user ids build their own condition below instead of
// using identityCondition.
int DeleteUserId(Session& s, UserIdType type, const UserIdForm& form) {
    const QString code = form.code.trimmed();
    if (form.exchange.isEmpty() || code.isEmpty()) return 0;
    const QString table = s.table("COBRANCHFILE");
    if (type != UserIdType::BranchId)
        return s.con3.execAffected("DELETE FROM " + table + " WHERE " + identityCondition(type),
                                   identityParams(type, form));

    QString sql = "DELETE FROM " + table +
                  " WHERE EXCHANGE = $1::text AND trim(BRANCHCODE) = $2::text AND RECORDTYPE IS NULL";
    QVariantList params{form.exchange, code};
    // The value is appended first, so the new size of the list is its placeholder number. Exchange
    // and code take $1 and $2; with both account boxes filled they become $3 and $4, and with the
    // A/C Code empty the pro code becomes $3. The column is joined in as text, so callers pass
    // fixed names only.
    const auto narrow = [&](const QString& column, const QString& box) {
        if (box.trimmed().isEmpty()) return;
        params << box.trimmed();
        sql += QString(" AND trim(%1) = $%2::text").arg(column).arg(params.size());
    };
    narrow("CLIENTID", form.clientId);
    narrow("PROCLIENT", form.proClient);
    // An empty CTCL box still narrows the deletion, to the rows without a CTCL id, while an empty
    // account box sets no condition. Deleting code 101 with the box empty therefore leaves the row
    // of 101 with CTCL id A in place.
    if (form.ctclId.trimmed().isEmpty()) sql += " AND COALESCE(trim(CTCLID), '') = ''";
    else narrow("CTCLID", form.ctclId);
    return s.con3.execAffected(sql, params);
}

std::vector<UserIdListRow> UserIdTypeList(Session& s, UserIdType type, const QString& exchange) {
    return rowsOfType(s, type, exchange);
}

std::vector<UserIdListRow> UserIdRefreshList(Session& s, UserIdType type, const QString& exchange) {
    // No condition on RECORDTYPE is set here, which is the one difference from UserIdTypeList; for
    // the other types both give the same list.
    if (type == UserIdType::BranchId) return listRows(s, "EXCHANGE = $1::text", {exchange});
    return rowsOfType(s, type, exchange);
}

// The comparison is exact, including letter case. Any text not listed gives None, and
// UserIdHelpList then ignores the search text instead of finding nothing.
UserIdSearch userIdSearchOf(const QString& columnBoxText) {
    if (columnBoxText == "UserID") return UserIdSearch::UserId;
    if (columnBoxText == "ProCode") return UserIdSearch::ProCode;
    return UserIdSearch::None;
}

std::vector<UserIdHelpRow> UserIdHelpList(Session& s, const QString& exchange, const QString& recordType,
                                          UserIdSearch search, const QString& text) {
    QString sql = "SELECT BRANCHCODE, CLIENTID, RECORDTYPE, PROCLIENT, IDNAME FROM " + s.table("COBRANCHFILE") +
                  " WHERE EXCHANGE = $1::text";
    QVariantList params{exchange};
    if (!text.isEmpty() && search != UserIdSearch::None) {
        // The search text must be appended before the record type, because its placeholder is
        // written as a fixed $2. LikePrefix and the ESCAPE clause belong together: the backslash
        // is what marks a typed percent sign or underscore as an ordinary character.
        params << LikePrefix(text);
        sql += QString(" AND upper(%1) LIKE upper($2::text) ESCAPE '\\'")
                   .arg(search == UserIdSearch::UserId ? "BRANCHCODE" : "PROCLIENT");
    }
    if (recordType.isEmpty()) {
        sql += " AND RECORDTYPE IS NULL";
    } else {
        params << recordType;
        // The number depends on whether a search was added: $2 without one, $3 with one.
        sql += QString(" AND RECORDTYPE = $%1::text").arg(params.size());
    }
    std::vector<UserIdHelpRow> out;
    for (const Row& r : s.con3.rows(sql, params))
        out.push_back({r.text("BRANCHCODE"), r.text("CLIENTID"), r.text("RECORDTYPE"), r.text("PROCLIENT"),
                       r.text("IDNAME")});
    return out;
}

}  // namespace tarvex

namespace tarvex {

// Only gathers the rows and describes the page; ExportUserIdReport does the paginating and
// writing. The layout picks its values by column name, so the names and aliases in the query have
// to match those given to Field::value. The account name comes from a subquery and not a join, so
// a row whose account is not in PARTYMST is still printed.
report::Report UserIdReport(Session& s) {
    using report::Field;
    using report::SumScope;
    report::Report r;
    r.title = "Branch ID Details";
    // Each row gives one line: a doubled account code still yields one name.
    r.table = report::ReportTable::fromQuery(
        s.con3,
        "SELECT b.EXCHANGE, b.BRANCHCODE, b.RECORDTYPE,"
        " CASE WHEN b.RECORDTYPE IS NULL THEN 'Branch Id' WHEN b.RECORDTYPE = 'A' THEN 'Valid Branch/TM'"
        " WHEN b.RECORDTYPE = 'P' THEN 'Prefix' WHEN b.RECORDTYPE = 'V' THEN 'Valid Prefix'"
        " WHEN b.RECORDTYPE = 'M' THEN 'Margin Prefix' ELSE b.RECORDTYPE END AS TYPENAME,"
        " b.CLIENTID, (SELECT p.PAR_NAME FROM " + s.table("PARTYMST") +
            " p WHERE p.PAR_CODE = b.CLIENTID ORDER BY p.PAR_NAME LIMIT 1) AS PAR_NAME,"
            " b.PROCLIENT, b.STATION FROM " + s.table("COBRANCHFILE") +
            // The lists come in the order of the window's options.
            " b ORDER BY b.EXCHANGE, CASE WHEN b.RECORDTYPE IS NULL THEN 0 WHEN b.RECORDTYPE = 'A' THEN 1"
            " WHEN b.RECORDTYPE = 'P' THEN 2 WHEN b.RECORDTYPE = 'V' THEN 3 WHEN b.RECORDTYPE = 'M' THEN 4 ELSE 5 END,"
            " b.RECORDTYPE, b.BRANCHCODE, b.CTCLID NULLS FIRST, b.CLIENTID, b.PROCLIENT");

    // Positions and widths are in characters: 96 of them at 12 to the inch make a line of 8
    // inches.
    report::Layout& l = r.layout;
    l.cpi = 12;
    l.linesPerPage = 60;
    l.width = 96;
    l.pageHeader = {
        {Field::text(s.CompanyName, 0, 96).centred().strong()},
        {Field::text(r.title, 0, 96).centred()},
        {Field::pageNumber(76, 20).right()},
        {Field::fill('-', 0, 96)},
        {Field::text("Exchange", 0), Field::text("User Id", 9), Field::text("Type", 20), Field::text("Client Code", 36),
         Field::text("Client Name", 48), Field::text("Pro Client", 79), Field::text("Stn", 91)},
        {Field::fill('-', 0, 96)},
    };
    // Each column starts where its heading starts, and each width stops short of the next column.
    // BRANCHCODE, for example, starts at 9 with width 10 and ends at 18, before TYPENAME at 20.
    // Moving a column means moving its heading in pageHeader as well.
    l.detail = {{Field::value("EXCHANGE", 0, 8), Field::value("BRANCHCODE", 9, 10), Field::value("TYPENAME", 20, 15),
                 Field::value("CLIENTID", 36, 11), Field::value("PAR_NAME", 48, 30), Field::value("PROCLIENT", 79, 10),
                 Field::value("STATION", 91, 3)}};
    l.reportFooter = {
        {Field::fill('-', 0, 96)},
        {Field::text("Total Ids :", 0), Field::count(SumScope::Report, 12, 8).right()},
    };
    return r;
}

// The query and the paginating run before writeText is called, so an error in either leaves by
// exception with no report written by this call.
QString ExportUserIdReport(Session& s) {
    const report::Document doc = report::paginate(UserIdReport(s));
    const QString path = reportTextPath();
    report::writeText(doc, path);
    return path;
}

std::vector<UserIdMapping> MappingList(Session& s, const QString& exchange, bool searchOnUserId,
                                       const QString& search) {
    // Only these two fixed names can reach the SQL text; the search text itself is bound. The
    // match keeps letter case, unlike the one in UserIdHelpList.
    const QString column = searchOnUserId ? "BRANCHCODE" : "CLIENTID";
    std::vector<UserIdMapping> out;
    for (const Row& r : s.con3.rows("SELECT BRANCHCODE, CLIENTID, PROCLIENT FROM " + s.table("COBRANCHFILE_CLIENT") +
                                        " WHERE EXCHANGE = $1::text AND " + column +
                                        " LIKE $2::text ESCAPE '\\' ORDER BY BRANCHCODE, CLIENTID",
                                    {exchange, LikePrefix(search)}))
        out.push_back({r.text("BRANCHCODE"), r.text("CLIENTID"), r.text("PROCLIENT")});
    return out;
}

// With 14 mappings the result is 15 and one row is left over; with 15 it grows to 16.
int MappingGridRows(int mappings) { return std::max(15, mappings + 1); }

// The first failing check ends the save, and its field tells the window where to put the focus.
// Only the mapped client has to be an existing account; the original client is the terminal's own
// code and is merely required to be filled.
SaveMappingOutcome SaveMapping(Session& s, const QString& exchange, const UserIdMapping& m) {
    const auto refuse = [&](const QString& message, MappingField field) {
        s.ui().message(message, "Validate", MsgIcon::Information);
        return SaveMappingOutcome{SaveMappingResult::Refused, field};
    };
    if (m.userId.isEmpty()) return refuse("Userid is Misssing", MappingField::UserId);
    if (m.orgClient.isEmpty()) return refuse("Org Client Code is Misssing", MappingField::OrgClient);
    if (m.mappedClient.isEmpty()) return refuse("Map Client is Misssing", MappingField::MapTo);
    if (!PartyExists(s, m.mappedClient)) return refuse("Invalid Client Code", MappingField::MapTo);

    const QString table = s.table("COBRANCHFILE_CLIENT");
    const QString where = " WHERE EXCHANGE = $1::text AND BRANCHCODE = $2::text AND CLIENTID = $3::text";
    const QVariantList key{exchange, m.userId, m.orgClient};
    // Opened only after all the checks, so the refusal boxes appear while no lock is held.
    Transaction tx(s.con3);
    s.con3.exec("LOCK TABLE " + table + " IN SHARE ROW EXCLUSIVE MODE");
    // The key is the exchange, user id and original client together. Saving the same three with
    // another account changes PROCLIENT, while another original client adds a row.
    const bool exists = s.con3.firstRow("SELECT 1 FROM " + table + where + " LIMIT 1", key).has_value();
    int written = 0;
    if (exists)
        written = s.con3.execAffected("UPDATE " + table + " SET PROCLIENT = $4::text" + where,
                                      key + QVariantList{m.mappedClient});
    else
        written = s.con3.execAffected("INSERT INTO " + table +
                                          " (EXCHANGE, BRANCHCODE, CLIENTID, PROCLIENT)"
                                          " VALUES ($1::text, $2::text, $3::text, $4::text)",
                                      key + QVariantList{m.mappedClient});
    tx.commit();
    // With no row written the default outcome is returned, Refused with no field to focus, and no
    // message appears.
    if (written == 0) return {};
    s.ui().message("Userid Details Saved Successfully", "Message", MsgIcon::Information);
    return {exists ? SaveMappingResult::Updated : SaveMappingResult::Inserted, MappingField::None};
}

int DeleteMapping(Session& s, const QString& exchange, const QString& userId, const QString& orgClient) {
    // The answer -1 keeps a declined question apart from 0, which means the user agreed but no row
    // matched.
    if (!s.ui().question("Are you Sure to Remove Userid Detail", {}, MsgIcon::Question)) return -1;
    // Only the pair of the exchange on screen goes; the same pair in another exchange stays.
    const int removed = s.con3.execAffected("DELETE FROM " + s.table("COBRANCHFILE_CLIENT") +
                                                " WHERE EXCHANGE = $1::text AND BRANCHCODE = $2::text"
                                                " AND CLIENTID = $3::text",
                                            {exchange, userId, orgClient});
    if (removed > 0) s.ui().message("UserID Detail Removed Successfully", "Message", MsgIcon::Information);
    else s.ui().message("Userid Detail Not Found", "Message", MsgIcon::Information);
    return removed;
}

// The table is created without a unique key, so the lock and look-up in SaveSkip are what keep an
// entry from being stored twice. The widths bound what can be saved: a DP id of nine characters,
// for example, does not fit varchar(8).
bool EnsureSkipTable(Session& s) {
    if (TableExists(s, "DPC9_SKIPID")) return false;
    s.con3.exec("CREATE TABLE " + s.table("DPC9_SKIPID") +
                " (DPTYPE varchar(4), DPID varchar(8), DPCLIENTID varchar(8), ACNO varchar(8))");
    return true;
}

namespace {

// An empty DP type stands for the entries that have none; the other three boxes must match a stored value.
const QString kSkipIdentity = " WHERE DPTYPE IS NOT DISTINCT FROM $1::text AND DPID = $2::text"
                              " AND DPCLIENTID = $3::text AND ACNO = $4::text";

// The order serves both the four placeholders of kSkipIdentity and the column list of the INSERT
// in SaveSkip, so all three have to change together.
QVariantList skipParams(const SkipEntry& e) { return {e.dpType, e.dpId, e.dpClientId, e.acNo}; }

}  // namespace

// IS NOT DISTINCT FROM counts two NULLs as equal, where an equals sign would find no entry without
// a DP type.
std::vector<SkipEntry> SkipList(Session& s, const QString& dpType) {
    std::vector<SkipEntry> out;
    for (const Row& r : s.con3.rows("SELECT DPID, DPCLIENTID, DPTYPE, ACNO FROM " + s.table("DPC9_SKIPID") +
                                        " WHERE DPTYPE IS NOT DISTINCT FROM $1::text ORDER BY DPID, DPCLIENTID, ACNO",
                                    {dpType}))
        out.push_back({r.text("DPTYPE"), r.text("DPID"), r.text("DPCLIENTID"), r.text("ACNO")});
    return out;
}

// Eight entries give 9 rows and nine give 10, so at least one row stays free for a new entry.
int SkipGridRows(int entries) { return std::max(9, entries + 1); }

namespace {

// Returns nothing when the entry may go on, otherwise the outcome the caller hands straight back.
// The DP type is never refused, since an entry may have none.
std::optional<SkipOutcome> refuseSkip(Session& s, const SkipEntry& e, bool needAcNo) {
    const auto refuse = [&](const QString& message, SkipField field) {
        s.ui().message(message, "Validate", MsgIcon::Information);
        return SkipOutcome{SkipResult::Refused, field, 0};
    };
    if (e.dpId.isEmpty()) return refuse("DP ID is Missing!", SkipField::DpId);
    if (e.dpClientId.isEmpty()) return refuse("DP Client ID is Missing!", SkipField::DpClientId);
    if (needAcNo && e.acNo.isEmpty()) return refuse("A/c No ID is Missing!", SkipField::AcNo);
    return std::nullopt;
}

}  // namespace

SkipOutcome SaveSkip(Session& s, const SkipEntry& e) {
    if (std::optional<SkipOutcome> refused = refuseSkip(s, e, true)) return *refused;
    const QString table = s.table("DPC9_SKIPID");
    Transaction tx(s.con3);
    // Two users saving the same entry at once still store it once.
    s.con3.exec("LOCK TABLE " + table + " IN SHARE ROW EXCLUSIVE MODE");
    // The whole entry is its own key, so there is never anything to update: an entry that differs
    // in one value, such as the account number, is a new row.
    const bool exists =
        s.con3.firstRow("SELECT 1 FROM " + table + kSkipIdentity + " LIMIT 1", skipParams(e)).has_value();
    int added = 0;
    if (!exists)
        added =
            s.con3.execAffected("INSERT INTO " + table +
                                    " (DPTYPE, DPID, DPCLIENTID, ACNO) VALUES ($1::text, $2::text, $3::text, $4::text)",
                                skipParams(e));
    tx.commit();
    // An entry already present gives Unchanged with 0 rows, which lets the window tell it from a
    // refusal although neither writes.
    return {added > 0 ? SkipResult::Written : SkipResult::Unchanged, SkipField::None, added};
}

// The account number may be empty here, but it is still compared. Leaving it empty does not widen
// the deletion to every account number of the DP client; such a request usually ends in the not
// found message.
SkipOutcome DeleteSkip(Session& s, const SkipEntry& e) {
    if (std::optional<SkipOutcome> refused = refuseSkip(s, e, false)) return *refused;
    const int removed = s.con3.execAffected("DELETE FROM " + s.table("DPC9_SKIPID") + kSkipIdentity, skipParams(e));
    if (removed > 0) s.ui().message("Details Deleted Successfully", "Validate", MsgIcon::Information);
    else s.ui().message("Details Not Found", "Validate", MsgIcon::Information);
    return {removed > 0 ? SkipResult::Written : SkipResult::Unchanged, SkipField::None, removed};
}

}  // namespace tarvex
