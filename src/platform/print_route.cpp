#include "platform/print_route.h"

#include "platform/files.h"
#include "platform/program_folder.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>

#include <mutex>
#include <stdexcept>

namespace tarvex {

namespace {

DesktopOpener& opener() {
    static DesktopOpener current;
    return current;
}

}  // namespace

QString reportTextPath() { return programFile(QStringLiteral("report.txt")); }

QString reportPdfPath() { return programFile(QStringLiteral("report.pdf")); }

std::optional<QString> namedReportPath(const QString& name, const QString& extension) {
    // The name itself is the code: ".txt" alone names no client's file.
    if (!isSafeFileName(name)) return std::nullopt;
    return safeFilePath(programFolder(), name + extension);
}

QString scriptFileName(PrintScript script) {
    switch (script) {
        case PrintScript::Print: return QStringLiteral("print.sh");
        case PrintScript::View: return QStringLiteral("printview.sh");
        case PrintScript::Contract: return QStringLiteral("printcont.sh");
        case PrintScript::Voucher: return QStringLiteral("printvou.sh");
    }
    return QStringLiteral("print.sh");
}

PrintScript voucherPrintScript(bool companyUsesVoucherScript) {
    return companyUsesVoucherScript ? PrintScript::Voucher : PrintScript::Print;
}

StartResult StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) {
    StartResult result;
    result.program = program;
    result.arguments = arguments;
    QString error;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached()) {
        result.outcome = StartResult::Started;
    } else {
        result.outcome = StartResult::Failed;
        result.error = QStringLiteral("Cannot start %1: %2").arg(program, process.errorString());
    }
    return result;
}

StartResult StartPrintScript(PrintScript script, const QString& file) {
    const QString folder = programFolder();
    const QString report = file.isEmpty() ? reportTextPath() : QFileInfo(file).absoluteFilePath();
    const QFileInfo scriptFile(QDir(folder).filePath(scriptFileName(script)));
    if (scriptFile.isFile()) {
        // A script without its execute bit is still a shell script: run it with sh, as a list, not a command line.
        if (scriptFile.isExecutable()) return StartDetached(scriptFile.absoluteFilePath(), {report}, folder);
        return StartDetached(QStringLiteral("/bin/sh"), {scriptFile.absoluteFilePath(), report}, folder);
    }
    StartResult missing;
    missing.program = scriptFile.absoluteFilePath();
    missing.arguments = QStringList{report};
    if (script == PrintScript::View) return missing;  // no viewer script: nothing is shown

    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty()) {
        missing.error = QStringLiteral("Neither %1 nor the print spooler (lp) was found.")
                            .arg(QDir::toNativeSeparators(missing.program));
        return missing;
    }
    return StartDetached(lp, {QStringLiteral("-o"), QStringLiteral("raw"), report}, folder);
}

void StartDosPrint() {
    const StartResult started = StartPrintScript(PrintScript::Print);
    if (started.outcome == StartResult::Failed) throw std::runtime_error(started.error.toStdString());
}

void StartDosPrintOrThrow() {
    const StartResult started = StartPrintScript(PrintScript::Print);
    if (!started.started())
        throw std::runtime_error(started.outcome == StartResult::Failed
                                     ? started.error.toStdString()
                                     : "No " + scriptFileName(PrintScript::Print).toStdString() +
                                           " in the program's folder.");
}

DesktopOpener setDesktopOpener(DesktopOpener next) {
    DesktopOpener previous = std::move(opener());
    opener() = std::move(next);
    return previous;
}

bool OpenInTextViewer(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (error) *error = QStringLiteral("File not found: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!opened && error)
        *error = QStringLiteral("The desktop has no viewer for %1").arg(QDir::toNativeSeparators(path));
    return opened;
}

const QStringList& reportPrinterNames() {
    static const QStringList names = {
        QStringLiteral("EPSON LQ-2090 ESC/P 2 Ver 2.0"),
        QStringLiteral("Epson LQ-2070 ESC/P 2"),
        QStringLiteral("Hewlett-Packard HP-GL/2 Plotter"),
        QStringLiteral("Epson LQ-1070 ESC/P 2"),
    };
    return names;
}

int chooseReportPrinter(const QStringList& printerNames) {
    int chosen = -1;
    for (int i = 0; i < printerNames.size(); ++i)
        if (reportPrinterNames().contains(printerNames[i], Qt::CaseSensitive)) chosen = i;
    return chosen;
}

std::optional<QPrinterInfo> reportPrinter() {
    // Reports are laid out on worker threads too (a mail run's confirmations): one look at the print system at a
    // time, and at most one a second, since each costs a round with the print server and a run lays out thousands.
    static std::mutex printSystem;
    // Never destroyed: a printer's details belong to the print plugin, which may be gone by the program's exit.
    static auto& chosen = *new std::optional<QPrinterInfo>;
    static QElapsedTimer lookedAt;
    const std::lock_guard lock(printSystem);
    if (lookedAt.isValid() && !lookedAt.hasExpired(1000)) return chosen;
    chosen.reset();
    // A queue name cannot hold blanks or '/', so the description is where such a name usually lives.
    for (const QPrinterInfo& printer : QPrinterInfo::availablePrinters())
        if (chooseReportPrinter({printer.printerName()}) == 0 || chooseReportPrinter({printer.description()}) == 0)
            chosen = printer;
    lookedAt.start();
    return chosen;
}

}  // namespace tarvex
