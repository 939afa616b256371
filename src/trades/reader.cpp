/*
 * Gathers three groups of readers into one registry, finds a reader by name, and turns the
 * window's exchange and file type into such a name. Dispatch and look-up are separate steps, and
 * either may come back with nothing: an empty string or a null pointer. The firm rule for a
 * company is picked here too, from the settings passed in.
 */
#include "trades/reader.h"

#include "trades/ncdex_import.h"
#include "trades/readers/readers.h"

#include <QHash>

namespace tarvex::trades {

const std::vector<const Reader*>& Readers() {
    // Built once, at the first call, and shared by later ones. It holds pointers only, so the
    // readers must outlive it.
    static const std::vector<const Reader*> all = [] {
        std::vector<const Reader*> list = readers::All();
        for (const Reader* r : readers::TerminalReaders()) list.push_back(r);
        for (const Reader* r : readers::SheetReaders()) list.push_back(r);
        return list;
    }();
    return all;
}

const Reader* FindReader(const QString& name) {
    for (const Reader* r : Readers())
        if (r->name == name) return r;
    return nullptr;
}

QString DispatchReaderName(const QString& exchange, const QString& fileType, bool odin, bool software) {
    if (exchange == "BFX") return "bfxcsvimp";
    // The NCDEX files reach their own readers from the same two options.
    if (exchange == "NCDEX") {
        if (fileType == "Text File") return "NcdeximportTXT";
        if (fileType == "Csv File") return "ncdexdirectimportCSV";
        if (fileType == kOldNcdexFileType) return kNcdexImportName;
        return {};
    }
    // An exchange outside this list gets no reader, whatever the file type.
    static const QStringList byFileType{"SGX", "CME", "NDF", "VTQ", "DG", "DGCX"};
    if (!byFileType.contains(exchange)) return {};
    if (fileType == "Csv File") {
        if (exchange == "CME") return "custom";
        return odin ? "WMIT" : "mcximportCSV";
    }
    if (fileType == "Mannual") {
        if (exchange != "NDF") return "MANUALCSV";
        return software ? "ndfsoft" : "ndf";
    }
    static const QHash<QString, QString> readerOf{
        {"Text File", "mcximportTXT"}, {"Text-M", "mcxnewimptxt"}, {"New Csv", "newcsvimp"},
        {"TT", "ttnewcsv"},            {"New Csv-R", "newcsv"},    {"EOS", "eosimp"},
        {"NEO", "neo"},                {"JNEW", "wmcomb"},         {"R", "Tolmerk_new"},
        {"B", "BTMK"},                 {"Terminal", "term"},       {"Algo", "algo"},
        {"Pronto", "ATMK"},            {"Greek", "greek"},         {"Quorva", "Quorva"},
        {"Open_New", "OPEN_NEW"},
    };
    // A file type the table lacks gives an empty name.
    return readerOf.value(fileType);
}

const FirmRule* FirmRuleFor(const ReaderSettings& settings, const QString& companyName) {
    // Only the company name is put in capitals, so a rule without exactCase needs a prefix written
    // in capitals to match.
    const QString name = companyName.toUpper();
    for (const FirmRule& rule : settings.clients.firmRules)
        if ((rule.exactCase ? companyName : name).startsWith(QString::fromLatin1(rule.companyPrefix))) return &rule;
    return nullptr;
}

}  // namespace tarvex::trades
