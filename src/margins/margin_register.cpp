#include "margins/margin_register.h"

#include "common/column_widths.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/voucher_numbers.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/delimited_file.h"
#include "platform/files.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"
#include "platform/text_codec.h"

#include <QDir>
#include <QSet>

#include <stdexcept>

namespace tarvex::margins {

namespace {

const QString kPosted = QStringLiteral("Margin Posted for this Date! Can't Delete Now!");

// A write uses the exchange and date of the Show that filled the grid; boxes changed since would write the grid's
// rows under another day.
std::optional<Refusal> refuseChangedBoxes(const RegisterKey& shown, const RegisterKey& boxes) {
    if (!shown.day.isValid()) return ValidateRefusal("Show the register first!", "Command1");
    if (shown != boxes)
        return ValidateRefusal("The exchange or the trade date was changed after Show! Show the register again.", "Combo1");
    return std::nullopt;
}

// numeric(16,2): fourteen digits before the point, after the cut to the paisa.
bool fitsColumn(const Decimal& amount) {
    static const Decimal bound = Decimal::fromText("100000000000000");
    return amount.rounded(2, RoundingMode::HalfAwayFromZero).abs() < bound;
}

struct AmountColumn {
    const char* column;
    Decimal MarginRegisterRow::*member;
};

// The amounts a Save writes, in the grid's order.
const AmountColumn kAmounts[] = {
    {"MARGIN", &MarginRegisterRow::margin},         {"SPLMGN", &MarginRegisterRow::splMgn},
    {"SPREADBEN", &MarginRegisterRow::spreadBen},   {"MTMVALUE", &MarginRegisterRow::mtmValue},
    {"INITMARGIN", &MarginRegisterRow::initMargin}, {"DEPOSITMARGIN", &MarginRegisterRow::depositMargin},
    {"SECURITYCR", &MarginRegisterRow::securityCr},
};

// An amount the column cannot keep as typed: too large, or finer than the paisa (it would be rounded unsaid).
std::optional<Refusal> refuseUnfit(const RegisterSave& save) {
    for (size_t i = 0; i < save.rows.size(); ++i)
        for (const AmountColumn& a : kAmounts) {
            const Decimal& amount = save.rows[i].*a.member;
            const int line = i < save.gridRows.size() ? save.gridRows[i] : static_cast<int>(i) + 1;
            if (!fitsColumn(amount))
                return ValidateRefusal(QStringLiteral("Row %1: %2 is too large! Nothing saved.").arg(line).arg(a.column), "Grid1", line);
            if (amount != amount.rounded(2, RoundingMode::HalfAwayFromZero))
                return ValidateRefusal(QStringLiteral("Row %1: %2 has more than 2 decimal places! Nothing saved.").arg(line).arg(a.column),
                                       "Grid1", line);
        }
    return std::nullopt;
}

// TOTALMGN is what the margin posting debits: the margin and the exposure margin as stored, each cut to the
// paisa. A row whose two amounts are saved as they were keeps the total it was imported with.
const QString kTotal = QStringLiteral("$1::numeric(16,2) + $4::numeric(16,2)");
const QString kTotalOnChange = " TOTALMGN = CASE WHEN COALESCE(MARGIN, 0) = $1::numeric(16,2) AND COALESCE(MTMVALUE, 0) ="
                               " $4::numeric(16,2) THEN TOTALMGN ELSE " + kTotal + " END";

// A row's client must be an account of the master: the margin posting passes over a code it does not know, so
// a mistyped code would leave that margin unposted without a word.
std::optional<Refusal> refuseUnknownClients(Session& s, const RegisterSave& save) {
    QStringList codes;
    for (const MarginRegisterRow& row : save.rows)
        if (!row.clientCode.isEmpty()) codes << row.clientCode;
    if (codes.isEmpty()) return std::nullopt;
    QSet<QString> accounts;
    for (const Row& r : s.con3.rows("SELECT PAR_CODE FROM " + s.table("PARTYMST") + " WHERE PAR_CODE = ANY($1::text[])",
                                    {TextArrayParameter(codes)}))
        accounts.insert(r.text(0));
    for (size_t i = 0; i < save.rows.size(); ++i) {
        const QString& code = save.rows[i].clientCode;
        if (code.isEmpty() || accounts.contains(code)) continue;
        const int line = i < save.gridRows.size() ? save.gridRows[i] : static_cast<int>(i) + 1;
        return ValidateRefusal(QStringLiteral("Row %1: Invalid Client Code %2! Nothing saved.").arg(line).arg(code), "Grid1", line);
    }
    return std::nullopt;
}

QVariantList amountsOf(const MarginRegisterRow& row) {
    QVariantList values;
    for (const AmountColumn& a : kAmounts) values << (row.*a.member).toSqlText();
    return values;
}

}  // namespace

std::vector<MarginRegisterRow> ShowMarginRegister(Session& s, const RegisterKey& key) {
    std::vector<MarginRegisterRow> rows;
    // The order they were stored: the file's order after an import, keyed rows after.
    for (const Row& r : s.con3.rows(
             "SELECT m.CLIENTCD, p.PAR_NAME, m.ACTUALCODE, m.MARGIN, m.SPLMGN, m.SPREADBEN, m.MTMVALUE, m.INITMARGIN,"
             " m.DEPOSITMARGIN, m.SECURITYCR, m.ROW_ID, md5(ROW(m.*)::text) AS VERSION FROM " + s.table("FOMARGIN") +
                 " m LEFT JOIN " + OneClientRows(s, "PAR_NAME") +
                 " p ON p.PAR_CODE = m.CLIENTCD WHERE m.WDATE = $1::date AND m.EXCHANGE = $2::text AND m.FILETYPE = 'MG13'"
                 " ORDER BY m.ROW_ID",
             {key.day, key.exchange})) {
        MarginRegisterRow row;
        row.clientCode = r.text("CLIENTCD");
        row.name = r.text("PAR_NAME");
        row.actualCode = r.text("ACTUALCODE");
        for (const AmountColumn& a : kAmounts) row.*a.member = r.decimal(a.column);
        row.rowId = r.integer("ROW_ID");
        row.version = r.text("VERSION");
        rows.push_back(std::move(row));
    }
    return rows;
}

RegisterTotals TotalsOf(const std::vector<MarginRegisterRow>& rows) {
    RegisterTotals totals;
    for (const MarginRegisterRow& r : rows) {
        totals.spanMtm += r.margin + r.mtmValue;
        totals.initial += r.initMargin;
        totals.deposit += r.depositMargin;
    }
    return totals;
}

namespace {

// An actual code longer than its column would fail the Save with the database's error.
std::optional<Refusal> refuseLongCodes(Session& s, const RegisterSave& save) {
    const int length = ColumnWidths(s, "FOMARGIN").value("ACTUALCODE").characters;
    if (length < 0) return std::nullopt;
    for (size_t i = 0; i < save.rows.size(); ++i)
        if (save.rows[i].actualCode.size() > length) {
            const int line = i < save.gridRows.size() ? save.gridRows[i] : static_cast<int>(i) + 1;
            return ValidateRefusal(QStringLiteral("Row %1: the actual code holds %2 characters; at most %3 are kept! Nothing saved.")
                                       .arg(line)
                                       .arg(save.rows[i].actualCode.size())
                                       .arg(length),
                                   "Grid1", line);
        }
    return std::nullopt;
}

}  // namespace

Outcome<QString> SaveMarginRegister(Session& s, const RegisterSave& save) {
    if (auto refused = refuseChangedBoxes(save.shown, save.boxes)) return *refused;
    if (!save.allDeposit) {
        if (auto refused = refuseUnfit(save)) return *refused;
        if (auto refused = refuseLongCodes(s, save)) return *refused;
    }
    const QString margins = s.table("FOMARGIN");
    const QVariant day = save.shown.day;
    const QString& exchange = save.shown.exchange;

    // The day's margin is read by the postings of the day: never rewritten while one of them runs.
    const DayLock dayLock(s, DayUse::Trades, exchange, save.shown.day, save.shown.day, "Margin Register");
    if (auto busy = DayInUse(dayLock)) return *busy;
    Transaction tx(s.con3);
    if (!MarginNotPosted(s, dateText(save.shown.day), exchange)) return ValidateRefusal(kPosted);
    if (!save.allDeposit)
        if (auto refused = refuseUnknownClients(s, save)) return *refused;
    if (save.allDeposit) {
        s.con3.exec("UPDATE " + margins + " SET DEPOSITMARGIN = INITMARGIN WHERE WDATE = $1::date AND EXCHANGE = $2::text",
                    {day, exchange});
    } else {
        for (size_t i = 0; i < save.rows.size(); ++i) {
            const MarginRegisterRow& row = save.rows[i];
            QVariantList values = amountsOf(row);
            values << row.clientCode << row.actualCode << day << exchange;
            if (row.rowId != 0) {
                values << row.rowId << row.version;
                // Another save or deposit update of the row waits here for its commit, then finds the row changed.
                const int changed = s.con3.execAffected(
                    "UPDATE " + margins + " m" +
                        " SET MARGIN = $1::numeric, SPLMGN = $2::numeric, SPREADBEN = $3::numeric, MTMVALUE = $4::numeric,"
                        " INITMARGIN = $5::numeric, DEPOSITMARGIN = $6::numeric, SECURITYCR = $7::numeric, CLIENTCD = $8::text,"
                        " ACTUALCODE = $9::text," + kTotalOnChange +
                        " WHERE ROW_ID = $12::bigint AND WDATE = $10::date AND EXCHANGE = $11::text AND FILETYPE = 'MG13'"
                        " AND md5(ROW(m.*)::text) = $13::text",
                    values);
                if (changed == 0) {
                    const int line = i < save.gridRows.size() ? save.gridRows[i] : static_cast<int>(i) + 1;
                    return ValidateRefusal(QStringLiteral("Row %1 was changed or deleted at another workstation! Nothing saved."
                                                          " Show the register again.")
                                               .arg(line),
                                           "Grid1", line);
                }
            } else if (!row.clientCode.isEmpty()) {
                s.con3.exec("INSERT INTO " + margins +
                                " (MARGIN, SPLMGN, SPREADBEN, MTMVALUE, INITMARGIN, DEPOSITMARGIN, SECURITYCR, CLIENTCD,"
                                " ACTUALCODE, WDATE, EXCHANGE, FILETYPE, TOTALMGN) VALUES ($1::numeric, $2::numeric,"
                                " $3::numeric, $4::numeric, $5::numeric, $6::numeric, $7::numeric, $8::text, $9::text,"
                                " $10::date, $11::text, 'MG13', " + kTotal + ")",
                            values);
            }
        }
    }
    // Only rows of the register shown can be queued; one deleted elsewhere meanwhile is already gone.
    for (const long long rowId : save.deletions)
        s.con3.exec("DELETE FROM " + margins + " WHERE ROW_ID = $1::bigint AND WDATE = $2::date AND EXCHANGE = $3::text",
                    {rowId, day, exchange});
    tx.commit();
    return QStringLiteral("UPDATE COMPLETED SUCCESSFULLY");
}

Outcome<QString> UpdateDepositMargin(Session& s, const DepositUpdate& update) {
    QString asOn = update.asOnDate.trimmed();
    if (asOn.isEmpty()) return ValidateRefusal("Trade Date is Missing!", "Text6");
    if (!FixDateText(s, asOn)) return ValidateRefusal("Invalid Date", "Text6");
    if (auto refused = refuseChangedBoxes(update.shown, update.boxes)) return *refused;
    const QString ledger = s.table("PARTYTRN");
    const QString& exchange = update.shown.exchange;

    const DayLock dayLock(s, DayUse::Trades, exchange, update.shown.day, update.shown.day, "Margin Register");
    if (auto busy = DayInUse(dayLock)) return *busy;
    Transaction tx(s.con3);
    if (!MarginNotPosted(s, dateText(update.shown.day), exchange)) return ValidateRefusal(kPosted);
    // D: the exchange's last margin bill on or before the trade date, else the trade date (another exchange's
    // later bill would find none of this exchange's to add back). The client's ledger balance up to the as-on
    // date, with that bill added back; 0 for every client without "Fin. Balance". The margin postings' memo rows
    // are no money of the client's: the day before's posted margin would otherwise read as a debt. A bill that is
    // such a row is out of the balance already, so it is not added back.
    s.con3.exec(
        "WITH bill AS (SELECT COALESCE(max(VALUE_DATE), $1::date) AS d FROM " + ledger +
            " WHERE BILLNO = 'F&OMarg' AND VALUE_DATE <= $1::date AND EXCHANGE = $2::text),"
            " clients AS (SELECT DISTINCT CLIENTCD FROM " + s.table("FOMARGIN") +
            " WHERE WDATE = $1::date AND EXCHANGE = $2::text AND CLIENTCD IS NOT NULL),"
            " amounts AS (SELECT c.CLIENTCD, CASE WHEN $4::boolean THEN"
            "  COALESCE((SELECT sum(COALESCE(t.CREDIT, 0) - COALESCE(t.DEBIT, 0)) FROM " + ledger +
            "   t WHERE t.PARTY_CD = c.CLIENTCD AND t.EXCHANGE = $2::text AND t.WDATE <= $3::date"
            "   AND t.TRN_TYPE IS DISTINCT FROM '" + kMarginRowType + "'), 0)"
            "  + COALESCE((SELECT sum(COALESCE(t.DEBIT, 0) - COALESCE(t.CREDIT, 0)) FROM " + ledger +
            "   t, bill WHERE t.PARTY_CD = c.CLIENTCD AND t.EXCHANGE = $2::text AND t.VALUE_DATE = bill.d"
            "   AND t.BILLNO = 'F&OMarg' AND COALESCE(t.DEBIT, 0) <> 0"
            "   AND t.TRN_TYPE IS DISTINCT FROM '" + kMarginRowType + "'), 0)"
            "  ELSE 0 END AS amount FROM clients c)"
            " UPDATE " + s.table("FOMARGIN") + " m SET DEPOSITMARGIN = a.amount, CASHCR = a.amount FROM amounts a"
            " WHERE m.WDATE = $1::date AND m.EXCHANGE = $2::text AND m.CLIENTCD = a.CLIENTCD",
        {update.shown.day, exchange, QDate::fromString(asOn, kDateFormat), update.finBalance});
    tx.commit();
    return QStringLiteral("Data Updated Successfully");
}

QStringList RegisterReportColumns() {
    return {"EXCHANGE", "WDATE", "CLIENTCD", "PAR_NAME", "ACTUALCODE", "MARGIN", "MTMVALUE", "DEPOSITMARGIN", "INITMARGIN"};
}

std::vector<QStringList> RegisterReportRows(Session& s, const RegisterKey& key) {
    std::vector<QStringList> rows;
    for (const Row& r : s.con3.rows(
             "SELECT m.EXCHANGE, to_char(m.WDATE, 'DD-MM-YYYY') AS WDATE, m.CLIENTCD, p.PAR_NAME, m.ACTUALCODE,"
             " COALESCE(m.MARGIN, 0) AS MARGIN, COALESCE(m.MTMVALUE, 0) AS MTMVALUE,"
             " COALESCE(m.DEPOSITMARGIN, 0) AS DEPOSITMARGIN, COALESCE(m.INITMARGIN, 0) AS INITMARGIN FROM " +
                 s.table("FOMARGIN") + " m JOIN " + OneClientRows(s, "PAR_NAME") +
                 " p ON p.PAR_CODE = m.CLIENTCD WHERE m.WDATE = $1::date AND m.EXCHANGE = $2::text AND m.FILETYPE = 'MG13'"
                 " ORDER BY m.ROW_ID",
             {key.day, key.exchange})) {
        QStringList cells;
        for (int i = 0; i < r.columnCount(); ++i) cells << r.text(i);
        rows.push_back(cells);
    }
    return rows;
}


bool WriteRegisterFile(const QString& path, const QStringList& headings, const std::vector<QStringList>& cells,
                       QString* error) {
    std::vector<QStringList> rows{headings};
    rows.insert(rows.end(), cells.begin(), cells.end());
    if (path.endsWith(".xlsx", Qt::CaseInsensitive)) {
        try {
            // After the code, name and actual code every column is an amount.
            std::vector<int> amounts;
            for (int c = 3; c < headings.size(); ++c) amounts.push_back(c);
            writeSheet(path, "sheet1", rows, amounts);
            return true;
        } catch (const std::runtime_error& e) {
            if (error) *error = QString::fromStdString(e.what());
            return false;
        }
    }
    QString text;
    for (const QStringList& row : rows) {
        QStringList quoted;
        for (const QString& cell : row) quoted << CsvCell(cell);
        text += quoted.join(u',') + "\r\n";
    }
    // The workstation's code page, as every text file of the program: a spreadsheet reads a comma file in it.
    return writeFileAtomically(path, toWindows1252(text), error);
}

QString DefaultExportPath(const QString& folder, const QDate& day) {
    return QDir(folder).filePath("MG13_" + day.toString("ddMMyyyy") + ".csv");
}

}  // namespace tarvex::margins
