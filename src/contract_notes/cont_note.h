#pragma once

#include "common/refusal.h"
#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace tarvex {

class Session;

namespace contract_notes {

// The contract note window's selection, as every producer of notes reads it.
struct NoteSelection {
    QString exchange{};
    QDate from{};
    QDate to{};
    QString client{};               // empty: every client
    QString branch{};               // empty: every branch
    QString contractType{"All"};    // "All", "Normal" or "Digital"
};

// From after To, or a date that is no date: refused before anything is read or written.
std::optional<Refusal> SelectionRefusal(const NoteSelection& selection);

// ---- Producers -------------------------------------------------------------------------------------------

// The report design of the exchange (the route of every firm without a layout of its own).
inline constexpr const char* kDesignProducer = "design";

// The firm layouts by the names View and Dos Print choose them.
inline constexpr const char* kFirmLayouts[] = {"VUNE",     "YUXPEL", "KTVARN_MCX", "KTVARN_NCDEX", "FELSIN",
                                               "FELSIN_NCDEX", "ZQ_NCDEX", "ZQ_MCX", "JOV",     "GARNO",
                                               "VOQEL",    "ZEQ",    "WEZ",        "MDZEFORT"};

enum class NoteAction { View, DosPrint };

// One line of View's or Dos Print's table: the first line whose test holds names the producer.
struct ProducerRule {
    enum class Test { Prefix, Name };
    Test test = Test::Name;
    QString pattern{};   // Prefix: equal to the firm prefix; Name: a case-sensitive prefix of the firm's name
    QString exchange{};  // empty: any exchange; else equal to it, exactly
    QString producer{};
    bool openAfterwards = false;  // the written report.txt is then opened in the text viewer
};

const std::vector<ProducerRule>& producerRules(NoteAction action);

struct ProducerChoice {
    QString producer{};
    bool openAfterwards = false;
};

// The first rule that holds; the design when none does. `prefix` is what CompanyPrefix reads (View only).
ProducerChoice ChooseProducer(NoteAction action, const QString& prefix, const QString& companyName,
                              const QString& exchange);

// What a firm layout did. It writes report.txt whole or not at all.
struct LayoutResult {
    bool reportTextWritten = false;
    QString message{};               // shown when the run ends ("Contract Notes  Genrated")
    bool startPrintScript = false;   // after the message
    QString notice{};                // shown after the message: notes the selection left out
    std::optional<Refusal> refusal{};
};

// A firm layout: the notes of the selection into report.txt. Database and file failures are thrown.
using FirmLayout = std::function<LayoutResult(Session&, const NoteSelection&)>;

// The firm layouts register here under their names; a name registered twice replaces the first, an empty
// layout removes it.
void registerFirmLayout(const QString& name, FirmLayout layout);
const FirmLayout* firmLayout(const QString& name);

// ---- The register of issued notes ------------------------------------------------------------------------

// Numbers every client-day of the exchange in the range that has own trades (status "11", "12") or rows closed at
// expiry ("CL", "EX", "AS"), a client master row and no note yet, for every client whoever asks: serials in date
// and client order, drawn as one block of the exchange's counter for the financial year, in one transaction with
// the rows. An issued note keeps its number. Returns the notes added.
int FillContractRegister(Session& s, const QString& exchange, const QDate& from, const QDate& to);

// ---- Text services ---------------------------------------------------------------------------------------

// A statement with its bound values.
struct NoteQuery {
    QString sql{};
    QVariantList params{};
};

// One client's own trades of one day (dd-mm-yyyy) on the exchange, by contract, time and serial.
NoteQuery Query(const Session& s, const QString& exchange, const QString& client, const QString& date);
// The same with the contract master's PRICEUNIT and QTY (as COQTY), empty where it has no row.
NoteQuery Query_NEW(const Session& s, const QString& exchange, const QString& client, const QString& date);

// Their parts, for a run that reads the trades of many notes in one statement: the columns, the FROM clause
// (COTRNMAST as t, COCONTRACTS as k) and the order within a client-day.
QString NoteTradeColumns(bool withContract);
QString NoteTradeSource(const Session& s, bool withContract);
QString NoteTradeOrder();

// ---- The report design -----------------------------------------------------------------------------------

// What differs between the exchanges' designs.
struct NoteDesign {
    QString exchange{};
    QString heading{};
    bool showUnit = false;  // the contract's quantity unit beside the quantities
};
// The exchange's design; nothing for an exchange that has none.
std::optional<NoteDesign> DesignOf(const QString& exchange);

inline constexpr const char* kDesignMissing = "Report File is Missing in Program Folder!";

// The 32-column trade set of the selection, the contract as the note prints it (an option with its strike and
// type) and each trade's brokerage in paise, notes in number order, each note's trades by contract and time.
NoteQuery TradeSetQuery(const Session& s, const NoteSelection& selection);

// The notes of the selection on the exchange's design. Refused for an exchange without one.
Outcome<report::Report> ShowCont(Session& s, const NoteSelection& selection);
// ShowCont, then report.txt as paginated text at the exchange's lines a page (CONTLINE, 30 when empty), 12 cpi.
// A CONTLINE too small for a note's head is refused, and so is a selection without a trade to write. Returns the
// report shown.
Outcome<report::Report> ContExport(Session& s, const NoteSelection& selection);

// ---- The paper-note charge -------------------------------------------------------------------------------

enum class ChargeMode { None, Post, Remove };

// Replaces (or only removes) the charge for paper notes of the exchange's client-days in the range, in one
// transaction under the days' lock. The value is the message to show after the commit, empty when the run
// ended quietly (no charge amount or control account set).
Outcome<QString> posting_phy(Session& s, const QString& exchange, const QDate& from, const QDate& to, bool remove);

// ---- View, Dos Print and Export --------------------------------------------------------------------------

enum class NoteCommand { View, DosPrint, Export };

// What a run of the window's buttons did, in the order the window shows it.
struct NoteRunResult {
    std::optional<Refusal> refusal{};   // the run stopped here
    QString producer{};                 // the producer that ran; empty when none did
    std::optional<report::Report> report{};  // the design route: what the viewer shows
    bool reportTextWritten = false;     // report.txt saved whole by this run
    QString message{};                  // after the producer ("File Exported Successfully", a layout's)
    QString notice{};                   // after the message
    bool startPrintScript = false;      // then the contract print script
    bool openAfterwards = false;        // then report.txt in the text viewer
};

// What the charge ended with, told right after it: its message after its commit, or its refusal.
using ChargeTold = std::function<void(const Outcome<QString>&)>;

// The register filled, the charge (View only; `charged` is told of it unless it ended quietly), then one producer.
// A refused charge does not stop the run: the notes are what View was asked for. Database and file failures are
// thrown; what was committed before them (the register, the charge) stays.
NoteRunResult RunNotes(Session& s, NoteCommand command, const NoteSelection& selection, ChargeMode charge,
                       const ChargeTold& charged = {});

}  // namespace contract_notes
}  // namespace tarvex
