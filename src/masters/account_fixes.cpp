#include "masters/account_fixes.h"

#include "common/failed_tries.h"
#include "common/master_fields.h"
#include "masters/held_keys.h"
#include "platform/db.h"
#include "platform/password_hash.h"
#include "platform/session.h"

namespace tarvex {

namespace {

const QStringList kChargePayNo{"C", "P", "N"};
const QStringList kMethodItems{"Charge", "Pay", "Ignore"};

// The gate's count among the sign-in failures: one for the gate, whoever types, so that trying from several
// users or workstations is no quicker.
const QString kGateFailureKey = "#ACFIXES";

QString boundAs(const QString& column) { return column == "BROKDEC" ? "::numeric" : "::text"; }

}  // namespace

const std::vector<AccountFixField>& accountFixFields() {
    static const std::vector<AccountFixField> fields{
        {"Combo1", "Brokerage Upto Decimal:", "BROKDEC", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "2"},
        {"Combo3", "Stamp Duty Applied", "STAMPDTAPP", kChargePayNo, "N"},
        {"Combo7", "Transaction Fee Applied", "TRNFEE", kChargePayNo, "N"},
        {"Combo11", "Special Margin Applied(Y/N)", "SPLMGN", kYesNo, "Y"},
        {"Combo6", "Service Tax Method", "STAXMETHOD", kMethodItems, "Charge"},
        {"Combo8", "S.Tax on Transaction Fee(C/P/N)", "STAXTRNFEE", kChargePayNo, "N"},
        {"Combo15", "", "TAX1", kChargePayNo, "N"},
        {"Combo16", "", "TAX2", kChargePayNo, "N"},
        {"Combo9", "Cash Margin Code", "CMACCOUNT", kYesNo, "Y"},
        {"Combo10", "Daily MTM A/c Code", "DMACCOUNT", kYesNo, "Y"},
        {"Combo12", "Brokerage Method(Charge/Pay)", "BROKMETHOD", kMethodItems, "Charge"},
        {"Combo5", "Generate Contract Note", "CONTNOTE", kYesNo, "N"},
        {"Combo2", "Margin Posting Applied(MG13)", "MARGPOSTAPP", kYesNo, "N"},
        {"Combo13", "Regular Margin Applied(Y/N)", "REGMGN", kYesNo, "Y"},
        {"Combo14", "Delivery Margin Applied(Y/N)", "DELVMGN", kYesNo, "Y"},
        {"Combo4", "Send Report throught Email", "EMAIL", kYesNo, "N"},
    };
    return fields;
}

AccountFixesRow LoadAccountFixes(Session& s) {
    AccountFixesRow out;
    QStringList columns;
    for (const AccountFixField& f : accountFixFields()) columns << f.column;
    // The table holds one row; should it hold more, the window shows and saves the first by its values.
    const std::optional<Row> r = s.con3.firstRow("SELECT " + columns.join(", ") + " FROM " + s.table("ACFIXES") +
                                                 " ORDER BY " + columns.join(", ") + " LIMIT 1");
    out.stored = r.has_value();
    for (const AccountFixField& f : accountFixFields()) out.values.insert(f.column, r ? r->text(f.column) : f.start);
    return out;
}

TaxLabels LoadTaxLabels(Session& s) {
    const auto label = [&s](const QString& type) {
        // Of several exchanges' rows the first exchange's narration is shown.
        const std::optional<Row> r = s.con3.firstRow("SELECT NARRATION FROM " + s.table("TAX_DETAIL") +
                                                         " WHERE TAXTYPE = $1::text ORDER BY EXCHANGE LIMIT 1",
                                                     {type});
        return r && !r->isNull("NARRATION") ? r->text("NARRATION") : type + " Applied";
    };
    return {label("TAX1"), label("TAX2")};
}

AdminPasswordGate::AdminPasswordGate(Session& s) : s_(s), unlocked_(s.isAdministrator()) {}

AdminPasswordGate::Outcome AdminPasswordGate::check(const QString& typed) {
    if (unlocked_) return Outcome::Verified;
    FailedTryTurn turn(s_, kGateFailureKey);
    if (turn.waitSeconds() > 0) return Outcome::Wait;
    for (const Row& r : s_.con3.rows("SELECT PASSWRD FROM " + s_.table("USERFILE") + " WHERE RECORDID = '00'")) {
        if (passwordMatches(r.text("PASSWRD"), typed)) {
            turn.clear();
            turn.commit();
            unlocked_ = true;
            return Outcome::Verified;
        }
    }
    turn.countFailure();
    turn.commit();
    return Outcome::Refused;
}

SaveFixesResult SaveAccountFixes(Session& s, const AdminPasswordGate& gate, const AccountFixValues& values) {
    if (!gate.unlocked()) return SaveFixesResult::Locked;
    QStringList sets, columns, params;
    QVariantList bound;
    for (const AccountFixField& f : accountFixFields()) {
        bound << values.value(f.column);
        const QString param = "$" + QString::number(bound.size()) + boundAs(f.column);
        sets << f.column + " = " + param;
        columns << f.column;
        params << param;
    }
    const QString table = s.table("ACFIXES");
    Transaction tx(s.con3);
    // Two first saves at once would each find no row and make one: the second waits here for the first's row.
    HoldMasterKey(s, "ACFIXES", {});
    // The row is changed, or made when the table has none (CSTT then takes its default).
    s.con3.exec("WITH changed AS (UPDATE " + table + " SET " + sets.join(", ") + " RETURNING 1) INSERT INTO " +
                    table + " (" + columns.join(", ") + ") SELECT " + params.join(", ") +
                    " WHERE NOT EXISTS (SELECT 1 FROM changed)",
                bound);
    tx.commit();
    s.ui().message("Account Fixes Successfully Updated", "Message", MsgIcon::Information);
    return SaveFixesResult::Saved;
}

}  // namespace tarvex
