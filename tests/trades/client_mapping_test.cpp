/*
 * Checks how ResolveClients turns a trade's terminal, file code, CTCL id and client type into a
 * client code under the settings of different readers. One set of small masters serves both tests:
 * the first runs a table of single legs through it, the second adds ambiguous entries and expects
 * a refusal. The readers supply only their settings here; no file is read.
 */
#include "trades/client_mapping.h"
#include "trades/readers/readers.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::trades;

namespace {

// Terminals: T1 maps to CL1 with a plain row and a CTCL row; T2 has only a CTCL row (no plain client); T3 is pro
// only (PROCLIENT PR3 on its plain row, PR3C on its CTCL row "1234567890"); T4 has one plain row.
ImportMasters masters() {
    ImportMasters m;
    // Each entry gives client, pro client and CTCL id in that order; an empty CTCL id makes it the
    // plain row.
    m.terminals["T1"] = {{"CL1", "PR1", {}}, {"CL1C", "PR1C", "AB12345"}};
    m.terminals["T2"] = {{"CL2C", "PR2C", "ZZ99"}};
    m.terminals["T3"] = {{{}, "PR3", {}}, {{}, "PR3C", "1234567890"}};
    m.terminals["T4"] = {{"CL4", "PR4", {}}};
    m.accounts = {"ACC1"};
    // S1 is only a short code and ACC1 only an account, so a case shows which of the two lookups
    // answered.
    m.accountsByShortCode["S1"] = {"ACC1"};
    return m;
}

struct Case {
    const char* why;
    const Reader* reader;
    QString userId, orgClient, tmid, ctcl, clientType;
    bool actual;
    QString exchange;
    // How many leading characters of a CTCL id the text-file cases compare. Against "1234567890",
    // "1234567XYZ" matches at 7, "1234560" differs in the seventh, and "1234000" matches at 4.
    int ctclChars;
    QString expected;
};

}  // namespace

TEST(ClientMapping, EachReadersStepsInTheirOrder) {
    const Reader& csv = readers::mcximportCSV;
    const Reader& txt = readers::mcximportTXT;
    const Reader& ncdexCsv = readers::ncdexdirectimportCSV;
    const Reader& ncdexTxt = readers::NcdeximportTXT;
    // Several cases differ in one input so that the deciding step shows. T2 with ACC1 gives no
    // client under the csv reader but ACC1 under the text reader, and S1 gives ACC1 only when
    // `actual` is false. T9 is in no terminal list, so it leads past the terminal lookup to the
    // later steps.
    const Case cases[] = {
        {"terminal's plain row", &csv, "T1", "X", "TM", {}, {}, true, "DGCX", 7, "CL1"},
        {"terminal with a client only under a CTCL id: none", &csv, "T2", "ACC1", "TM", {}, {}, true, "DGCX", 7, ""},
        {"Actual: the file code is an account", &csv, "T9", "ACC1", "TM", {}, {}, true, "DGCX", 7, "ACC1"},
        {"Actual: the file code is no account", &csv, "T9", "S1", "TM", {}, {}, true, "DGCX", 7, ""},
        {"Short: the code's account", &csv, "T9", "S1", "TM", {}, {}, false, "DGCX", 7, "ACC1"},
        {"Short: an unknown short code", &csv, "T9", "ACC1", "TM", {}, {}, false, "DGCX", 7, ""},
        {"pro by CTCL id, whatever the client", &csv, "T3", "TM", "TM", "1234567890 ", {}, true, "DGCX", 7, "PR3C"},
        {"pro by the terminal's plain row", &csv, "T3", "TM", "TM", "5", {}, true, "DGCX", 7, "PR3"},
        {"pro of an unmapped terminal on DGCX: the pro code", &csv, "T9", "TM", "TM", {}, {}, true, "DGCX", 7, "PRO"},
        {"pro of an unmapped terminal on SGX: none", &csv, "T9", "TM", "TM", {}, {}, true, "SGX", 7, ""},
        {"empty codes are no pro trade", &csv, "T9", "", "", {}, {}, true, "DGCX", 7, ""},
        {"text file: OWN is pro, 7 characters", &txt, "T3", "OWN", "", "1234567XYZ", {}, true, "DGCX", 7, "PR3C"},
        {"text file: 7 characters differ", &txt, "T3", "OWN", "", "1234560", {}, true, "DGCX", 7, "PR3"},
        {"text file: a firm of 4 characters", &txt, "T3", "OWN", "", "1234000", {}, true, "DGCX", 4, "PR3C"},
        {"text file: the account fallback", &txt, "T2", "ACC1", "", {}, {}, true, "DGCX", 7, "ACC1"},
        {"text file: unmapped pro, the pro code on any exchange", &txt, "T9", "OWN", "", {}, {}, true, "SGX", 7, "PRO"},
        {"NCDEX csv: C leg by its terminal", &ncdexCsv, "T4", "ACC1", {}, {}, "C", true, "NCDEX", 7, "CL4"},
        {"NCDEX csv: C leg by its code", &ncdexCsv, "T9", "ACC1", {}, {}, "C", true, "NCDEX", 7, "ACC1"},
        {"NCDEX csv: P leg of a mapped terminal", &ncdexCsv, "T4", "ACC1", {}, {}, "P", true, "NCDEX", 7, "PR4"},
        {"NCDEX csv: P leg of an unmapped terminal", &ncdexCsv, "T9", "ACC1", {}, {}, "P", true, "NCDEX", 7, "PRO"},
        {"NCDEX csv: another client type stays", &ncdexCsv, "T4", "ACC1", {}, {}, "X", true, "NCDEX", 7, "X"},
        {"NCDEX text: pro of a mapped terminal", &ncdexTxt, "T4", "TM", "TM", {}, {}, true, "NCDEX", 7, "PR4"},
        {"text file: the file code as an account", &txt, "T3", "ACC1", "", {}, {}, true, "DGCX", 7, "ACC1"},
    };
    const ImportMasters m = masters();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        // A fresh leg for each case, since the call writes its answer into the row and `r` reads
        // it back from there.
        std::vector<PreTrade> legs(1);
        BookRow& r = legs[0].row;
        r.userId = k.userId;
        r.orgClientId = k.orgClient;
        r.tmid = k.tmid;
        r.ctclId = k.ctcl;
        // The code starts as the client type where the case has one, otherwise as the file code.
        // An expected "" therefore proves that the start value was cleared, and the expected "X"
        // that it was left alone.
        r.clientCode = k.clientType.isEmpty() ? k.orgClient : k.clientType;
        r.exchange = k.exchange;
        ResolveClients(k.reader->settings, m, {k.actual, "PRO", k.ctclChars}, IndirectList<PreTrade>(legs));
        EXPECT_EQ(r.clientCode, k.expected);
    }
}

TEST(ClientMapping, LookUpsWithTwoAnswersNameEveryCode) {
    ImportMasters m = masters();
    // A second plain row makes T1 ambiguous. Its CTCL row alone does not: the first test still
    // gets CL1 for T1.
    m.terminals["T1"].push_back({"CL9", {}, {}});
    m.accountsByShortCode["S2"] = {"ACC1", "ACC2"};
    std::vector<PreTrade> legs(3);
    legs[0].row.userId = "T1";
    legs[1].row.userId = "T1";
    // T9 has no terminal entry, so this leg is looked up by its short code, which now belongs to
    // two accounts.
    legs[2].row.userId = "T9";
    legs[2].row.orgClientId = "S2";
    try {
        // `actual` is false here, so that file codes are taken as short codes.
        ResolveClients(readers::mcximportCSV.settings, m, {false, "PRO", 7}, IndirectList<PreTrade>(legs));
        FAIL() << "no refusal";
    } catch (const DuplicateEntry& e) {
        // One refusal names both kinds of ambiguity, terminals first, and T1 once although two
        // legs carry it.
        EXPECT_EQ(e.codes(), (QStringList{"terminal user id T1", "short code S2"}));
    }
}
