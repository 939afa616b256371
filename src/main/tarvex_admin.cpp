// Installation tasks: companies, the private database cluster, first-run settings.
#include "accounts/client_fin_ledger.h"
#include "accounts/trial_balance.h"
#include "accounts/voucher_commands.h"
#include "app/menu_model.h"
#include "app/menu_rights.h"
#include "platform/heap_settings.h"
#include "platform/connection.h"
#include "platform/local_cluster.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "platform/settings.h"
#include "platform/ui_port.h"
#include "app/company_list.h"
#include "app/demo_company.h"
#include "app/startup.h"
#include "app/trade_brokerage.h"
#include "billing/post_bills.h"
#include "common/lookups.h"
#include "contract_notes/note_command.h"
#include "schema/company.h"
#include "schema/upgrade.h"
#include "trades/import_run.h"
#include "trades/reader.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <termios.h>
#include <unistd.h>

using namespace tarvex;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: tarvex-admin create-company \"<name>\" <OWNER> [<data source>]\n"
                 "       tarvex-admin setup-demo       (a demo company when DBLIST.DBL lists none)\n"
                 "       tarvex-admin prepare-server   (the local cluster, the program's role and settings)\n"
                 "       tarvex-admin stop-cluster\n"
                 "       tarvex-admin import-trades OWNER EXCHANGE DD-MM-YYYY \"FILE TYPE\" FILE [--short] [--pro CODE]\n"
                 "                    [--exchange-code CODE] [--ctcl-id-wise] [--old-format] [--software] [--odin]\n"
                 "                    [--brokerage] [--after-billing] [--user ID]\n"
                 "       %s\n"
                 "       tarvex-admin client-ledger OWNER EXCHANGE ACCOUNT DD-MM-YYYY DD-MM-YYYY [--show-margin] [--user ID]\n"
                 "       %s\n"
                 "       %s\n"
                 "       %s\n",
                 tarvex::billing::kPostBillsUsage, tarvex::kVoucherCommandsUsage, tarvex::kTrialBalanceUsage,
                 tarvex::contract_notes::kContractNotesUsage);
    std::fprintf(stderr, "Each command on a company takes --data-source DS when DBLIST.DBL lists its owner on more than"
                         " one data source.\n");
    return 2;
}

QString readHidden(const char* prompt) {
    std::fprintf(stderr, "%s", prompt);
    termios old{};
    const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fprintf(stderr, "\n");
    return QString::fromStdString(line).trimmed();
}

// A company nobody can sign in to is never made: the password comes from the settings or is asked for.
bool ensureInitialAdminPassword(ProtectedSettings& settings) {
    if (!settings.value(ProtectedSettings::kInitialAdminPassword).isEmpty()) return true;
    if (!isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "No initial administrator password in %s; set admin/initialPassword there first.\n",
                     qPrintable(settings.path()));
        return false;
    }
    const QString first = readHidden("Initial password for ADMIN: ");
    const QString again = readHidden("Repeat it: ");
    if (first.isEmpty() || first != again) {
        std::fprintf(stderr, "The passwords are empty or differ; nothing was created.\n");
        return false;
    }
    settings.setValue(ProtectedSettings::kInitialAdminPassword, first);
    return true;
}

void ensureGuestSettings(ProtectedSettings& settings) {
    if (settings.value(ProtectedSettings::kGuestUserId).isEmpty())
        settings.setValue(ProtectedSettings::kGuestUserId, "GUEST");
    if (settings.value(ProtectedSettings::kGuestPassword).isEmpty())
        settings.setValue(ProtectedSettings::kGuestPassword, randomPassword(12));
}

// Steps that fail on every run (tables made by windows that have not been used yet) are worth a line.
void printUpgradeOutcome(const schema::CreatedCompany& created) {
    std::printf("The schema upgrade ran %d times.\n", created.upgradeRuns);
    if (created.upgradeMessages.isEmpty()) return;
    std::printf("Its last run reported:\n");
    for (const QString& m : created.upgradeMessages) std::printf("  %s\n", qPrintable(m));
}

void connectCompany(Session& s, const QString& owner, const std::optional<QString>& dataSource = std::nullopt);

// The upgrade gives the guest a copy of the administrator's menu rights of four menus, but in a company nobody has
// signed in to yet the administrator has none, and the guest signing in first would find every menu locked: the
// administrator's rights are registered as its first sign-in would, and the upgrade runs once more. The creation
// runs it before it lists the company, so a listed company's guest is never locked out.
void openGuestMenus(Session& s) {
    s.LoginUserId = "ADMIN";
    s.LoginUserGrade = "00";
    ensureMenuRightsTable(s);
    RegisterMenus(s, mainMenuCaptions());
    schema::UpdateSchema(s, schema::WhenUpgrading::Wait);
}

int createCompanyCommand(const QStringList& args, ProtectedSettings& settings) {
    if (args.size() < 2 || args.size() > 3) return usage();
    if (!ensureInitialAdminPassword(settings)) return 1;
    schema::CompanyRequest request;
    request.name = args[0];
    request.owner = args[1];
    request.dataSource = args.size() > 2 ? args[2] : QString();
    printUpgradeOutcome(schema::createCompany(request, settings, openGuestMenus));
    std::printf("Company \"%s\" created in schema %s; listed in %s.\n", qPrintable(request.name),
                qPrintable(request.owner.toUpper()), qPrintable(programFile("DBLIST.DBL")));
    return 0;
}

int setupDemoCommand(ProtectedSettings& settings) {
    if (!readCompanyList(programFile("DBLIST.DBL")).value_or(std::vector<CompanyListRow>{}).empty()) return 0;
    schema::CompanyRequest request;
    request.name = "Demo Commodities Pvt Ltd";
    request.owner = "DEMO";
    // The year of the sample trade files, so that their days can be imported and billed.
    request.finYearFrom = QDate(2009, 4, 1);
    request.finYearTo = QDate(2010, 3, 31);
    // A build folder made afresh has no company list, while the server still holds the demo company.
    if (schema::listFinishedCompany(request, settings)) {
        std::printf("The demo company \"%s\" of schema %s, already on the server, is listed again in %s.\n",
                    qPrintable(request.name), qPrintable(request.owner), qPrintable(programFile("DBLIST.DBL")));
        return 0;
    }
    ensureGuestSettings(settings);
    const bool generated = settings.value(ProtectedSettings::kInitialAdminPassword).isEmpty();
    if (generated) settings.setValue(ProtectedSettings::kInitialAdminPassword, randomPassword(12));
    // The masters come with the creation, before the company is listed: a run stopped after the listing left a
    // listed demo without them, which every later run takes as made.
    printUpgradeOutcome(schema::createCompany(request, settings, [](Session& s) {
        openGuestMenus(s);
        AddDemoMasters(s);
    }));
    std::printf("A demo company \"%s\" was created in schema %s (financial year 01-04-2009 to 31-03-2010), with the"
                " clearing bank CLGBANK, the firm's bank FIRMBANK, the charges' and daily margin's control accounts and the"
                " share-difference account SHDIFF in its exchange parameters.\n",
                qPrintable(request.name), qPrintable(request.owner));
    std::printf("The guest user %s signs in with \"Default\".\n",
                qPrintable(settings.value(ProtectedSettings::kGuestUserId)));
    if (generated)
        std::printf("Sign in as ADMIN with the password %s (kept in %s; it is shown only this once).\n",
                    qPrintable(settings.value(ProtectedSettings::kInitialAdminPassword)), qPrintable(settings.path()));
    return 0;
}

int prepareServerCommand(ProtectedSettings& settings) {
    ensureGuestSettings(settings);
    if (settings.value(ProtectedSettings::kInitialAdminPassword).isEmpty())
        settings.setValue(ProtectedSettings::kInitialAdminPassword, randomPassword(12));
    LocalCluster cluster(settings);
    cluster.ensureRunning();
    const QString name = "prepare-" + QUuid::createUuid().toString(QUuid::Id128);
    Db db = openConnection({}, LocalCluster::kSuperuser, cluster.superuserPassword(), settings, name);
    schema::ensureServerReady(db, settings);
    db.close();
    std::printf("The local database runs at %s.\n", qPrintable(cluster.socketDirectory()));
    return 0;
}

// The company's connection as the program makes it: its line of DBLIST.DBL (the owner's, on the data source given
// when one is), the accounts of the settings in turn. An owner listed on two data sources names two companies: one
// chosen by list order would take the command's trades, bills or vouchers into the other firm's books.
void connectCompany(Session& s, const QString& owner, const std::optional<QString>& dataSource) {
    const auto rows = readCompanyList(programFile("DBLIST.DBL")).value_or(std::vector<CompanyListRow>{});
    std::vector<CompanyListRow> listed;
    QStringList sources;
    for (const CompanyListRow& r : rows) {
        if (ownerOf(r) != owner.toUpper() || (dataSource && r.dataSource.trimmed() != dataSource->trimmed())) continue;
        listed.push_back(r);
        if (!sources.contains(r.dataSource.trimmed())) sources << r.dataSource.trimmed();
    }
    if (listed.empty())
        throw std::runtime_error("No company of the owner " + owner.toStdString() +
                                 (dataSource ? " on the data source \"" + dataSource->toStdString() + "\"" : "") +
                                 " in DBLIST.DBL");
    if (sources.size() > 1) {
        QStringList shown;
        for (const QString& source : sources) shown << "\"" + source + "\"";
        throw std::runtime_error(QString("The owner %1 is listed on %2 data sources in DBLIST.DBL (%3): name one with"
                                         " --data-source.")
                                     .arg(owner.toUpper())
                                     .arg(sources.size())
                                     .arg(shown.join(", "))
                                     .toStdString());
    }
    const auto row = listed.begin();
    s.USER = ownerOf(*row);
    s.comdb = row->dataSource;
    for (int attempt = 1; attempt <= kAccountAttempts; ++attempt) {
        const DbAccount account = accountForAttempt(s.settings(), attempt);
        try {
            s.con3 = openConnection(row->dataSource, account.user.toLower(), account.password, s.settings(),
                                    "tarvex-admin-import");
            s.dbuser = account.user;
            s.setDbPassword(account.password);
            return;
        } catch (const DbError& e) {
            if (!e.isLoginRefused() || attempt == kAccountAttempts) throw;
        }
    }
}

// The named user, checked and logged, runs the command as the window's user would.
void actAs(Session& s, const QString& userId, const QString& menuCaption) {
    if (const std::optional<QString> refusal = CommandUserRefusal(s, userId, menuCaption))
        throw std::runtime_error(refusal->toStdString());
    std::fprintf(stderr, "User: %s\n", qPrintable(s.LoginUserId));
}

// Whether a command's window offers "All" beside the company's exchanges.
enum class AllExchanges { Offered, NotOffered };

// The exchange as the command's window lists it: one of the company's exchange settings, or "All" where the window
// offers every exchange. Run on an exchange the company lacks, the ledger and the trial balance came out empty, as if
// the books held nothing.
void requireExchange(Session& s, const QString& exchange, AllExchanges all) {
    if (all == AllExchanges::Offered && exchange == kAllExchanges) return;
    const QStringList known = ExchangeCodes(s);
    if (!known.contains(exchange))
        throw std::runtime_error(
            QString("No exchange %1 in this company (%2).").arg(exchange, known.join(", ")).toStdString());
}

class PrintedProgress : public trades::ImportProgress {
public:
    void step(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

// What the import window refuses before it runs, in its order: a file type no import reads, then a clearing code (the
// mirror rows' account) or a pro code that no account holds, on which the run would book the trades.
std::optional<QString> importRefusal(Session& s, const trades::ImportRequest& r) {
    if (trades::DispatchReaderName(r.exchange, r.fileType, r.odin, r.software).isEmpty())
        return QString("No import reads the file type \"%1\" of %2%3")
            .arg(r.fileType, r.exchange, r.odin ? " with --odin" : r.software ? " with --software" : "");
    const auto noAccount = [](const char* what, const char* option, const QString& code) {
        return QString("Invalid Client Code! The %1 \"%2\" (%3) is no account").arg(what, code, option);
    };
    if (r.exchangeCode.isEmpty() || !PartyExists(s, r.exchangeCode))
        return noAccount("exchange code", "--exchange-code", r.exchangeCode);
    if (!r.proCode.isEmpty() && !PartyExists(s, r.proCode)) return noAccount("pro code", "--pro", r.proCode);
    return std::nullopt;
}

int importTradesCommand(QStringList args, const ProtectedSettings& settings, const std::optional<QString>& dataSource) {
    if (args.size() < 5) return usage();
    trades::ImportRequest r;
    const QString owner = args.takeFirst();
    r.exchange = args.takeFirst();
    r.tradeDate = args.takeFirst();
    r.fileType = args.takeFirst();
    r.file = args.takeFirst();
    r.userId = "ADMIN";
    std::optional<QString> pro, exchangeCode;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        const auto value = [&]() -> std::optional<QString> {
            if (args.isEmpty()) return std::nullopt;
            return args.takeFirst();
        };
        if (option == "--short") r.actual = false;
        else if (option == "--ctcl-id-wise") r.ctclIdWise = true;
        else if (option == "--old-format") r.oldFormat = true;
        else if (option == "--software") r.software = true;
        else if (option == "--odin") r.odin = true;
        else if (option == "--brokerage") r.calculateBrokerage = true;
        else if (option == "--after-billing") r.afterBilling = true;  // a billed day: import all the same
        else if (option == "--pro" && (pro = value())) {}
        else if (option == "--exchange-code" && (exchangeCode = value())) {}
        else if (option == "--user" && !args.isEmpty()) r.userId = args.takeFirst();
        else return usage();
    }
    CollectingUi quiet;
    Session s(quiet, settings);
    connectCompany(s, owner, dataSource);
    // The firm's name (its firm rules) as a window's session has it: from the row entered first.
    PrepareCommandSession(s, r.userId);
    actAs(s, r.userId, "Trade Import");
    requireExchange(s, r.exchange, AllExchanges::NotOffered);
    // The window's defaults: the exchange's pro account and clearing account.
    const auto para = s.con3.firstRow("SELECT COMCMID, PROCODE FROM " + s.table("PARA") +
                                          " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                                      {r.exchange});
    r.proCode = pro.value_or(para ? para->text("PROCODE") : QString());
    r.exchangeCode = exchangeCode.value_or(para ? para->text("COMCMID") : QString());
    PrintedProgress progress;
    // The staging rows go in alongside on a second connection of the same account.
    const trades::ConnectionOpener staging = [&s] {
        return openConnection(s.comdb, s.dbuser.toLower(), s.dbPassword(), s.settings(), "tarvex-admin-import-staging");
    };
    const std::optional<QString> refused = importRefusal(s, r);
    const trades::ImportResult result =
        refused ? trades::RefusedImport(*refused + "; nothing was imported.", "Validate")
                : trades::RunTradeImport(s, r, progress, {staging, TradeBrokeragePricer()});
    std::printf("Imp. Records: %d\nReject Records: %d\n", result.staged, result.rejected);
    // A refusal and its reasons go to stderr, where a batch that reads the work from stdout looks for a failure.
    std::FILE* const told = result.completed ? stdout : stderr;
    for (const QString& line : result.lineErrors) std::fprintf(told, "%s\n", qPrintable(line));
    if (!result.passedOver.isEmpty()) std::printf("Lines passed over: %lld\n", static_cast<long long>(result.passedOver.size()));
    for (const QString& line : result.passedOver) std::printf("%s\n", qPrintable(line));
    if (!result.disabledClients.isEmpty())
        std::printf("Disable Clients: %s\n", qPrintable(result.disabledClients.join(", ")));
    std::fprintf(told, "%s\n", qPrintable(result.message));
    if (result.billedDay) std::fprintf(stderr, "Give --after-billing to import into the billed day all the same.\n");
    return result.completed ? 0 : 1;
}

// Takes "--user ID" out of the arguments: the ID, ADMIN without the option, nothing when the ID is missing.
std::optional<QString> takeUser(QStringList& args) {
    const qsizetype at = args.indexOf("--user");
    if (at < 0) return QStringLiteral("ADMIN");
    if (at + 1 >= args.size()) return std::nullopt;
    QString id = args.at(at + 1);
    args.remove(at, 2);
    return id;
}

// Takes "--data-source DS" out of the arguments into `dataSource` (left empty without the option); false when DS is
// missing.
bool takeDataSource(QStringList& args, std::optional<QString>& dataSource) {
    const qsizetype at = args.indexOf("--data-source");
    if (at < 0) return true;
    if (at + 1 >= args.size()) return false;
    dataSource = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

// A UI port for the command line: boxes go to stderr as they come, questions are answered No.
class StderrUi : public CollectingUi {
public:
    void message(const QString& text, const QString& caption, MsgIcon icon) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        CollectingUi::message(text, caption, icon);
    }
};

// A command's session on the company of OWNER, its boxes on stderr, run by the user holding the window's menu right,
// on an exchange the window lists.
struct CommandSession {
    StderrUi ui;
    Session s;
    CommandSession(const ProtectedSettings& settings, const QString& owner, const std::optional<QString>& dataSource,
                   const QString& userId, const QString& menuCaption, const QString& exchange,
                   AllExchanges all = AllExchanges::NotOffered)
        : s(ui, settings) {
        connectCompany(s, owner, dataSource);
        PrepareCommandSession(s, userId);
        actAs(s, userId, menuCaption);
        requireExchange(s, exchange, all);
    }
};

// The company of OWNER as the program's role, bills posted by the same run as the window's.
int postBillsCommand(QStringList args, const ProtectedSettings& settings, const std::optional<QString>& dataSource) {
    if (args.size() < 4) return usage();
    const QString owner = args.takeFirst();
    const std::optional<QString> user = takeUser(args);
    if (!user) return usage();
    CommandSession command(settings, owner, dataSource, *user, billing::PostBillsMenuCaption(args.value(2)),
                           args.value(0).toUpper());
    Session& s = command.s;
    return billing::PostBillsCommand(s, args, [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
}

// The contract note window's View, Dos Print or Export as the user of --user (ADMIN when none).
int contractNotesCommand(QStringList args, const ProtectedSettings& settings,
                         const std::optional<QString>& dataSource) {
    if (args.size() < 4) return usage();
    const QString owner = args.takeFirst();
    const std::optional<QString> user = takeUser(args);
    if (!user) return usage();
    CommandSession command(settings, owner, dataSource, *user, "Contract Note View", args.value(0).toUpper());
    Session& s = command.s;
    const int result = contract_notes::ContractNotesCommand(
        s, args, [](const QString& line) { std::printf("%s\n", qPrintable(line)); },
        [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
    return result == 2 ? usage() : result;
}

// A voucher command (or another of the accounts) as the user of --user (ADMIN when none) holding the window's menu right.
int voucherCommand(QStringList args, const ProtectedSettings& settings, const std::optional<QString>& dataSource,
                   const QString& menuCaption, AllExchanges all,
                   int (*run)(Session&, const QStringList&, const std::function<void(const QString&)>&)) {
    if (args.size() < 2) return usage();
    const QString owner = args.takeFirst();
    const std::optional<QString> user = takeUser(args);
    if (!user) return usage();
    CommandSession command(settings, owner, dataSource, *user, menuCaption, args.value(0), all);
    Session& s = command.s;
    QStringList said;
    const int result = run(s, args, [&said](const QString& line) { said << line; });
    // The lines are the work's output when it was done, else its refusal, said on stderr.
    for (const QString& line : said) std::fprintf(result == 0 ? stdout : stderr, "%s\n", qPrintable(line));
    return result == 2 ? usage() : result;
}

// One account's client financial ledger, as the window's Show builds it, in tab-separated lines.
int clientLedgerCommand(QStringList args, const ProtectedSettings& settings, const std::optional<QString>& dataSource) {
    const std::optional<QString> user = takeUser(args);
    if (!user) return usage();
    const bool showMargin = args.removeAll("--show-margin") > 0;
    if (args.size() != 5) return usage();
    CommandSession command(settings, args[0], dataSource, *user, "Client Financial Ledger", args[1],
                           AllExchanges::Offered);
    Session& s = command.s;
    ClientLedgerInputs in;
    in.exchange = args[1];
    in.account = args[2].toUpper();
    in.from = args[3];
    in.to = args[4];
    in.showMargin = showMargin;
    if (const std::optional<QString> refusal = ClientLedgerInputRefusal(s, in)) {
        std::fprintf(stderr, "%s\n", qPrintable(*refusal));
        return 1;
    }
    for (const QString& line : ClientLedgerText(ShowFin(s, in))) std::printf("%s\n", qPrintable(line));
    return 0;
}

// The command named first in `args`, with the rest of them.
int runCommand(QStringList args) {
    if (args.isEmpty()) return usage();
    const QString command = args.takeFirst();
    ProtectedSettings settings;
    try {
        if (command == "create-company") return createCompanyCommand(args, settings);
        // These take no arguments: one given is a mistake, not something to pass over.
        const bool bare = args.isEmpty();
        if (command == "setup-demo") return bare ? setupDemoCommand(settings) : usage();
        if (command == "prepare-server") return bare ? prepareServerCommand(settings) : usage();
        if (command == "stop-cluster") {
            if (!bare) return usage();
            LocalCluster(settings).stop();
            return 0;
        }
        std::optional<QString> dataSource;
        if (!takeDataSource(args, dataSource)) return usage();
        if (command == "import-trades") return importTradesCommand(args, settings, dataSource);
        if (command == "post-bills") return postBillsCommand(args, settings, dataSource);
        if (command == "contract-notes") return contractNotesCommand(args, settings, dataSource);
        if (command == "release-voucher")
            return voucherCommand(args, settings, dataSource, "Voucher Release", AllExchanges::NotOffered,
                                  ReleaseVoucherCommand);
        if (command == "import-vouchers")
            return voucherCommand(args, settings, dataSource, "Voucher Import (JV)", AllExchanges::NotOffered,
                                  ImportVouchersCommand);
        if (command == "client-ledger") return clientLedgerCommand(args, settings, dataSource);
        if (command == "trial-balance")
            return voucherCommand(args, settings, dataSource, "Trial Balance", AllExchanges::Offered,
                                  TrialBalanceCommand);
    } catch (const DbError& e) {
        std::fprintf(stderr, "tarvex-admin: %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvex-admin: %s\n", e.what());
        return 1;
    }
    return usage();
}

// A command whose work is the lines it prints has not done it when stdout could not take them (a full disk): a batch
// must not take that for a success.
int outputWritten(int code) {
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout)) return code;
    std::fprintf(stderr, "tarvex-admin: the output could not be written%s%s.\n", flushed ? "" : ": ",
                 flushed ? "" : std::strerror(error));
    return code == 0 ? 1 : code;
}

}  // namespace

int main(int argc, char** argv) {
    tarvex::SetUpHeap(argv);
    QCoreApplication app(argc, argv);
    return outputWritten(runCommand(app.arguments().mid(1)));
}
