#include "platform/company_list_file.h"

#include "platform/text_codec.h"

#include <QFile>

#include <stdexcept>

namespace tarvex {

std::optional<std::vector<CompanyListRow>> readCompanyList(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::vector<CompanyListRow> rows;
    QByteArray content = file.readAll();
    if (content.isEmpty()) return rows;
    if (content.endsWith('\n')) content.chop(1);
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QStringList fields = fromWindows1252(line).split('|');
        CompanyListRow row;
        row.company = fields.value(0);
        row.dataSource = fields.value(1);
        row.owner = fields.value(2);
        rows.push_back(row);
    }
    return rows;
}

QString companyListRefusal(const QString& text) {
    if (text.contains(QLatin1Char('|'))) return QStringLiteral("it holds \"|\"");
    for (const QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) return QStringLiteral("it holds a control character");
    if (!hasWindows1252Form(text)) return QStringLiteral("it holds a character that Windows-1252 lacks");
    return {};
}

void appendCompanyListLine(const QString& path, const CompanyListRow& row) {
    for (const QString& field : {row.company, row.dataSource, row.owner}) {
        const QString why = companyListRefusal(field);
        if (!why.isEmpty())
            throw std::runtime_error(QStringLiteral("\"%1\" cannot go into the company list: %2.")
                                         .arg(field, why)
                                         .toStdString());
    }
    QFile list(path);
    if (!list.open(QIODevice::ReadWrite | QIODevice::Append)) throw std::runtime_error("Cannot write " + path.toStdString());
    // A last line written by hand without its line end would otherwise run on into the new one.
    QByteArray line = toWindows1252(row.company + "|" + row.dataSource + "|" + row.owner) + "\r\n";
    if (list.size() > 0 && list.seek(list.size() - 1) && list.read(1) != "\n") line.prepend("\r\n");
    if (list.write(line) != line.size()) throw std::runtime_error("Cannot write " + path.toStdString());
}

}  // namespace tarvex
