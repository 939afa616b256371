/*
 * Judges a typed client and gives the first refusal as the text to show; an empty result means
 * accepted. Most rules stand as table rows that name a form member, and the loops stop at the
 * first row that fails, so the order of a table decides which message the user sees. The values,
 * the numbers with the text widths, and the companions are judged by separate calls, and passing
 * one says nothing of the others. The PAN and short code lookups read the main and the pending
 * tables together, so an entry awaiting release can also be found as the holder.
 */
#include "masters/client_checks.h"

#include "common/entry_helpers.h"
#include "common/master_fields.h"
#include "masters/client_tables.h"
#include "masters/typed_numbers.h"
#include "platform/session.h"

#include <QStringList>

namespace tarvex {

namespace {

// What a grid cell of a client must hold.
enum class Test {
    NumericOrEmpty,
    Numeric,  // an empty cell is no number
    OneOf,
    OneOfOrEmpty,
    AccountOrEmpty,
};

// One rule for one cell. The cell is a pointer to member, so the same table serves whichever form
// is passed in; the allowed list is read only by the two OneOf tests and stays empty for the rest.
struct GridCheck {
    QString ClientGrid::*cell;
    Test test;
    QStringList allowed;
    const char* message;
};

// kGridChecks copies these lists while the program starts, and objects of one file are built in
// the order they are defined. They must therefore stay above that table, or its rows would copy
// lists not yet built.
const QStringList kMethodValues{"CHARGE", "PAY", "IGNORE"};
const QStringList kChargePayNone{"C", "P", "N"};

// Row order, the left cell before the right. The messages are the system's own, misspellings included.
const GridCheck kGridChecks[] = {
    {&ClientGrid::opBal, Test::NumericOrEmpty, {}, "Opening Balance must be numeric!"},
    {&ClientGrid::brokMethod, Test::OneOf, kMethodValues, "Invalid Value for \"Brokerage Method\""},
    {&ClientGrid::contractGenerate, Test::OneOf, {"N", "Y"}, "Invalid Value for \"Conract Generate\""},
    {&ClientGrid::stampDuty, Test::OneOf, {"C", "N", "P"}, "Invalid Value for \"Stamp Duty Applied\""},
    {&ClientGrid::mtmPosting, Test::OneOfOrEmpty, kYesNo, "Invalid Value for \"Dly. Margin Posting\""},
    {&ClientGrid::transactionFee, Test::OneOf, kChargePayNone, "Invalid Value for \"Transaction Fee Applied\""},
    {&ClientGrid::regularMargin, Test::OneOf, kYesNo, "Invalid Value for \"Regular Margin Applied\""},
    {&ClientGrid::specialMargin, Test::OneOfOrEmpty, kYesNo, "Invalid Value for \"Stamp Margin Applied\""},
    {&ClientGrid::deliveryMargin, Test::OneOf, kYesNo, "Invalid Value for \"Delivery Margin Applied\""},
    {&ClientGrid::staxMethod, Test::OneOf, kMethodValues, "Invalid Value for \"Service Tax Method\""},
    {&ClientGrid::introCode, Test::AccountOrEmpty, {}, "Sprcified Introducer Code does not exist!"},
    {&ClientGrid::intRate, Test::Numeric, {}, "Interest on Debit Balance Rate % must be numeric!"},
    {&ClientGrid::intMin, Test::Numeric, {}, "Interest on Debit Balance Must be numeric"},
    {&ClientGrid::introPer, Test::NumericOrEmpty, {}, "Introducer Commission % must be numeric!"},
    {&ClientGrid::introBy2, Test::AccountOrEmpty, {}, "Sprcified 2ND Introducer Code does not exist!"},
};

// The text is compared as typed, with no trimming or change of case, so "charge" fails where
// "CHARGE" passes. The account lookup runs only for a filled cell; an empty introducer costs no
// query.
bool passes(Session& s, const GridCheck& check, const QString& value) {
    switch (check.test) {
        case Test::NumericOrEmpty: return value.isEmpty() || isNumberText(value);
        case Test::Numeric: return isNumberText(value);
        case Test::OneOf: return check.allowed.contains(value);
        case Test::OneOfOrEmpty: return value.isEmpty() || check.allowed.contains(value);
        // A pending account counts as well: it is an account as soon as it is released.
        case Test::AccountOrEmpty: return value.isEmpty() || AnyAccountExists(s, value);
    }
    // The switch has no default, so a compiler can warn when a new Test is left out of it. A value
    // that matches no case is refused.
    return false;
}

// For the checks that name a field by its label. The grid rules carry whole messages instead,
// because their wording varies.
QString invalid(const QString& label) { return "Invalid Value for \"" + label + "\""; }

// A typed date or number of the account or its settings, with the label the message names.
struct DateField {
    QString ClientForm::*member;
    const char* label;
};
// An empty date passes; only a filled one must read as a date.
const DateField kDates[] = {
    {&ClientForm::dob, "DOB"},
    {&ClientForm::incorpDate, "InCorporation Date"},
    {&ClientForm::internetOpenDate, "I-Net Opening Date"},
};

// Each row sets either member or cell and leaves the other null. The loop takes member when it is
// set and otherwise follows cell, so a row with both null would go through a null pointer to
// member.
struct NumberField {
    QString ClientForm::*member;
    QString ClientGrid::*cell;
    const char* label;
    NumericColumn column;
};
// The brokerage decimals are not listed here, because they have a range of their own, tested after
// this loop.
const NumberField kNumbers[] = {
    {&ClientForm::recordFileNo, nullptr, "Record File No", {14, 0}},
    {&ClientForm::adjustment, nullptr, "Adjustment", {14, 2}},
    {nullptr, &ClientGrid::opBal, "Opening Balance(+/-)", {14, 2}},
    {nullptr, &ClientGrid::intRate, "Interest on Debit Balance(Rate %)", {14, 6}},
    {nullptr, &ClientGrid::intMin, "Interest On Debit Balance(Minimum)", {14, 2}},
    {nullptr, &ClientGrid::introPer, "Introducer %", {14, 6}},
    {nullptr, &ClientGrid::intAmt, "Interest Amount (Slab)", {14, 2}},
    {nullptr, &ClientGrid::intAmtPer, "Interest Percentage(Slab)", {14, 6}},
};

// The grid's text cells and the widths of their settings columns: the grid takes any length.
struct TextCell {
    QString ClientGrid::*cell;
    int width;
};
// A value exactly as long as its width passes: a slab id of 10 characters is taken, one of 11 is
// refused. The numeric cells are left to kNumbers and to the test of the brokerage decimals.
const TextCell kGridTexts[] = {
    {&ClientGrid::brokMethod, 6},       {&ClientGrid::shortCode, 15},      {&ClientGrid::slabId, 10},
    {&ClientGrid::contractGenerate, 1}, {&ClientGrid::stampDuty, 1},       {&ClientGrid::mtmPosting, 1},
    {&ClientGrid::transactionFee, 1},   {&ClientGrid::regularMargin, 1},   {&ClientGrid::specialMargin, 1},
    {&ClientGrid::deliveryMargin, 1},   {&ClientGrid::staxMethod, 10},     {&ClientGrid::cashMarginCode, 15},
    {&ClientGrid::mtmCode, 15},         {&ClientGrid::dailyMarginCode, 15}, {&ClientGrid::dpId, 8},
    {&ClientGrid::dpClientId, 8},       {&ClientGrid::introCode, 10},      {&ClientGrid::pan, 15},
    {&ClientGrid::cstt, 1},             {&ClientGrid::introBy2, 10},
};

// Finds the caption by comparing pointers to member, so a message uses the window's own wording
// without a second copy of it here. Some captions end in a blank, which the trim removes before
// the sentence goes on. A cell missing from the grid table would give an empty caption.
QString captionOf(QString ClientGrid::*cell) {
    for (const ClientGridCell& c : ClientGridCells())
        if (c.value == cell) return QString(c.caption).trimmed();
    return {};
}

}  // namespace

ClientRefusal CheckClientValues(Session& s, const ClientForm& form) {
    // The reason is asked for only when the flag is exactly "N"; an enabled client may carry one
    // or not.
    if (form.clientEnabled == "N" && form.reason.isEmpty()) return QString("Reason for Client Disable is Mandatory!");
    for (const GridCheck& check : kGridChecks)
        if (!passes(s, check, form.grid.*check.cell)) return QString(check.message);
    return std::nullopt;
}

// Covers only the rules of CheckClientValues. True does not mean that the entries fit their
// columns or that the companion codes are usable: CheckClientNumbers and CheckCompanions tell
// that.
bool valid_value(Session& s, const ClientForm& form) {
    const ClientRefusal refusal = CheckClientValues(s, form);
    if (refusal) s.ui().message(*refusal, "Validate", MsgIcon::Information);
    return !refusal;
}

// Works on the form alone, without the database: dates first, then numbers, brokerage decimals,
// text widths and the stamp duty percentage.
ClientRefusal CheckClientNumbers(const ClientForm& form) {
    for (const DateField& d : kDates) {
        const QString& text = form.*d.member;
        if (!text.isEmpty() && !isDateText(text)) return invalid(d.label);
    }
    for (const NumberField& n : kNumbers) {
        const QString& text = n.member ? form.*n.member : form.grid.*n.cell;
        // Finer than its column, it would be kept rounded: an opening balance of 1500.505 would stand as 1500.51.
        if (CheckTypedNumber(text, n.column) != NumberFault::None) return invalid(n.label);
    }
    // The decimals of the per-unit brokerage rate: the engines use 2 at least.
    const QString& decimals = form.grid.brokDecimal;
    if (!decimals.isEmpty()) {
        const std::optional<Decimal> places = TypedNumber(decimals);
        // The order matters: places is dereferenced only once it is known to hold a number. The
        // last test demands a whole number: 2.5 lies within 2 to 9 but truncates to 2, which
        // differs, so it is refused; 10 already fails the upper bound.
        if (!places || *places < Decimal::fromInteger(2) || *places > Decimal::fromInteger(9) ||
            places->rounded(0, RoundingMode::Truncate) != *places)
            return invalid("Brokerage Calculation Upto Decimal(2-9)");
    }
    // A "YES" in the contract cell, for example, gives "Contract Generate Enabled cannot be longer
    // than 1 character".
    for (const TextCell& t : kGridTexts)
        if ((form.grid.*t.cell).size() > t.width)
            return QString("%1 cannot be longer than %2 %3")
                .arg(captionOf(t.cell))
                .arg(t.width)
                .arg(t.width == 1 ? "character" : "characters");
    if (CheckTypedNumber(form.stampDutyPercent, {14, 9}) != NumberFault::None) return invalid("StampDuty %");
    return std::nullopt;
}

// Loading puts the stored PAN into both places, so they differ only after one is edited. Clearing
// the box alone therefore leaves the grid's PAN to be stored.
QString StoredPan(const ClientForm& form) { return form.pan.isEmpty() ? form.grid.pan : form.pan; }

// The PAN is compared without regard to case or outer blanks, but the code exactly, so pass it as
// stored. COALESCE on the name matters: for a null name starts_with gives null, and the NOT around
// it would silently drop that account from the search.
std::optional<QString> AccountWithPan(Session& s, const QString& pan, const QString& code) {
    // Accounts stored with an empty PAN would otherwise match a blank one and pass for its
    // holders.
    if (pan.trimmed().isEmpty()) return std::nullopt;
    // A released pending row stands in PARTYMST as well; the ones still awaiting release are looked at too. A PAN is
    // capitals and digits: one typed in small letters or with blanks about it is the same number.
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT PAR_CODE FROM (SELECT PAR_CODE, PAR_NAME, ITAXNO FROM " + s.table("PARTYMST") +
            " UNION ALL SELECT PAR_CODE, PAR_NAME, ITAXNO FROM " + s.table("PARTYMST_PENDING") +
            " WHERE COALESCE(TRF_FLAG, '') = '') a"
            " WHERE upper(trim(ITAXNO)) = upper(trim($1::text)) AND PAR_CODE IS DISTINCT FROM $2::text"
            " AND NOT (starts_with(COALESCE(PAR_NAME, ''), 'SM-') OR starts_with(COALESCE(PAR_NAME, ''), 'CM-')"
            " OR starts_with(COALESCE(PAR_NAME, ''), 'DM-'))"
            " ORDER BY PAR_CODE LIMIT 1",
        {pan, code});
    if (!r) return std::nullopt;
    return r->text("PAR_CODE");
}

// The exchanges travel as one comma-joined parameter that the query splits again, so an exchange
// name must not contain a comma. An empty list matches no row and finds no holder.
std::optional<QString> ShortCodeHolder(Session& s, const QString& shortCode, const QString& code,
                                       const QStringList& exchanges) {
    // Any number of accounts may go without a short code, so an empty one clashes with nobody.
    if (shortCode.isEmpty()) return std::nullopt;
    // This fragment is used twice, as the rows searched and as the place where the client's own
    // companions are named. Unlike in AccountWithPan, no condition narrows the pending rows.
    const QString settings = "(SELECT PARTY_CD, EXCHANGE, SHORTCODE, CASHMARGINACCOUNTCODE, DAILYMARGINACCOUNTCODE"
                             " FROM " + s.table("PARTYMST_FIXES") +
                             " UNION ALL SELECT PARTY_CD, EXCHANGE, SHORTCODE, CASHMARGINACCOUNTCODE,"
                             " DAILYMARGINACCOUNTCODE FROM " + s.table("PARTYMST_FIXES_PENDING") + ")";
    // The client's own companions (the margin accounts its settings name) may carry its short code: older saves
    // and readers wrote it on them too.
    const QString ownCompanions =
        "SELECT p.PAR_CODE FROM " + settings + " o JOIN (SELECT PAR_CODE, PAR_NAME FROM " + s.table("PARTYMST") +
        " UNION ALL SELECT PAR_CODE, PAR_NAME FROM " + s.table("PARTYMST_PENDING") +
        ") p ON p.PAR_CODE IN (o.CASHMARGINACCOUNTCODE, o.DAILYMARGINACCOUNTCODE) WHERE o.PARTY_CD = $2::text"
        " AND p.PAR_CODE <> $2::text AND (starts_with(p.PAR_NAME, 'SM-') OR starts_with(p.PAR_NAME, 'CM-')"
        " OR starts_with(p.PAR_NAME, 'DM-'))";
    // If client A10 names CA10 as its cash margin account, and that account's name begins with
    // "SM-", CA10 may hold the short code too; account B7 holding it on MCX gives "B7 on MCX". The
    // join in the companion query lets no null code through, which NOT IN depends on: a single
    // null in its list would keep any row from matching.
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT PARTY_CD, EXCHANGE FROM " + settings + " f WHERE SHORTCODE = $1::text"
            " AND PARTY_CD IS DISTINCT FROM $2::text AND EXCHANGE = ANY(string_to_array($3::text, ','))"
            " AND PARTY_CD NOT IN (" + ownCompanions + ") ORDER BY PARTY_CD, EXCHANGE LIMIT 1",
        {shortCode, code, exchanges.join(',')});
    if (!r) return std::nullopt;
    return r->text("PARTY_CD") + " on " + r->text("EXCHANGE");
}

// The main group decides, not the sub group. LoadClient fills in companion codes for a new account
// before its group is chosen, and those cells are ignored once the group is another one.
std::vector<CompanionAccount> CompanionAccounts(const ClientForm& form) {
    std::vector<CompanionAccount> out;
    if (form.mainGroup != kClientGroup) return out;
    if (!form.grid.cashMarginCode.trimmed().isEmpty())
        out.push_back({form.grid.cashMarginCode.trimmed(), kCashMarginPrefix + form.name});
    if (!form.grid.dailyMarginCode.trimmed().isEmpty())
        out.push_back({form.grid.dailyMarginCode.trimmed(), kDailyMarginPrefix + form.name});
    return out;
}

ClientRefusal CheckCompanions(const ClientForm& form) {
    const std::vector<CompanionAccount> companions = CompanionAccounts(form);
    // Starts with the client's code and grows by each companion that passes, so the second is
    // compared with both the client and the first.
    QStringList codes{form.code.trimmed()};
    for (const CompanionAccount& c : companions) {
        // The codes proposed by LoadClient are one letter plus the client code. A client code of
        // 10 characters makes 11 and is refused, one of 9 makes 10 and fits, hence the limit less
        // one in the message.
        if (c.code.size() > kAccountCodeLength)
            return QString("Companion account code %1 is longer than %2 characters: give the client a code of at most "
                           "%3 characters, or type a shorter companion code")
                .arg(c.code)
                .arg(kAccountCodeLength)
                .arg(kAccountCodeLength - 1);
        // The prefixes take 3 characters: a client name of 47 makes 50 and fits, one of 48 makes
        // 51 and is refused.
        if (c.name.size() > kAccountNameLength)
            return QString("Companion account name %1 is longer than %2 characters: give the client a name of at most "
                           "%3 characters")
                .arg(c.name)
                .arg(kAccountNameLength)
                .arg(kAccountNameLength - 3);
        if (codes.contains(c.code))
            return QString("Companion account code %1 must differ from the client code and from the other companion")
                .arg(c.code);
        // Added only after the test above, or a companion would clash with itself.
        codes << c.code;
    }
    return std::nullopt;
}

}  // namespace tarvex
