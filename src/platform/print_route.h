#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QPrinterInfo;

namespace tarvex {

// The text report of the program's folder: every export replaces it, every print script reads it.
QString reportTextPath();
// The PDF that the net position window exports.
QString reportPdfPath();
// A report file named by a window (a per-client export before mailing): name + extension in the program's
// folder. Nothing when the name could leave that folder or is no plain file name.
std::optional<QString> namedReportPath(const QString& name, const QString& extension = QStringLiteral(".txt"));

// The installation's scripts in the program's folder that print or show a text report.
enum class PrintScript {
    Print,     // print.sh: "Dos Print"
    View,      // printview.sh: the registers' "View"
    Contract,  // printcont.sh: contract notes on pre-printed stationery
    Voucher,   // printvou.sh: vouchers, for the firms that use it
};
QString scriptFileName(PrintScript script);
// Vouchers print through printvou.sh where the company's switch says so, through print.sh elsewhere.
PrintScript voucherPrintScript(bool companyUsesVoucherScript);

struct StartResult {
    enum Outcome {
        Started,   // running on its own; nobody waits for it
        NotFound,  // neither the script nor the spooler was there; nothing was started
        Failed,    // found but would not start
    };
    Outcome outcome = NotFound;
    QString program;    // what was (or would have been) started
    QStringList arguments;
    QString error;      // for the window's error handling
    bool started() const { return outcome == Started; }
};

// Starts the script from the program's folder with the report file as its one argument, without waiting.
// With no such script, print.sh, printcont.sh and printvou.sh fall back to the spooler (lp -o raw: the file
// already holds the printer's own codes); the registers' View shows nothing (NotFound).
// The file is report.txt unless given.
StartResult StartPrintScript(PrintScript script, const QString& file = {});
// A window's "Dos Print" of report.txt through print.sh: throws std::runtime_error with the reason when it was
// found but would not start; finding neither script nor spooler is no failure here.
void StartDosPrint();
// The same print that must start: throws std::runtime_error with the reason, or that neither script nor spooler
// was found.
void StartDosPrintOrThrow();

// Starts a program with an argument list (never through a shell), from a working folder, without waiting.
StartResult StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder);

// Opens a file in the desktop's viewer for its type (a text file in the text viewer). The opener is a hook so
// tests record the request instead of opening a window; it returns whether the desktop took it.
using DesktopOpener = std::function<bool(const QUrl&)>;
// Installs an opener and returns the one before; an empty one restores QDesktopServices.
DesktopOpener setDesktopOpener(DesktopOpener opener);
// False (with the reason) when the file is missing or the desktop refused it.
bool OpenInTextViewer(const QString& path, QString* error = nullptr);

// The report printers, chosen by their exact names (case counts).
const QStringList& reportPrinterNames();
// Index of the last of the names that is a report printer, -1 when none is: of several, the last one stays.
int chooseReportPrinter(const QStringList& printerNames);
// The installed printer a report goes to, compared by queue name and by description; nothing when none of the
// report printers is installed, and the report then gets no printer of its own. Safe on any thread; a printer
// installed less than a second before may not be seen yet.
std::optional<QPrinterInfo> reportPrinter();

}  // namespace tarvex
