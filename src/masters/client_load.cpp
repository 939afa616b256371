/*
 * Fills a client form from the stored rows of a known code, or from defaults for a new one.
 * Defaults are laid in layers, each over the one before: fixed starting values, the firm's account
 * fixes, then the branch's flags where the firm wants them. For a known code the account row comes
 * first, then the settings row of the exchange, then the bank accounts; an exchange without a
 * settings row falls back to the defaults. Digests of the stored rows go along with the form, so
 * that a later save can notice changes made elsewhere.
 */
#include "masters/client_load.h"

#include "common/date_format.h"
#include "common/db_helpers.h"
#include "masters/client_save.h"
#include "masters/typed_numbers.h"
#include "platform/session.h"

namespace tarvex {

namespace {

// Replaces only an empty text; one made of blanks is kept.
QString orElse(const QString& value, const QString& whenEmpty) { return value.isEmpty() ? whenEmpty : value; }

// The branch's flags for a new client, when the firm takes them from the branch rather than the account fixes.
void applyBranchFlags(Session& s, ClientForm& f, const Row& branch) {
    // Of several rows, the lowest filled value decides: a null and a "Y" give "Y", an "N" and a
    // "Y" give "N". Anything but "Y" leaves the flags of the account fixes in place.
    const std::optional<Row> switches =
        s.con3.firstRow("SELECT BRACFIXES FROM " + s.table("PARAMETERS") + " ORDER BY BRACFIXES NULLS LAST LIMIT 1");
    if (!switches || switches->text("BRACFIXES") != "Y") return;
    // These overwrite the flags from the account fixes, even with an empty text, so this must run
    // after applyAccountFixes.
    f.grid.transactionFee = branch.text("NSETAX");
    f.staxTurnFlag = branch.text("STAX_NSETAX");
    f.grid.stampDuty = branch.text("STAMPDT");
}

// An empty branch code is read as "HO", the branch a new form starts with. When a code is held
// twice, the first by name is taken; for an unknown code there is no row, and callers leave the
// form as it is.
std::optional<Row> branchRow(Session& s, const QString& code) {
    return s.con3.firstRow("SELECT BRGROUPCD, BRGROUPADMIN, BRGROUPCD_NCDEX, BRGROUPADMIN_NCDEX, BRINTROCODE,"
                           " BRINTROPER, NSETAX, STAX_NSETAX, STAMPDT FROM " +
                               s.table("BRANCHMST") + " WHERE CODE = $1::text ORDER BY NAME NULLS LAST LIMIT 1",
                           {code.isEmpty() ? QString("HO") : code});
}

void applyAccountFixes(Session& s, ClientForm& f) {
    const std::optional<Row> fixes = s.con3.firstRow("SELECT * FROM " + s.table("ACFIXES") + " LIMIT 1");
    if (!fixes) return;
    ClientGrid& g = f.grid;
    // Capitals are needed because CheckClientValues compares exactly: "Charge" would be refused as
    // a brokerage method.
    g.brokMethod = fixes->text("BROKMETHOD").toUpper();
    // The account fixes offer 1 decimal, which the client master does not take: the engines use 2 at least.
    g.brokDecimal = numberText(*fixes, "BROKDEC");
    // An empty value is left empty, which CheckClientNumbers accepts.
    if (g.brokDecimal == "0" || g.brokDecimal == "1") g.brokDecimal = "2";
    g.contractGenerate = fixes->text("CONTNOTE");
    g.stampDuty = fixes->text("STAMPDTAPP");
    g.mtmPosting = fixes->text("MARGPOSTAPP");
    g.transactionFee = fixes->text("TRNFEE");
    g.regularMargin = fixes->text("REGMGN");
    g.specialMargin = fixes->text("SPLMGN");
    g.deliveryMargin = fixes->text("DELVMGN");
    g.staxMethod = fixes->text("STAXMETHOD").toUpper();
    g.cstt = fixes->text("CSTT");
    f.emailEnabled = fixes->text("EMAIL");
    f.staxTurnFlag = fixes->text("STAXTRNFEE");
    f.tax1Applied = orElse(fixes->text("TAX1"), "N");
    f.tax2Applied = orElse(fixes->text("TAX2"), "N");
}

// Gives an existing account the defaults for an exchange on which it has no settings row. Only the
// members kept in that row are copied; name, address and the rest of the account stay as loaded. A
// new member read from the settings row must be added here too, or it would keep the value of the
// exchange shown before.
void resetSettings(Session& s, ClientForm& f) {
    const ClientForm fresh = ResetClientForm(s, f.exchange);
    // The PAN belongs to the account row, not to the exchange, and assigning the whole grid would
    // wipe it.
    const QString pan = f.grid.pan;
    f.grid = fresh.grid;
    f.grid.pan = pan;
    f.uccFlag = fresh.uccFlag;
    f.staxTurnFlag = fresh.staxTurnFlag;
    f.staxStampFlag = fresh.staxStampFlag;
    f.staxTax1Flag = fresh.staxTax1Flag;
    f.tax1Applied = fresh.tax1Applied;
    f.tax2Applied = fresh.tax2Applied;
    // The enabled flag and its reason are kept per exchange, so a client disabled on one does not
    // show as disabled on another that has no row yet.
    f.clientEnabled = fresh.clientEnabled;
    f.interestApplied = fresh.interestApplied;
    f.reason = fresh.reason;
    f.positionExport = fresh.positionExport;
    f.dealer = fresh.dealer;
    f.marginAmount = fresh.marginAmount;
    f.marginPercent = fresh.marginPercent;
}

// Sets what the account row holds, the same on every exchange. The settings members are left to
// LoadClientSettings, apart from the grid's PAN, which has no settings column.
void fillAccount(ClientForm& f, const Row& r) {
    // An empty flag counts as active; only a stored value can say otherwise.
    f.mcxActive = orElse(r.text("MCX_ACTIVE"), "Y");
    f.ncdexActive = orElse(r.text("NCDEX_ACTIVE"), "Y");
    f.nmceActive = orElse(r.text("NMCE_ACTIVE"), "Y");
    f.icexActive = orElse(r.text("ICEX_ACTIVE"), "Y");
    f.kotakActive = orElse(r.text("KOTAK_ACTIVE"), "Y");
    f.code = r.text("PAR_CODE");
    f.name = r.text("PAR_NAME");
    f.add1 = r.text("PAR_ADD1");
    f.add2 = r.text("PAR_ADD2");
    f.add3 = r.text("PAR_ADD3");
    f.add4 = r.text("PAR_ADD4");
    f.permAdd1 = r.text("PAR_ADD11");
    f.permAdd2 = r.text("PAR_ADD21");
    f.permAdd3 = r.text("PAR_ADD31");
    f.permAdd4 = r.text("PAR_ADD41");
    f.pinCode = r.text("PINCODE");
    f.dob = dateText(r.date("DOB"));
    f.phones = r.text("PHNOS");
    f.email = r.text("EMAILNO");
    f.category = orElse(r.text("CATG"), "CLIENT");
    f.group = r.text("GROUPCLIENT");
    f.lst = r.text("LST");
    f.cst = r.text("CST");
    f.internetOpenDate = dateText(r.date("INTERNET_INTRODATE_FO"));
    f.branch = r.text("BRANCHIND");
    f.subBranch = r.text("BRANCHIND_SUB");
    f.recordFileNo = numberText(r, "RECORD_FILENO");
    f.openDate = r.date("INTRODATE");
    f.emailEnabled = r.text("EMAILENABLED");
    f.adjustment = numberText(r, "ADJUSTAMT");
    f.contractType = r.text("CONTRACT_TYPE");
    f.totMinBrok = r.text("TOTMINBROK");
    f.subGroup = r.text("GROUPLEVEL1");
    f.mainGroup = r.text("GROUPCODE");
    f.pan = r.text("ITAXNO");
    // Both places show the one stored PAN; StoredPan picks between them again at saving.
    f.grid.pan = f.pan;
    f.dpCode = r.text("DPCODE");
    f.dpAccountNo = r.text("DPACCOUNTNO");
    f.groupCd = r.text("GROUPCD");
    f.groupAdmin = r.text("GROUPADMIN");
    f.groupCdNcdex = r.text("GROUPCD_NCDEX");
    f.groupAdminNcdex = r.text("GROUPADMIN_NCDEX");
    f.incorpDate = dateText(r.date("INCORPDATE"));
    f.rocRegNo = r.text("ROC_REGNO");
    f.rocAuth = r.text("ROC_AUTH");
    f.rocPlace = r.text("ROC_PLACE");
    f.rocContPerson = r.text("ROC_CONTPERSON");
    f.rocContDesg = r.text("ROC_CONTDESG");
    f.rocContAdd = r.text("ROC_CONTADD");
    f.rocDrName = r.text("ROC_DR_NAME");
    f.rocDrAdd = r.text("ROC_DR_ADD");
    f.rocDrPhone = r.text("ROC_DR_PHONE");
    f.rocDrPan = r.text("ROC_DR_ITAXNO");
    f.rocDrEmail = r.text("ROC_DR_EMAIL");
    f.remarks = r.text("REMARKS");
    f.rmCode = r.text("RMCODE");
    f.mobile = r.text("MOBILENOS");
    f.city = r.text("CITY");
    f.state = r.text("STATE");
    f.stateCode = r.text("STATECODE");
    // Taken as stored, even when empty; "INDIA" is only what a new form starts with.
    f.country = r.text("COUNTRY");
    f.stampDutyPercent = numberText(r, "STAMPDUTYPER");
    f.chequeName = r.text("ALTNAME");
}

}  // namespace

// Also serves resetSettings, which copies the settings part out of the result. The code and name
// stay empty here.
ClientForm ResetClientForm(Session& s, const QString& exchange) {
    ClientForm f;
    f.exchange = exchange;
    f.openDate = ServerDate(s);
    f.subGroup = kClientGroup;
    // This main group is the one for which CompanionAccounts yields companions.
    f.mainGroup = kClientGroup;
    // The settings columns' own defaults, which the account fixes do not give.
    f.interestApplied = "Y";
    f.positionExport = "Y";
    // CheckClientValues refuses an empty interest rate or minimum, so both must start as a number.
    f.grid.intRate = "0";
    f.grid.intMin = "0";
    // Must come before the branch flags, which replace some of what it sets.
    applyAccountFixes(s, f);
    if (const std::optional<Row> branch = branchRow(s, f.branch)) applyBranchFlags(s, f, *branch);
    return f;
}

// The code is trimmed and put in capitals before any lookup, so " ab12" finds AB12. A code without
// an account row is not an error: the result is a form of defaults, still marked as new.
LoadedClient LoadClient(Session& s, const QString& exchange, const QString& code) {
    const QString key = code.trimmed().toUpper();
    LoadedClient loaded;
    loaded.tables = ClientTablesFor(s, exchange, key);
    // Read before the rows: a change landing in between makes a later save refuse, never pass unseen.
    const ShownClientRows shown = StoredClientRows(s, loaded.tables, key, exchange);
    // Of a code the master holds twice, the row every report reads (the first by name, OneAccountRows' order), so
    // that a save keeps what they show.
    const std::optional<Row> account =
        s.con3.firstRow("SELECT * FROM " + s.table(loaded.tables.account) + " WHERE PAR_CODE = $1::text ORDER BY " +
                            kAccountRowColumns + " LIMIT 1",
                        {key});
    if (!account) {
        loaded.form = ResetClientForm(s, exchange);
        loaded.form.code = key;
        const std::optional<Row> fixes =
            s.con3.firstRow("SELECT CMACCOUNT, DMACCOUNT FROM " + s.table("ACFIXES") + " LIMIT 1");
        loaded.form.grid.shortCode = key;
        // Only an explicit "N" turns the proposal off; with no account fixes, or an empty switch,
        // it is made. Code AB12 gets CAB12 for cash margin and DAB12 for daily margin.
        if (!fixes || fixes->text("CMACCOUNT") != "N") loaded.form.grid.cashMarginCode = "C" + key;
        if (!fixes || fixes->text("DMACCOUNT") != "N") loaded.form.grid.dailyMarginCode = "D" + key;
        // Follows the reset, so that the branch's group codes and introducer land on the finished
        // defaults.
        ApplyBranchDefaults(s, loaded.form);
        // A new code keeps its digests as well: they are empty for rows not there, which lets a
        // save tell that another workstation has created the account since.
        loaded.form.shown = shown;
        return loaded;
    }
    loaded.isNew = false;
    loaded.form.exchange = exchange;
    fillAccount(loaded.form, *account);
    // Needs the code and exchange already in the form, so it comes after fillAccount.
    LoadClientSettings(s, loaded.tables, loaded.form);
    loaded.form.bankDetails = ReadBankDetails(s, key);
    // Must stay after LoadClientSettings, which stores a digest of its own taken later. Putting
    // back the one read before the account row keeps a change made in between visible to the save.
    loaded.form.shown = shown;
    return loaded;
}

// Can be called alone for another exchange, once f.exchange is set; the account's own members are
// not touched.
void LoadClientSettings(Session& s, const ClientTables& tables, ClientForm& f) {
    // Only the settings part of the digests is renewed. The account's digest stays that of its
    // first load, because the account row is not read again here.
    f.shown.exchange = f.exchange;
    // Taken before the row is read, so that a change landing between the two makes the save differ
    // rather than pass.
    f.shown.settings = StoredSettingsDigest(s, tables, f.code.trimmed(), f.exchange);
    // Of doubled rows, the one with a brokerage method is shown.
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT * FROM " + s.table(tables.settings) +
            " WHERE PARTY_CD = $1::text AND EXCHANGE = $2::text ORDER BY BROKERAGEMETHOD NULLS LAST LIMIT 1",
        {f.code.trimmed(), f.exchange});
    // No row for this exchange: show the defaults rather than the settings of the exchange shown
    // before.
    if (!r) {
        resetSettings(s, f);
        return;
    }
    ClientGrid& g = f.grid;
    for (const ClientGridCell& cell : ClientGridCells()) {
        const QString column = cell.settingsColumn;
        if (column.isEmpty()) continue;  // the PAN comes from the account row
        g.*cell.value = cell.numeric ? numberText(*r, column) : r->text(column);
    }
    // An old row's empty setting shows what the readers take it for, so that the account can be saved again.
    g.brokMethod = orElse(g.brokMethod, "CHARGE").toUpper();
    g.staxMethod = orElse(g.staxMethod, "IGNORE").toUpper();
    g.stampDuty = orElse(g.stampDuty, "N");
    g.transactionFee = orElse(g.transactionFee, "N");
    g.cstt = orElse(g.cstt, "Y");
    // Daily margin posting and special margin get no such fallback, since CheckClientValues
    // accepts them empty.
    g.regularMargin = orElse(g.regularMargin, "Y");
    g.deliveryMargin = orElse(g.deliveryMargin, "Y");
    g.intRate = orElse(g.intRate, "0");
    g.intMin = orElse(g.intMin, "0");
    // A check box has two states, so anything but "Y" becomes "N".
    f.uccFlag = r->text("UCCFLAG") == "Y" ? "Y" : "N";
    f.staxTurnFlag = r->text("STAXTURNFLAG");
    f.staxStampFlag = r->text("STAXSTAMPFLAG");
    f.staxTax1Flag = r->text("STAXTAX1FLAG");
    f.tax1Applied = r->text("TAX1APPLIED");
    f.tax2Applied = r->text("TAX2APPLIED");
    // An empty flag means enabled; reading it as "N" would make CheckClientValues demand a reason.
    f.clientEnabled = orElse(r->text("CL_ENABLED"), "Y");
    f.interestApplied = r->text("INTAPPL");
    f.reason = r->text("REASON");
    f.positionExport = r->text("POSEXP");
    f.dealer = r->text("DEALER");
    f.marginAmount = r->text("MARAMT");
    f.marginPercent = r->text("MARPER");
}

// Reads the branch from the form, so set it before the call. The branch's values replace what the
// form holds, even with empty texts; an unknown branch changes nothing.
void ApplyBranchDefaults(Session& s, ClientForm& f) {
    const std::optional<Row> branch = branchRow(s, f.branch);
    if (!branch) return;
    f.groupCd = branch->text("BRGROUPCD");
    f.groupAdmin = branch->text("BRGROUPADMIN");
    f.groupCdNcdex = branch->text("BRGROUPCD_NCDEX");
    f.groupAdminNcdex = branch->text("BRGROUPADMIN_NCDEX");
    f.grid.introCode = branch->text("BRINTROCODE");
    f.grid.introPer = numberText(*branch, "BRINTROPER");
    applyBranchFlags(s, f, *branch);
}

// A main group is the row with the same GROUPCD and no SUBGROUP. The lateral query takes at most
// one, the first by description, so a doubled main group does not repeat its sub groups; the left
// join keeps a sub group that has no main group.
std::vector<SubGroup> SubGroupList(Session& s) {
    std::vector<SubGroup> out;
    for (const Row& r : s.con3.rows("SELECT g.GROUPDES AS sub, m.GROUPDES AS main FROM " + s.table("GROUPMAST") +
                                    " g LEFT JOIN LATERAL (SELECT GROUPDES FROM " + s.table("GROUPMAST") +
                                    " WHERE GROUPCD = g.GROUPCD AND SUBGROUP IS NULL ORDER BY GROUPDES LIMIT 1) m ON true"
                                    " WHERE g.SUBGROUP IS NOT NULL ORDER BY g.GROUPCD, g.SUBGROUP"))
        out.push_back({r.text("sub"), r.text("main")});
    return out;
}

// Of several narrations the first in sort order is used. Without one, the tax type itself makes
// the caption: "TAX1" gives "TAX1 Applied".
QString TaxCaption(Session& s, const QString& exchange, const QString& taxType) {
    const std::optional<Row> r = s.con3.firstRow("SELECT NARRATION FROM " + s.table("TAX_DETAIL") +
                                                     " WHERE EXCHANGE = $1::text AND TAXTYPE = $2::text"
                                                     " AND COALESCE(NARRATION, '') <> '' ORDER BY NARRATION LIMIT 1",
                                                 {exchange, taxType});
    return r ? r->text("NARRATION") : taxType + " Applied";
}

}  // namespace tarvex
