#include "masters/contract_import.h"

#include "common/db_helpers.h"
#include "masters/contract_rules.h"
#include "platform/import_file.h"
#include "platform/session.h"
#include "platform/text_codec.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tarvex {

namespace {

// The text columns of the layout and where each goes; EXPIRYDATE and EXCHANGE are read on their own.
struct FileColumn {
    const char* heading;
    QString ContractForm::*member;
};
const FileColumn kTextColumns[] = {
    {"INSTRUMENT_TYPE", &ContractForm::instrumentType}, {"SYMBOL", &ContractForm::symbol},
    {"STRIKEPRICE", &ContractForm::strikePrice},         {"OPTIONTYPE", &ContractForm::optionType},
    {"COMULTIPLIER", &ContractForm::multiplier},         {"MKTLOT", &ContractForm::mktLot},
    {"DELVLOT", &ContractForm::delvLot},                 {"QTY", &ContractForm::qty},
    {"PRICEUNIT", &ContractForm::priceUnit},             {"UNIQUEID", &ContractForm::uniqueId},
    {"MULTI1", &ContractForm::multi1},                   {"MULTI2", &ContractForm::multi2},
};
const QStringList kRequired{"INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "COMULTIPLIER", "MKTLOT"};
const QStringList kReadAlone{"EXPIRYDATE", "EXCHANGE", "CONTNAME"};

// One line's fields: commas separate, a field in double quotes may hold commas, "" is one quote.
QStringList splitFields(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field.trimmed();
    return fields;
}

QDate expiryOf(const QString& text) {
    const QDate typed = QDate::fromString(text, "dd-MM-yyyy");
    if (typed.isValid()) return typed;
    // As contract names write it (05FEB2025), in English whatever the desktop's language.
    static const QStringList months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    static const QRegularExpression named("^(\\d{2})([A-Za-z]{3})(\\d{4})$");
    const QRegularExpressionMatch m = named.match(text);
    if (!m.hasMatch()) return {};
    const int month = int(months.indexOf(m.captured(2).toUpper())) + 1;
    return month > 0 ? QDate(m.captured(3).toInt(), month, m.captured(1).toInt()) : QDate();
}

ContractImportOutcome refusedFile(Session& s, const QString& message) {
    s.ui().message(message, "Validate", MsgIcon::Exclamation);
    return {};
}

}  // namespace

ContractFile ReadContractFile(const QByteArray& bytes, const QString& exchange) {
    ContractFile file;
    // A spreadsheet's "CSV UTF-8" begins with a byte-order mark, which is no part of the first heading.
    const QString text = fromWindows1252(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    QHash<QString, int> at;  // heading -> field index
    int lineNo = 0;
    bool headed = false;
    for (const QStringView view : TextLines(text)) {
        ++lineNo;
        const QString line = view.toString();
        if (line.trimmed().isEmpty()) continue;
        const QStringList fields = splitFields(line);
        if (!headed) {
            for (int i = 0; i < fields.size(); ++i) {
                const QString heading = fields[i].toUpper();
                const bool known = kReadAlone.contains(heading) ||
                                   std::any_of(std::begin(kTextColumns), std::end(kTextColumns),
                                               [&](const FileColumn& c) { return heading == c.heading; });
                if (!known) {
                    file.error = "Unknown column " + fields[i] + " in the first line of the file";
                    return file;
                }
                if (at.contains(heading)) {
                    file.error = "The first line of the file names the column " + heading + " twice";
                    return file;
                }
                at.insert(heading, i);
            }
            for (const QString& required : kRequired)
                if (!at.contains(required)) {
                    file.error = "The first line of the file does not name the column " + required;
                    return file;
                }
            headed = true;
            continue;
        }
        const auto field = [&](const QString& heading) {
            const int i = at.value(heading, -1);
            return i >= 0 && i < fields.size() ? fields[i] : QString();
        };
        ContractFileLine read;
        read.lineNo = lineNo;
        // A comma typed into a number without quotes moves every field after it: such a line is no contract.
        const qsizetype named = at.size();
        const bool extraFilled = std::any_of(fields.begin() + std::min(named, fields.size()), fields.end(),
                                             [](const QString& f) { return !f.isEmpty(); });
        if (fields.size() < named || extraFilled) {
            read.error = QString("The line holds %1 fields where the first line names %2").arg(fields.size()).arg(named);
            file.lines.push_back(read);
            continue;
        }
        const QString lineExchange = field("EXCHANGE").toUpper();
        if (!lineExchange.isEmpty() && lineExchange != exchange) continue;  // another exchange's contract
        read.form.exchange = exchange;
        for (const FileColumn& c : kTextColumns) read.form.*c.member = field(c.heading);
        read.form.instrumentType = read.form.instrumentType.toUpper();
        read.form.symbol = read.form.symbol.toUpper();
        read.form.optionType = read.form.optionType.toUpper();
        read.form.expiry = expiryOf(field("EXPIRYDATE"));
        if (!read.form.expiry.isValid()) read.error = "Invalid Expiry Date " + field("EXPIRYDATE");
        file.lines.push_back(read);
    }
    if (!headed) file.error = "The file holds no contract";
    // Headings alone, or lines of other exchanges only: "Contracts Imported" would be said over nothing.
    else if (file.lines.empty()) file.error = "The file holds no contract of " + exchange;
    return file;
}

ContractImportOutcome ImportContracts(Session& s, const QString& exchange, const QByteArray& bytes) {
    if (exchange.isEmpty()) return refusedFile(s, "Please select the Exchange");
    const ContractFile file = ReadContractFile(bytes, exchange);
    if (!file.error.isEmpty()) return refusedFile(s, file.error);

    ContractImportOutcome outcome;
    // The lines to write by contract name. A name given again with the same values is one contract; given other
    // values (another multiplier or lot), neither line can be the contract, and the stored one stays as it is.
    QHash<QString, ContractForm> toWrite;
    QHash<QString, int> firstLine;
    QHash<QString, int> firstOther;         // the first line giving other values than the first line
    QHash<QString, QList<int>> alikeFirst;  // later lines alike the first, not taken either once it is contradicted
    QSet<QString> contradicted;
    QStringList order;
    HeldCharacters held(s.con3);
    for (const ContractFileLine& line : file.lines) {
        std::optional<QString> refusal =
            line.error.isEmpty() ? CheckContractForm(line.form) : std::optional<QString>(line.error);
        // The numbers are checked; the texts may hold what the company's database cannot store.
        for (const QString* text : {&line.form.instrumentType, &line.form.symbol, &line.form.optionType, &line.form.uniqueId})
            if (!refusal) refusal = held.refusal(*text);
        if (refusal) {
            outcome.skipped.push_back({line.lineNo, *refusal});
            continue;
        }
        const QString name = ContractName(line.form.instrumentType, line.form.symbol, line.form.expiry);
        if (!toWrite.contains(name)) {
            order << name;
            toWrite.insert(name, line.form);
            firstLine.insert(name, line.lineNo);
        } else if (ContractValues(toWrite.value(name)) == ContractValues(line.form)) {
            alikeFirst[name] << line.lineNo;
        } else {
            contradicted.insert(name);
            if (!firstOther.contains(name)) firstOther.insert(name, line.lineNo);
            outcome.skipped.push_back({line.lineNo, QString("Contract %1 is given other values at line %2; neither"
                                                            " line is taken")
                                                        .arg(name)
                                                        .arg(firstLine.value(name))});
        }
    }
    for (const QString& name : std::as_const(contradicted)) {
        outcome.skipped.push_back({firstLine.value(name), QString("Contract %1 is given other values later in the"
                                                                  " file; neither line is taken")
                                                              .arg(name)});
        for (const int lineNo : alikeFirst.value(name))
            outcome.skipped.push_back({lineNo, QString("Contract %1 is given other values at line %2; neither line is"
                                                       " taken")
                                                   .arg(name)
                                                   .arg(firstOther.value(name))});
        order.removeAll(name);
    }
    std::stable_sort(outcome.skipped.begin(), outcome.skipped.end(),
              [](const SkippedContractLine& a, const SkippedContractLine& b) { return a.lineNo < b.lineNo; });

    const QString table = s.table("COCONTRACTS");
    Transaction tx(s.con3);
    HoldContractNames(s, exchange);
    // The row a name already has: the first stored, as every single-row look-up takes it.
    QHash<QString, long long> stored;
    for (const Row& r : s.con3.rows("SELECT DISTINCT ON (CONTNAME) CONTNAME, ROW_ID FROM " + table +
                                        " WHERE EXCHANGE = $1::text ORDER BY CONTNAME, ROW_ID",
                                    {exchange}))
        stored.insert(r.text("CONTNAME"), r.integer("ROW_ID"));

    std::vector<QVariantList> inserts;
    QStringList assignments;
    for (int i = 0; i < ContractColumns().size(); ++i)
        assignments << QString("%1 = $%2").arg(ContractColumns()[i]).arg(i + 1);  // typed as the column is
    for (const QString& name : std::as_const(order)) {
        const QVariantList values = ContractValues(toWrite.value(name));
        if (!stored.contains(name)) {
            inserts.push_back(values);
            continue;
        }
        // Few rows: a file is mostly new contracts, and one of existing ones is a few hundred.
        s.con3.exec("UPDATE " + table + " SET " + assignments.join(", ") +
                        " WHERE ROW_ID = $16::bigint",
                    QVariantList(values) << stored.value(name));
        ++outcome.updated;
    }
    if (!inserts.empty()) s.con3.copyIn(table, ContractColumns(), inserts);
    outcome.inserted = static_cast<int>(inserts.size());
    tx.commit();
    outcome.imported = true;
    s.ui().message(QString("Contracts Imported.\nNew: %1\nUpdated: %2\nLines Skipped: %3")
                       .arg(outcome.inserted)
                       .arg(outcome.updated)
                       .arg(outcome.skipped.size()),
                   "Message", MsgIcon::Information);
    return outcome;
}

ContractImportOutcome ImportContractFile(Session& s, const QString& exchange, const QString& path) {
    if (path.trimmed().isEmpty()) return refusedFile(s, "Please select the File");
    QByteArray bytes;
    try {
        bytes = ReadImportFile(path);
    } catch (const std::runtime_error& e) {
        return refusedFile(s, QString::fromStdString(e.what()));
    }
    return ImportContracts(s, exchange, bytes);
}

}  // namespace tarvex
