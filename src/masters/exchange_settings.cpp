/*
 * Loads and saves the settings kept per exchange in PARA and firm-wide in PARAMETERS, with one
 * list of field descriptions driving the parameters window's side. The SELECT columns, the shown
 * values and the UPDATE statements are made by filtering that list on a field's target, so the
 * three cannot drift apart. A load digests the rows of both tables; a save runs its checks, locks,
 * compares that digest with the rows as they now are, writes, and hands back a new digest for the
 * next save. The posting switches are two columns of the same PARAMETERS row and follow the same
 * lock, compare and write order.
 */
#include "masters/exchange_settings.h"

#include "common/column_widths.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "platform/session.h"
#include "common/entry_helpers.h"
#include "common/lookups.h"
#include "common/master_fields.h"
#include "masters/typed_numbers.h"
#include "platform/db.h"

#include <QVariantList>

#include <optional>

namespace tarvex {

namespace {

using PK = ParamKind;  // the kinds of the Parameters window's boxes
using T = ParamTarget;


// The target comes before the length, so an entry with a length has to spell out its target even
// when it is the default ChosenRow.
ParamField field(int tab, const char* caption, const char* control, const char* column, PK kind, T target = T::ChosenRow,
                 int maxLength = 0) {
    ParamField f;
    f.tab = tab;
    f.caption = caption;
    f.control = control;
    f.column = column;
    f.kind = kind;
    f.target = target;
    f.maxLength = maxLength;
    return f;
}

// The nullShows text matters to kinds shown as text, where valuesOf puts it in place of a NULL.
// The length stays 0 here; oneCharacter sets it for lists that also take typing.
ParamField list(int tab, const char* caption, const char* control, const char* column, QStringList items,
                const char* nullShows, T target = T::ChosenRow, PK kind = PK::List) {
    ParamField f = field(tab, caption, control, column, kind, target);
    f.items = std::move(items);
    f.nullShows = nullShows;
    return f;
}

// The mark makes assignment wrap the value in COALESCE with the column itself, so the user can
// change such a setting but cannot clear it: an empty "Voucher Release System" leaves a stored Y
// as Y.
ParamField keptWhenEmpty(ParamField f) {
    f.keepWhenEmpty = true;
    return f;
}

// Used on the TypedList entries, where the user can type something that is not among the items.
ParamField oneCharacter(ParamField f) {
    f.maxLength = 1;
    return f;
}

// Only marks the field. SaveParameters does not test the mark and binds whatever date it is given,
// so whoever fills the values has to keep the rule. The two marked dates are also the limits for
// the data lock date.
ParamField mayBeEmptyOnlyWhileNull(ParamField f) {
    f.emptyOnlyWhenNull = true;
    return f;
}

// The order here is the order of the SELECT columns, of the bound parameters and of the number
// checks. Control names are the keys of ParamValues, so two entries must not share one. Column
// names go into the SQL as they stand and must stay constants from this list.
std::vector<ParamField> buildFields() {
    return {
        // Parameter Group1
        mayBeEmptyOnlyWhileNull(field(0, "FA Year From", "DTPicker1", "FINYRFROM", PK::Picker)),
        mayBeEmptyOnlyWhileNull(field(0, "FA Year To", "DTPicker2", "FINYRTO", PK::Picker)),
        field(0, "Expiry Billing Start Date", "DTPicker5", "EXPIRYBILLINGSTARTDATE", PK::Picker),
        field(0, "Phone Nos.", "Text2", "PHNOS", PK::Text, T::ChosenRow, 50),
        field(0, "MTM Posting Intervals (0-Trade Date,1-Next Day)", "Text3", "MTMDAYS", PK::Number),
        field(0, "Data Locked By Date", "DTPicker4", "LOCKDATE", PK::Picker),
        field(0, "Trader Id", "Text5", "NSETRDID", PK::Upper, T::ChosenRow, 10),
        field(0, "FMC unique Member Code", "Text6", "COSEBIREGNNO", PK::Upper, T::ChosenRow, 30),
        field(0, "Juridiction", "Text7", "SUBJECT", PK::Upper, T::ChosenRow, 50),
        field(0, "Fax No", "Text54", "FAXNO", PK::Text, T::ChosenRow, 35),
        field(0, "Import File Data Folder", "Text8", "FOLDERS", PK::Upper, T::ChosenRow, 200),
        field(0, "Default Exchange", "Text9", "DEFAULTEXCHANGE", PK::Upper, T::EveryRow, 6),
        field(0, "Clearing Bank Code", "Text10", "COMCLGBANK", PK::Upper, T::ChosenRow, 10),
        field(0, "Clg. Account Code", "Text11", "COMCMID", PK::Upper, T::ChosenRow, 10),
        field(0, "Brokerage Account Code(Pay)", "Text12", "COMBROKCODE", PK::Upper, T::ChosenRow, 10),
        field(0, "Premium/Discount Control Account Code", "Text13", "PREMDISCOUNTCODE", PK::Upper, T::ChosenRow, 10),
        field(0, "Daily Margin Control Account Code(MG-13)", "Text14", "CODLYMARGINCONTROL",
              PK::Upper, T::ChosenRow, 10),
        field(0, "Interest On Debit Bal Narration", "Text51", "INTTCAL_NARR", PK::Text, T::EveryRow, 50),
        // Parameter Group2
        field(1, "Brokerage Control Account(Charge)", "Text15", "BROKACCOUNT", PK::Upper, T::ChosenRow, 10),
        field(1, "Difference other than Brokerage A/c", "Text17", "SHDIFFACCOUNT", PK::Upper, T::ChosenRow, 6),
        field(1, "Pool DP ID", "Text18", "POOLDPID", PK::Upper, T::ChosenRow, 8),
        field(1, "Pool DP Client ID", "Text19", "POOLDPCLIENTID", PK::Upper, T::ChosenRow, 8),
        field(1, "CMBPID", "Text20", "CMBPID", PK::Upper, T::ChosenRow, 16),
        field(1, "S.Tax %[Old Rate]", "Text21", "STAXPER_OLD", PK::Number),
        field(1, "S.Tax %[New Rate]", "Text22", "STAXPER", PK::Number),
        field(1, "S.Tax New Applied Date", "DTPicker7", "NEWSTAXDATE", PK::Picker),
        field(1, "S.Tax Payable Code", "Text24", "STAXPAY", PK::Upper, T::ChosenRow, 10),
        field(1, "S.Tax Chargeable Code", "Text25", "STAXCD", PK::Upper, T::ChosenRow, 10),
        list(1, "Peridoical Billing(Future)(Y/N)", "Combo2", "FUTMONTHLYBILL", kYesNo, ""),
        list(1, "Expiry Billing System(Future)(Y/N)", "Combo3", "EXPIRYBILLING", kYesNo, ""),
        field(1, "Contract Initialization Date", "DTPicker6", "COCONTINITDATE", PK::Picker),
        field(1, "MTM Control Account-Cumulative System", "Text26", "COMTMCODE", PK::Upper, T::ChosenRow, 10),
        field(1, "Stamp Duty Control Account", "Text27", "STAMPDUTYCONTROL", PK::Upper, T::ChosenRow, 10),
        field(1, "Transaction Fee Control Account", "Text28", "NSETAXCD", PK::Upper, T::ChosenRow, 10),
        field(1, "Stamp Duty Narration", "Text29", "STAMPDUTYNARR", PK::Upper, T::ChosenRow, 50),
        list(1, "Stampduty Round Off", "Combo11", "STAMPDUTY_ROUND", kYesNo, "N"),
        field(1, "Sales Tax Control Account Code(L.S.T)", "Text30", "SALESTAXCONTROLACCOUNT_LST",
              PK::Upper, T::ChosenRow, 10),
        field(1, "L.S.T %", "Text31", "LST_PERCENTAGE", PK::Number),
        field(1, "Sales Tax Control Account Code(C.S.T)", "Text33", "SALESTAXCONTROLACCOUNT_CST",
              PK::Upper, T::ChosenRow, 10),
        field(1, "C.S.T %", "Text34", "CST_PERCENTAGE", PK::Number),
        keptWhenEmpty(list(1, "Voucher Release System", "Combo7", "VOUCHERFLAG", kYesNo, "N")),
        // Parameter Group3
        field(2, "Blocked Exchange", "Text35", "BLOCKEDEXCHANGE", PK::Upper, T::ChosenRow, 6),
        field(2, "PRO Account Code(Using in Trade Trf.)", "Text36", "PROCODE", PK::Upper, T::ChosenRow, 10),
        field(2, "Introducer Control Account Code(Using in Intro.Comm)", "Text37", "INTROCONTROL",
              PK::Upper, T::ChosenRow, 10),
        field(2, "Branch File Data Folders", "Text38", "BRANCHDATAFOLDERS", PK::Upper, T::ChosenRow, 200),
        field(2, "Default Trade File Type(T/F/C)", "Text39", "DEFTRADETYPE", PK::Upper, T::ChosenRow, 10),
        field(2, "Default Trade Import Basis(A-Actual,S-ShortCode)", "Text40", "DEFTRADEIMPORTBASIS",
              PK::Upper, T::ChosenRow, 10),
        field(2, "Default Closing Price Rate File(M-MD,P-PS03,C-CN,K-MDCsl", "Text41", "DEFCLOSPRICETYPE",
              PK::Upper, T::ChosenRow, 10),
        field(2, "Margin Type(Default)", "Text42", "DEFMARGINTYPE", PK::Upper, T::ChosenRow, 10),
        field(2, "Stamp Duty %", "Text44", "STAMPDUTYPER", PK::Number),
        keptWhenEmpty(field(2, "S.Tax On Transaction Fee Control A/c", "Text4", "STAXTURN_CONTROL",
                            PK::Upper, T::ChosenRow, 10)),
        list(2, "S.Tax On Transaction Fee Activated Y/N", "Combo1", "STAXTURN_ACTIVATE", kYesNo, "N"),
        list(2, "Default Report Size", "Combo5", "RPTSIZE", {"Maximum", "Normal"}, "Maximum", T::EveryRow),
        field(2, "STAX on Trxn. Tax Start Date", "DTPicker3", "STAXTURN_STARTDATE", PK::Picker),
        keptWhenEmpty(field(2, "S.Tax On Stampduty Control A/c", "Text50", "STAXSTAMP_CONTROL",
                            PK::Text, T::ChosenRow, 10)),
        keptWhenEmpty(list(2, "Editable TradeNo/OrderNo in Trade Edit", "Combo6", "TRDORDEDIT", kYesNo, "N")),
        field(2, "STT on Bill Effect Date", "Text16", "FOSTTONBILLEFFECTDATE", PK::DateText, T::ChosenRow, 10),
        field(2, "Data Lock Date", "DataBlockDate", "DATABLOCKDATE", PK::DateText, T::ChosenRow, 10),
        field(2, "Company Email", "Text47", "EMAIL", PK::Text, T::ChosenRow, 50),
        list(2, "Bank A/c Mandatory in Voucher Entry", "Combo8", "VOUBANKAC", kYesNo, "N"),
        field(2, "Company PAN No", "Text48", "PANNO", PK::Text, T::ChosenRow, 12),
        field(2, "Unique Member Code", "Text23", "UNIQUEMEMCODE", PK::Upper, T::ChosenRow, 30),
        field(2, "STAX Reg No", "Text49", "STAXREGNO", PK::Text, T::ChosenRow, 20),
        // Parameter Group4
        field(3, "Account Open Charge Code", "ACOPENCHARGECODE", "ACOPENCHARGECODE", PK::Text, T::ChosenRow, 10),
        field(3, "Account Open Charge Narr", "ACOPEN_NARR", "ACOPEN_NARR", PK::Text, T::ChosenRow, 40),
        oneCharacter(
            list(3, "Checking Margin Posting code", "Combo15", "MARCODE", {"D", "C"}, "", T::ChosenRow, PK::TypedList)),
        // The readers take anything but "Y" as "N".
        oneCharacter(
            list(3, "A/c Fixes From Branch", "Combo9", "BRACFIXES", kYesNo, "N", T::Switches, PK::TypedList)),
        field(3, "Lines on Cont. Note", "Text52", "CONTLINE", PK::TypedNumber, T::ChosenRow, 10),
        list(3, "Client Verify/Release", "Combo10", "CLIENTVERIFY", kYesNo, "N", T::Switches),
        list(3, "Show Multiplier in Trade Edit", "Combo12", "MULTI_IN_TRDEDIT", kYesNo, "N", T::Switches),
        list(3, "Net Amt Round Off", "Combo14", "NETAMOUNTROUND", kYesNo, "N", T::Switches),
        list(3, "Show Value Date in Financial", "Combo13", "VALDATEFIN", kYesNo, "Y", T::Switches),
        list(3, "Turn Tax on Expiry", "Combo16", "TURNTAXONEXP", kYesNo, "Y", T::Switches),
        field(3, "Phy Contract Note Charges", "Text57", "PHYCONT_CHARGES", PK::TypedNumber, T::ChosenRow, 6),
        field(3, "Physical Cont. Control Code", "Text56", "PHYCONT_CONTROL", PK::Text, T::ChosenRow, 10),
        field(3, "Physical Cont. Narr", "Text55", "PHYCONT_NARR", PK::Text, T::ChosenRow, 50),
        field(3, "Logo", "Text53", "COMP_LOGO_URL", PK::Upper, T::Switches, 100),
    };
}

// The two kinds are shown, checked and bound alike. They part on an empty box: Number keeps the
// stored value, TypedNumber stores NULL.
bool isNumberKind(ParamKind kind) { return kind == PK::Number || kind == PK::TypedNumber; }

// Takes two targets because a PARA row carries both ChosenRow and EveryRow fields; a caller
// wanting one passes it twice. The row must have been selected with columnsOf for the same
// targets. Pickers go into dates and the other kinds into texts, so text() finds nothing for a
// picker.
ParamValues valuesOf(const Row& row, ParamTarget target1, ParamTarget target2) {
    ParamValues v;
    for (const ParamField& f : paramFields()) {
        if (f.target != target1 && f.target != target2) continue;
        const QString col = f.column.toLower();
        if (f.kind == PK::Picker) {
            v.dates.insert(f.control, row.date(col));
        } else if (f.kind == PK::DateText) {
            // A typed date is kept as text, in the same format assignment later parses it with.
            v.texts.insert(f.control, row.isNull(col) ? QString() : row.date(col).toString(kDateFormat));
        } else if (isNumberKind(f.kind)) {
            v.texts.insert(f.control, shownNumber(row, col));
        } else {
            // What is shown for a NULL is also what the next save writes. A NULL VALDATEFIN shows
            // as "Y", and saving without touching it stores "Y".
            v.texts.insert(f.control, row.isNull(col) ? f.nullShows : row.text(col));
        }
    }
    return v;
}

// Goes through the same list with the same filter as valuesOf, so each column that one reads has
// been selected.
QStringList columnsOf(ParamTarget target1, ParamTarget target2) {
    QStringList out;
    for (const ParamField& f : paramFields())
        if (f.target == target1 || f.target == target2) out << f.column;
    return out;
}

// Shows the message and nothing more; the caller still has to return its own refusal.
void refuse(Session& s, const QString& text, const QString& caption) {
    s.ui().message(text, caption, MsgIcon::Information);
}

// "SET COLUMN = value" for a field, with the value appended to params.
QString assignment(const ParamField& f, const ParamValues& v, QVariantList& params) {
    // Numbered before the value is appended, so the first value is $1. With an empty params and
    // the ChosenRow fields in list order, MTMDAYS comes fifth and gives "MTMDAYS =
    // COALESCE($5::numeric, MTMDAYS)". Each call must therefore append exactly one value.
    const QString placeholder = "$" + QString::number(params.size() + 1);
    const QString text = v.text(f.control);
    QString value;
    switch (f.kind) {
    case PK::Picker:
        params << v.date(f.control);
        value = placeholder + "::date";
        break;
    case PK::DateText: {
        // QDate::fromString gives an invalid date for a text it cannot read, so SaveParameters
        // tests both DateText boxes with refusedDateText before it builds a statement. A further
        // DateText field needs its own test there.
        params << QDate::fromString(normaliseDateText(text), kDateFormat);
        value = placeholder + "::date";
        break;
    }
    case PK::Number:
    case PK::TypedNumber:
        // Checked before any statement: empty (NULL) or a plain number, its group commas dropped.
        params << TypedNumberParam(text);
        value = placeholder + "::numeric";
        break;
    default:
        // Text, Upper, List and TypedList come here and are bound as given: no case is changed and
        // no list item is checked at this point.
        params << QVariant(text);
        value = placeholder + "::text";
        break;
    }
    // An empty field is bound as NULL; where the field keeps the stored value, NULL means "leave it".
    if (f.keepWhenEmpty || f.kind == PK::Number) value = "COALESCE(" + value + ", " + f.column + ")";
    return f.column + " = " + value;
}

// Has no WHERE clause: the caller adds one for ChosenRow, while EveryRow and Switches are meant to
// reach the whole table. Pass params empty, or the numbering starts after the values left over
// from the statement before.
QString updateOf(const QString& table, ParamTarget target, const ParamValues& v, QVariantList& params) {
    QStringList sets;
    for (const ParamField& f : paramFields())
        if (f.target == target) sets << assignment(f, v, params);
    return "UPDATE " + table + " SET " + sets.join(", ");
}

// A date text that got past its box's own test (a save from the menu while the box still has the focus).
bool refusedDateText(Session& s, const QString& text) {
    // Empty text passes, as an empty box means no date. True means the message has been shown and
    // the caller must stop.
    const QString normal = normaliseDateText(text);
    if (normal.isEmpty() || isDateText(normal)) return false;
    s.ui().message("Invalid Date", QString(), MsgIcon::None);
    return true;
}

// The digest is left empty, as a refused save has no new state for the caller to keep.
ParamSaveOutcome refusedAt(const QString& control = {}) { return {false, control, {}}; }

}  // namespace

// Built on the first call and then kept unchanged for the life of the program, so references to it
// and the pointers paramField returns stay valid.
const std::vector<ParamField>& paramFields() {
    static const std::vector<ParamField> fields = buildFields();
    return fields;
}

// Compares the name exactly, upper and lower case included, and gives null for an unknown one.
const ParamField* paramField(const QString& control) {
    for (const ParamField& f : paramFields())
        if (f.control == control) return &f;
    return nullptr;
}

// ParamField::tab is the index into this list, so the order must match the tab numbers used in
// buildFields.
QStringList paramTabCaptions() {
    return {"Parameter Group1", "Parameter Group2", "Parameter Group3", "Parameter Group4"};
}

// Shared by both saves, so that the same condition reads the same in either window.
QString missingSwitchesRowMessage() {
    return "The switches row of PARAMETERS is missing (run Start Updation): nothing saved";
}

namespace {

// Every PARA row, digested: a save writes the chosen row and a field or two into every row.
QString paraDigest(Session& s) { return RowsDigest(s, "PARA", "true", {}); }
// The switches row, digested whole: the Parameters window writes other switches of it.
QString switchesDigest(Session& s) { return RowsDigest(s, "PARAMETERS", "true", {}); }
// What the Parameters window writes back: every exchange's row and the switches row, which Posting Parameters
// also writes.
QString settingsDigest(Session& s) { return paraDigest(s) + '|' + switchesDigest(s); }

}  // namespace

std::optional<ParamValues> LoadExchangeSettings(Session& s, const QString& exchange) {
    // FOBROKPAYCODE is added by hand in the query below because it is no field of the window; it
    // only stands in for an empty COMBROKCODE.
    const QStringList columns = columnsOf(T::ChosenRow, T::EveryRow);
    const std::optional<Row> row =
        s.con3.firstRow("SELECT " + columns.join(", ") + ", FOBROKPAYCODE FROM " + s.table("PARA") +
                            " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                        {exchange});
    if (!row) return std::nullopt;
    ParamValues v = valuesOf(*row, T::ChosenRow, T::EveryRow);
    // Without a brokerage code of its own the row shows FOBROKPAYCODE in that box. The next save
    // then stores the shown code in COMBROKCODE, after which this fallback no longer applies to
    // the row.
    if (row->isNull("combrokcode")) v.texts.insert("Text12", row->text("fobrokpaycode"));
    // The digest covers PARAMETERS too, although the values here come from PARA alone, so a later
    // save is also refused when only the switches have changed.
    v.shown = settingsDigest(s);
    return v;
}

// Leaves shown unset. The digest that guards the switches comes from LoadExchangeSettings, and
// must be kept when the two sets of values are joined for a save.
std::optional<ParamValues> LoadFirmSwitches(Session& s) {
    const std::optional<Row> row =
        s.con3.firstRow("SELECT " + columnsOf(T::Switches, T::Switches).join(", ") + " FROM " +
                        s.table("PARAMETERS") + " LIMIT 1");
    if (!row) return std::nullopt;
    return valuesOf(*row, T::Switches, T::Switches);
}

// The values must hold all fields of all three targets. A control missing from them reads as empty
// and is written that way, which clears its column unless the field keeps its stored value. The
// checks run before anything is locked, so their messages can stay open without holding up another
// user.
ParamSaveOutcome SaveParameters(Session& s, const QString& exchange, const ParamValues& v) {
    // Combo1 is the STAXTURN_ACTIVATE switch and DTPicker3 its start date. The date may be missing
    // as long as the switch is not "Y".
    if (v.text("Combo1") == "Y" && !v.date("DTPicker3").isValid()) {
        refuse(s, "Specify STAX on Trxn. Tax Start Date!", "Validate");
        return refusedAt();
    }

    const QString lockText = v.text("DataBlockDate");
    // Stays an invalid date when the box is empty, and is passed on to LockDateChange like that.
    QDate lock;
    if (!lockText.isEmpty()) {
        if (refusedDateText(s, lockText)) return refusedAt("DataBlockDate");
        lock = QDate::fromString(normaliseDateText(lockText), kDateFormat);
        const QDate from = v.date("DTPicker1");
        const QDate to = v.date("DTPicker2");
        // Both limits are included: the last day of the year passes and the day after it is
        // refused. The limits are the dates being saved now, not the stored ones, and a missing
        // limit is not tested.
        if ((from.isValid() && lock < from) || (to.isValid() && lock > to)) {
            refuse(s, " Lock Date must be in Between Financial Year", "Validate");
            return refusedAt();
        }
    }

    const QString openCharge = v.text("ACOPENCHARGECODE");
    // An empty code is allowed and skips the lookup.
    if (!openCharge.isEmpty() && !PartyExists(s, openCharge)) {
        refuse(s, "Invalid Code!", QString());
        return refusedAt("ACOPENCHARGECODE");
    }

    // Tested ahead of the loop below, so a text here that is no number gets this message instead
    // of the one naming the caption. The loop still tests that the number fits its column.
    if (!TypedNumber(v.text("Text52"))) {
        refuse(s, "Invalid Number!", "Validate");
        return refusedAt("Text52");
    }
    // A rate or count is stored as typed or refused: never its leading digits, an exponent or NaN, nor rounded to
    // its column's places (a charge of 10.005 kept as 10.01, half a day of mark-to-market interval as 1).
    const QHash<QString, ColumnWidth> widths = ColumnWidths(s, "PARA");
    // All number fields are columns of PARA, so the widths of that one table serve. A number field
    // stored in PARAMETERS would need the widths of that table.
    for (const ParamField& f : paramFields()) {
        const QString text = v.text(f.control);
        if (!isNumberKind(f.kind) || text.isEmpty()) continue;
        const std::optional<Decimal> value = TypedNumber(text);
        if (value && Fits(*value, widths.value(f.column.toUpper()))) continue;
        refuse(s, "Invalid Number for \"" + f.caption + "\"", "Validate");
        return refusedAt(f.control);
    }

    // The other typed date has no range to keep, so only its form is tested.
    if (refusedDateText(s, v.text("Text16"))) return refusedAt("Text16");

    // The days a later lock date closes are held as a posting holds its day, from before the transaction to after
    // it: a run under way on one of them refuses the save, one starting after finds the new date.
    std::optional<LockDateChange> lockChange;
    // Held in an optional so that reset() can end the hold at a chosen point, ahead of the closing
    // messages, instead of when the function returns.
    lockChange.emplace(s, exchange, lock);
    if (!lockChange->held()) {
        refuse(s, lockChange->refusal(), "Message");
        return refusedAt();
    }
    // The three statements stand or fall together: a refused one leaves every row as it was.
    enum class Written { All, NoExchangeRow, NoSwitchesRow, ChangedMeanwhile, InUse };
    QString saved, inUse;
    // The result is carried out of the lambda and its message shown afterwards, so no box waits
    // for the user inside the transaction. A return before the commit leaves nothing written.
    const Written written = [&] {
        Transaction tx(s.con3);
        // Held to the commit, so that a second save waits here and then finds this one's rows.
        inUse = HoldExchangeSettings(s);
        if (!inUse.isEmpty()) return Written::InUse;
        // SavePostingSwitches takes this same row lock. Its write is therefore either finished and
        // seen by the digest below, or waits for this commit; without the lock it could slip in
        // between the comparison and the update and be overwritten.
        if (!s.con3.firstRow("SELECT 1 FROM " + s.table("PARAMETERS") + " FOR UPDATE")) return Written::NoSwitchesRow;
        // Must come after the locks, as a comparison made earlier could be out of date by the time
        // of the write. Values without a digest skip it.
        if (v.shown && settingsDigest(s) != *v.shown) return Written::ChangedMeanwhile;
        // The lock change was taken before the transaction began, so it is asked once more here,
        // and a "no" counts as a change by someone else.
        if (!lockChange->stillAsTaken()) return Written::ChangedMeanwhile;
        QVariantList params;
        QString sql = updateOf(s.table("PARA"), T::ChosenRow, v, params);
        // Appended after the fields, so its number is the size itself and not size plus one: after
        // n fields the exchange is parameter n + 1.
        params << exchange;
        sql += " WHERE EXCHANGE = $" + QString::number(params.size()) + "::text";
        // Updates all rows of the exchange, although the load shows only the first of them.
        if (s.con3.execAffected(sql, params) == 0) return Written::NoExchangeRow;

        params.clear();
        // The count needs no test, as the statement before has already found at least one PARA
        // row.
        s.con3.exec(updateOf(s.table("PARA"), T::EveryRow, v, params), params);

        params.clear();
        if (s.con3.execAffected(updateOf(s.table("PARAMETERS"), T::Switches, v, params), params) == 0)
            return Written::NoSwitchesRow;
        // Taken after the updates but before the commit, while the locks are still held, so it
        // describes this save's rows and not a later writer's.
        saved = settingsDigest(s);
        tx.commit();
        return Written::All;
    }();
    // Let go before any box: one left up would keep the days from every other workstation.
    lockChange.reset();
    if (written == Written::InUse) {
        refuse(s, inUse, "Validate");
        return refusedAt();
    }
    if (written == Written::ChangedMeanwhile) {
        refuse(s, "The parameters were changed on another workstation after they were shown here: nothing saved."
                  " Show them again and make the change once more.",
               "Validate");
        return refusedAt();
    }
    if (written == Written::NoExchangeRow) {
        refuse(s, "Exchange \"" + exchange + "\" has no parameters row: nothing saved", "Validate");
        return refusedAt();
    }
    if (written == Written::NoSwitchesRow) {
        refuse(s, missingSwitchesRowMessage(), "Validate");
        return refusedAt();
    }
    s.ui().message("Parameters successfully updated", "Information", MsgIcon::Information);
    // The caller should put this digest in place of the loaded one. With the old one, its next
    // save would take this save's own changes for another workstation's and be refused.
    return {true, {}, saved};
}

// TURNTAXONEXP is also a field of the parameters window, where a NULL shows as "Y" too. The two
// defaults have to stay alike, or the windows would show different settings for the same row.
std::optional<PostingSwitches> LoadPostingSwitches(Session& s) {
    const std::optional<Row> row = s.con3.firstRow(
        "SELECT COALESCE(NEWBILL_STAMP, 'N') AS stamp, COALESCE(TURNTAXONEXP, 'Y') AS turntax FROM " +
        s.table("PARAMETERS") + " LIMIT 1");
    if (!row) return std::nullopt;
    // The digest covers the whole row, so a change to another switch also refuses the later save,
    // not just a change to these two.
    return PostingSwitches{row->text("stamp"), row->text("turntax"), switchesDigest(s)};
}

// An empty result means a message has already been shown, so the caller need not show another.
std::optional<QString> SavePostingSwitches(Session& s, const PostingSwitches& switches) {
    enum class Written { Saved, NoRow, ChangedMeanwhile };
    QString saved;
    const Written written = [&] {
        Transaction tx(s.con3);
        // The row is held while it is written back, as another user's save may be under way.
        if (!s.con3.firstRow("SELECT 1 FROM " + s.table("PARAMETERS") + " FOR UPDATE")) return Written::NoRow;
        // Switches loaded before another workstation saved them would put the loaded ones back.
        if (switches.shown && switchesDigest(s) != *switches.shown) return Written::ChangedMeanwhile;
        // Without a WHERE clause this writes the whole table, which relies on PARAMETERS having a
        // single row.
        s.con3.exec("UPDATE " + s.table("PARAMETERS") + " SET NEWBILL_STAMP = $1::text, TURNTAXONEXP = $2::text",
                    {switches.newBillStamp, switches.turnTaxOnExp});
        // Read back inside the transaction, while the row is still locked, so no other save can be
        // mixed into it.
        saved = switchesDigest(s);
        tx.commit();
        return Written::Saved;
    }();
    if (written == Written::NoRow) {
        refuse(s, missingSwitchesRowMessage(), "Validate");
        return std::nullopt;
    }
    if (written == Written::ChangedMeanwhile) {
        refuse(s, "The posting parameters were changed on another workstation after they were shown here: nothing"
                  " saved. Open them again and make the change once more.",
               "Validate");
        return std::nullopt;
    }
    s.ui().message("Parameters Updated Successfully", QString(), MsgIcon::None);
    return saved;
}

}  // namespace tarvex
