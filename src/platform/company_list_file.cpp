#include "platform/company_list_file.h"

#include "platform/files.h"
#include "platform/process_lock.h"
#include "platform/text_codec.h"

#include <QFile>

#include <stdexcept>

namespace tarvex {

namespace {

// Another creation writes a few hundred bytes: a wait this long means it is stuck, not slow.
constexpr int kListLockWaitMs = 30000;

}  // namespace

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
    // The list is written whole through a save file, so a crash or a full disk leaves the old list, never part
    // of a line. Two creations at once would each write the list without the other's line: they take turns.
    ProcessLock lock(path + ".lock");
    if (!lock.tryLock(kListLockWaitMs))
        throw std::runtime_error("Cannot write " + path.toStdString() + ": another program is writing it");
    QByteArray content;
    if (QFile list(path); list.exists()) {
        if (!list.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot read " + path.toStdString());
        content = list.readAll();
        if (list.error() != QFileDevice::NoError) throw std::runtime_error("Cannot read " + path.toStdString());
    }
    // A last line written by hand without its line end would otherwise run on into the new one.
    if (!content.isEmpty() && !content.endsWith('\n')) content += "\r\n";
    content += toWindows1252(row.company + "|" + row.dataSource + "|" + row.owner) + "\r\n";
    if (QString error; !writeFileAtomically(path, content, &error)) throw std::runtime_error(error.toStdString());
}

}  // namespace tarvex
