/*
 * Checks how contract names, lots and price units are formed and read, and then how contracts are
 * saved, looked up, deleted and listed in a test company's database. The rule tests call plain
 * functions, while the Contracts tests drive a session with a scripted user interface and compare
 * the returned result, the messages shown and the rows left in COCONTRACTS. A form from gold()
 * carries no row id and is inserted; LookUpContract gives back a form with one, and saving that
 * updates the same row. Trades go into COTRNMAST by plain SQL, because deleting and renaming
 * depend on them. Answers must be scripted before the call that asks.
 */
#include "masters/contract_rules.h"
#include "masters/contracts.h"
#include "platform/session.h"
#include "support/day_text.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <gtest/gtest.h>

#include <functional>


namespace tarvex {
namespace {

using test::d;

using test::TestCompany;

// The type takes 6 characters and the expiry 9, so the symbol is whatever lies between:
// FUTCOMGOLD05FEB2010 has 19 characters, and dropping 6 in front and 9 behind leaves the 4 of
// GOLD. A type of another length would shift that cut.
TEST(ContractRules, NameIsTypeSymbolAndExpiryInUpperCase) {
    const struct {
        const char* type;
        const char* symbol;
        const char* expiry;
        const char* name;
        const char* symbolPart;
    } cases[] = {
        {"FUTCOM", "GOLD", "05-02-2010", "FUTCOMGOLD05FEB2010", "GOLD"},
        // The symbol is taken trimmed and the whole name upper-cased, as the readers compare it.
        {"futcom", " crudeoil ", "19-03-2024", "FUTCOMCRUDEOIL19MAR2024", "CRUDEOIL"},
        // One-digit days and every month are written with two digits and the English abbreviation.
        {"OPTCOM", "SILVERM", "01-12-2025", "OPTCOMSILVERM01DEC2025", "SILVERM"},
        {"FUTCUR", "USDINR", "29-09-2023", "FUTCURUSDINR29SEP2023", "USDINR"},
        {"FUTIDX", "X", "31-05-2024", "FUTIDXX31MAY2024", "X"},
    };
    // Both directions run over the same row, so a change to how the name is built that the
    // splitting does not follow shows up here.
    for (const auto& c : cases) {
        EXPECT_EQ(ContractName(c.type, c.symbol, d(c.expiry)), c.name) << c.name;
        EXPECT_EQ(ContractSymbolPart(c.name), c.symbolPart) << c.name;
    }
    EXPECT_EQ(ContractExpiryText(d("07-08-2019")), "07AUG2019");
    // A name of fifteen characters or fewer has no symbol part.
    EXPECT_EQ(ContractSymbolPart("FUTCOM05FEB2010"), "");
    EXPECT_EQ(ContractSymbolPart("GOLD"), "");
}

// Three readers share one nullable lot but disagree on an empty one: LotOrOne gives 1,
// LotOrThousand gives 1000 and LotDefined says false. Merging them into one helper would change
// the figures of at least one reader.
TEST(ContractRules, EmptyAndZeroLotsAndPriceUnitsReadAsEachReaderReadsThem) {
    const struct {
        std::optional<long long> lot;
        long long brokerage;
        bool defined;
        long long billPosting;
    } lots[] = {
        {std::nullopt, 1, false, 1000},  // empty: each reader's own fallback
        {0, 0, false, 0},                // 0 stays 0, and is no defined lot
        {10, 10, true, 10},
        {100, 100, true, 100},
    };
    for (const auto& c : lots) {
        const QString what = c.lot ? QString::number(*c.lot) : QString("empty");
        EXPECT_EQ(LotOrOne(c.lot), c.brokerage) << what.toStdString();
        EXPECT_EQ(LotDefined(c.lot), c.defined) << what.toStdString();
        // The fallback replaces an empty lot only. A stored 0 comes back as 0 and not 1000, so
        // code that divides by the result still has to deal with zero.
        EXPECT_EQ(LotOrThousand(c.lot), c.billPosting) << what.toStdString();
    }
    EXPECT_EQ(PriceUnitOrOne(std::nullopt), Decimal::fromInteger(1));
    EXPECT_EQ(PriceUnitOrOne(Decimal::fromText("0.5")), Decimal::fromText("0.5"));
    // A default Decimal is zero, so this pins that a price unit of 0 is passed on and not turned
    // into 1.
    EXPECT_EQ(PriceUnitOrOne(Decimal()), Decimal());
}

// Carries the difference between empty and zero through the database: a NULL column must arrive as
// nullopt, or the fallbacks of LotOrOne and PriceUnitOrOne would never apply to stored rows.
TEST(ContractRules, StoredNullIsEmptyAndStoredZeroIsZero) {
    TestCompany c;
    c.db().exec("INSERT INTO " + c.table("COCONTRACTS") +
                " (EXCHANGE, CONTNAME, MKTLOT, PRICEUNIT) VALUES ('MCX', 'A', NULL, NULL), ('MCX', 'B', 0, 0),"
                " ('MCX', 'C', 30, 0.25)");
    // Ordering by CONTNAME fixes rows[0] as A with NULLs, rows[1] as B with zeros and rows[2] as C
    // with 30 and 0.25; the checks below depend on those positions.
    const std::vector<Row> rows =
        c.db().rows("SELECT MKTLOT, PRICEUNIT FROM " + c.table("COCONTRACTS") + " ORDER BY CONTNAME");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(StoredLot(rows[0], "MKTLOT"), std::nullopt);
    EXPECT_EQ(StoredDecimal(rows[0], "PRICEUNIT"), std::nullopt);
    EXPECT_EQ(StoredLot(rows[1], "MKTLOT"), 0);
    EXPECT_EQ(StoredDecimal(rows[1], "PRICEUNIT"), Decimal());
    EXPECT_EQ(LotOrOne(StoredLot(rows[0], "MKTLOT")), 1);
    EXPECT_EQ(PriceUnitOrOne(StoredDecimal(rows[2], "PRICEUNIT")), Decimal::fromText("0.25"));
}

// GoogleTest builds a new fixture object for every test, so each has its own TestCompany. The row
// counts expected below rely on COCONTRACTS holding no rows when a test begins.
class Contracts : public ::testing::Test {
protected:
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    int contracts() { return company.db().scalar("SELECT count(*) FROM " + company.table("COCONTRACTS")).toInt(); }
    // Collects the first column of each row, so a query that joins several fields into one text
    // lets a whole stored row be compared as one string.
    QStringList texts(const QString& sql) {
        QStringList out;
        for (const Row& r : company.db().rows(sql)) out << r.text(0);
        return out;
    }

    // A valid form that the tests alter one field at a time. It is static and returns a new copy,
    // so the workstation threads can call it without sharing a form.
    static ContractForm gold() {
        ContractForm f;
        f.exchange = "MCX";
        f.instrumentType = "FUTCOM";
        // The leading blank and lower case are deliberate: the stored symbol and name must still
        // come out as GOLD and FUTCOMGOLD05FEB2025.
        f.symbol = " gold";
        f.expiry = d("05-02-2025");
        f.multiplier = "1";
        f.mktLot = "100";
        f.priceUnit = "10";
        f.qty = "1";
        return f;
    }

    TestCompany company;
};

TEST_F(Contracts, SaveFormsTheNameAndAnEditRenamesTheRowShown) {
    ASSERT_EQ(SaveContract(s(), gold()), SaveContractResult::Inserted);
    const Row stored = *company.db().firstRow("SELECT * FROM " + company.table("COCONTRACTS"));
    EXPECT_EQ(stored.text("CONTNAME"), "FUTCOMGOLD05FEB2025");
    EXPECT_EQ(stored.text("SYMBOL"), "GOLD");
    EXPECT_EQ(stored.decimal("MKTLOT"), Decimal::fromInteger(100));
    // A strike price left blank is stored as NULL, which keeps it apart from a strike of 0.
    EXPECT_TRUE(stored.isNull("STRIKEPRICE"));

    std::optional<ContractForm> shown = LookUpContract(s(), "MCX", "FUTCOMGOLD05FEB2025");
    // The row id is what ties the later save to this row; without it the changed expiry would form
    // a new name and be inserted as a second contract.
    ASSERT_TRUE(shown && shown->rowId);
    EXPECT_EQ(shown->mktLot, "100");
    // The name is formed again from the fields at each save, so moving the expiry from February to
    // March is enough to rename the row.
    shown->expiry = d("05-03-2025");
    shown->mktLot = "1,000";  // group commas are read as the number they spell
    EXPECT_EQ(SaveContract(s(), *shown), SaveContractResult::Updated);
    const Row edited = *company.db().firstRow("SELECT * FROM " + company.table("COCONTRACTS"));
    EXPECT_EQ(edited.text("CONTNAME"), "FUTCOMGOLD05MAR2025");
    EXPECT_EQ(edited.decimal("MKTLOT"), Decimal::fromInteger(1000));
    // One row after two saves shows that the edit renamed the contract and left no copy under the
    // February name.
    EXPECT_EQ(contracts(), 1);
    EXPECT_TRUE(ui().messages.empty());
}

// Workstations saving the same new contracts at once, each on its own connection: every contract is stored once,
// as a doubled name would leave the trade import two multipliers to choose from.
TEST_F(Contracts, WorkstationsSavingOneNewContractAtOnceStoreItOnce) {
    constexpr int kWorkstations = 4;
    constexpr int kContracts = 12;
    // The expiries run from 5 to 16 February on every workstation, so 4 x 12 = 48 saves compete
    // for 12 names.
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(company, kWorkstations, "contracts", [&](Session& ws, int) {
            for (int i = 0; i < kContracts; ++i) {
                ContractForm f = gold();
                f.expiry = f.expiry.addDays(i);
                // The result is not checked here, as which workstation gets to insert a given
                // contract depends on timing. The counts after the run decide the test.
                SaveContract(ws, f);
            }
        });
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(contracts(), kContracts);
    // The row count and the count of distinct names must both be 12: equal figures rule out a
    // doubled name, and the value itself rules out a lost contract.
    EXPECT_EQ(company.db().scalar("SELECT count(DISTINCT CONTNAME) FROM " + company.table("COCONTRACTS")).toInt(),
              kContracts);
}

TEST_F(Contracts, RefusalsNameTheFaultAndWriteNothing) {
    // This row is needed by the last case, whose change leaves gold() as it was and so repeats a
    // stored name. Most lot and multiplier cases repeat that name too, yet expect their own
    // message, so the field checks must come before the search for a duplicate.
    ASSERT_EQ(SaveContract(s(), gold()), SaveContractResult::Inserted);
    ui().clear();
    const struct {
        // Changes one field of a valid form, so the message can come from that field alone. The
        // lengths sit just past the limits: FUTCO has 5 characters where 6 are required, and the
        // long symbol has 16 where 15 are allowed.
        std::function<void(ContractForm&)> change;
        const char* message;
    } cases[] = {
        {[](ContractForm& f) { f.exchange.clear(); }, "Please select the Exchange"},
        {[](ContractForm& f) { f.instrumentType = "FUTCO"; }, "Instrument Type must be of 6 characters"},
        {[](ContractForm& f) { f.symbol = "  "; }, "Please Specify the Symbol"},
        {[](ContractForm& f) { f.expiry = QDate(); }, "Please Specify the Expiry Date"},
        {[](ContractForm& f) { f.symbol = "ABCDEFGHIJKLMNOP"; }, "Symbol cannot be longer than 15 characters"},
        {[](ContractForm& f) { f.optionType = "XX"; }, "Option Type must be CE, PE or FX"},
        // Every reader falls back differently on an empty or zero lot, so none is stored.
        {[](ContractForm& f) { f.mktLot.clear(); }, "Market Lot must be a whole number above 0"},
        {[](ContractForm& f) { f.mktLot = "0"; }, "Market Lot must be a whole number above 0"},
        {[](ContractForm& f) { f.mktLot = "-5"; }, "Market Lot must be a whole number above 0"},
        {[](ContractForm& f) { f.mktLot = "2.5"; }, "Market Lot must be a whole number above 0"},
        {[](ContractForm& f) { f.mktLot = "99999999999"; }, "Market Lot must be a whole number above 0"},
        {[](ContractForm& f) { f.multiplier.clear(); }, "Please Specify the Multiplier"},
        // A trade is valued at price x quantity x multiplier: 0 values every trade at nothing, a sign turns buys to sales.
        {[](ContractForm& f) { f.multiplier = "0"; }, "Multiplier must be above 0"},
        {[](ContractForm& f) { f.multiplier = "-10"; }, "Multiplier must be above 0"},
        {[](ContractForm& f) { f.strikePrice = "12a"; }, "Strike Price must be numeric"},
        {[](ContractForm& f) { f.priceUnit = "123456789012"; }, "Price Unit is too large"},
        {[](ContractForm& f) { f.exchange = "ICEX"; },
         "Please Specify the Unique Id: ICEX position files find contracts by it"},
        {[](ContractForm& f) { f.expiry = d("05-02-2025"); }, "Contract FUTCOMGOLD05FEB2025 already exists for MCX"},
    };
    for (const auto& c : cases) {
        ContractForm f = gold();
        c.change(f);
        EXPECT_EQ(SaveContract(s(), f), SaveContractResult::Refused) << c.message;
        // Comparing the whole list also fails when a second message is shown. It has to be an
        // ASSERT, as the next line reads messages[0].
        ASSERT_EQ(ui().texts(), QStringList{c.message});
        EXPECT_EQ(ui().messages[0].caption, "Validate");
        // Messages pile up across calls, so without this the next case would compare its own text
        // with two entries.
        ui().clear();
    }
    EXPECT_EQ(contracts(), 1);
}

// Walks one contract through each outcome in turn: refused for a trade, cancelled by the user,
// refused for a trade that arrives late, and at last deleted.
TEST_F(Contracts, DeleteIsRefusedWhileTradedAndAsksFirst) {
    ASSERT_EQ(SaveContract(s(), gold()), SaveContractResult::Inserted);
    const long long rowId = *LookUpContract(s(), "MCX", "FUTCOMGOLD05FEB2025")->rowId;
    // A trade refers to its contract by exchange and name, not by row id, so both values must
    // match the contract for it to count as traded.
    company.db().exec("INSERT INTO " + company.table("COTRNMAST") +
                      " (EXCHANGE, SECURITYNAME, CLIENTCODE) VALUES ('MCX', 'FUTCOMGOLD05FEB2025', 'C1')");
    EXPECT_EQ(DeleteContract(s(), rowId), DeleteContractResult::Refused);
    EXPECT_EQ(ui().texts(), QStringList{"Transactions Exists for this Contract!"});
    company.db().exec("DELETE FROM " + company.table("COTRNMAST"));

    ui().answer(false);
    EXPECT_EQ(DeleteContract(s(), rowId), DeleteContractResult::Cancelled);
    EXPECT_EQ(contracts(), 1);
    // A trade that comes in while the question is shown keeps the contract.
    ui().clear();
    ui().answer(true);
    // The callback runs while the question is open, after a first look for trades would have found
    // none. The refusal below therefore needs a second look once the user has said yes.
    ui().whileAsking([&] {
        company.db().exec("INSERT INTO " + company.table("COTRNMAST") +
                          " (EXCHANGE, SECURITYNAME, CLIENTCODE) VALUES ('MCX', 'FUTCOMGOLD05FEB2025', 'C1')");
    });
    EXPECT_EQ(DeleteContract(s(), rowId), DeleteContractResult::Refused);
    EXPECT_EQ(ui().texts(), QStringList{"Transactions Exists for this Contract!"});
    EXPECT_EQ(contracts(), 1);
    // Takes the callback away; otherwise the last delete would add the trade again and be refused.
    ui().whileAsking({});
    company.db().exec("DELETE FROM " + company.table("COTRNMAST"));

    ui().answer(true);
    EXPECT_EQ(DeleteContract(s(), rowId), DeleteContractResult::Deleted);
    EXPECT_EQ(contracts(), 0);
}

// Since trades find their contract by exchange and name, a change to any part of that key would
// leave them pointing at nothing. The lot is no part of it and may still change.
TEST_F(Contracts, ATradedContractKeepsTheNameItsTradesCarry) {
    ASSERT_EQ(SaveContract(s(), gold()), SaveContractResult::Inserted);
    const long long rowId = *LookUpContract(s(), "MCX", "FUTCOMGOLD05FEB2025")->rowId;
    company.db().exec("INSERT INTO " + company.table("COTRNMAST") +
                      " (EXCHANGE, SECURITYNAME, CLIENTCODE) VALUES ('MCX', 'FUTCOMGOLD05FEB2025', 'C1')");
    // trim_scale drops trailing zeros after the decimal point, so the lot reads as 100 whatever
    // scale the column keeps.
    const QString names = "SELECT EXCHANGE || ' ' || CONTNAME || ' ' || trim_scale(MKTLOT) FROM " +
                          company.table("COCONTRACTS");
    const struct {
        const char* what;
        std::function<void(ContractForm&)> change;
        SaveContractResult result;
        const char* stored;
    } cases[] = {
        {"a new expiry", [](ContractForm& f) { f.expiry = d("06-02-2025"); }, SaveContractResult::Refused,
         "MCX FUTCOMGOLD05FEB2025 100"},
        {"a new symbol", [](ContractForm& f) { f.symbol = "GOLDM"; }, SaveContractResult::Refused,
         "MCX FUTCOMGOLD05FEB2025 100"},
        {"a new type", [](ContractForm& f) { f.instrumentType = "OPTCOM"; }, SaveContractResult::Refused,
         "MCX FUTCOMGOLD05FEB2025 100"},
        {"a new exchange", [](ContractForm& f) { f.exchange = "NCDEX"; }, SaveContractResult::Refused,
         "MCX FUTCOMGOLD05FEB2025 100"},
        {"a new lot", [](ContractForm& f) { f.mktLot = "10"; }, SaveContractResult::Updated,
         "MCX FUTCOMGOLD05FEB2025 10"},
    };
    // The cases share one stored row and run in order. The lot case comes last, so its 10 is still
    // there in the final check after the loop.
    for (const auto& c : cases) {
        ui().clear();
        // Read afresh by row id each time, so a change refused in one case is not carried into the
        // next.
        ContractForm f = *LookUpContract(s(), rowId);
        c.change(f);
        EXPECT_EQ(SaveContract(s(), f), c.result) << c.what;
        EXPECT_EQ(texts(names), QStringList{c.stored}) << c.what;
        if (c.result == SaveContractResult::Refused) {
            EXPECT_EQ(ui().texts(), QStringList{"Transactions Exists for this Contract! Its exchange, type, symbol and"
                                                " expiry stay; change its expiry through Change Expiry Date."})
                << c.what;
        }
    }

    // Without trades the name may change.
    company.db().exec("DELETE FROM " + company.table("COTRNMAST"));
    ContractForm f = *LookUpContract(s(), rowId);
    f.expiry = d("06-02-2025");
    EXPECT_EQ(SaveContract(s(), f), SaveContractResult::Updated);
    EXPECT_EQ(texts(names), QStringList{"MCX FUTCOMGOLD06FEB2025 10"});
}

// A contract shown before another workstation changed or deleted it would put back every field as shown (a lot
// changed there back to 100) or store the deleted contract again: the save is refused and writes nothing.
TEST_F(Contracts, ASaveOverAContractChangedElsewhereSinceItWasShownIsRefused) {
    const QString stored = "SELECT CONTNAME || ' ' || trim_scale(MKTLOT) || ' ' || trim_scale(PRICEUNIT) FROM " +
                           company.table("COCONTRACTS");
    const struct {
        const char* what;
        // Runs between showing the contract and saving it. An ASSERT inside it leaves only this
        // function, not the test, so the checks after the call still run.
        std::function<void(Session&, long long)> elsewhere;
        QStringList after;
    } cases[] = {
        {"its lot changed",
         [](Session& ws, long long rowId) {
             // The other workstation reads its own form first; its save is therefore up to date
             // and must succeed.
             ContractForm theirs = *LookUpContract(ws, rowId);
             theirs.mktLot = "10";
             ASSERT_EQ(SaveContract(ws, theirs), SaveContractResult::Updated);
         },
         {"FUTCOMGOLD05FEB2025 10 10"}},
        {"deleted",
         [](Session& ws, long long rowId) { ASSERT_EQ(DeleteContract(ws, rowId), DeleteContractResult::Deleted); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the table so that both cases start from one newly inserted contract, whatever
        // the case before left behind.
        company.db().exec("DELETE FROM " + company.table("COCONTRACTS"));
        ASSERT_EQ(SaveContract(s(), gold()), SaveContractResult::Inserted);
        // This form must be read before the other workstation acts, as it then still holds the lot
        // of 100 that the other side replaces with 10.
        ContractForm mine = *LookUpContract(s(), "MCX", "FUTCOMGOLD05FEB2025");
        ui().clear();
        // Answers the question DeleteContract asks in the second case.
        ui().answer(true);
        // Shares the user interface and settings with the first session but gets a connection of
        // its own, so its changes reach the first session only through the database.
        Session other(ui(), s().settings());
        other.USER = s().USER;
        other.LoginUserId = "dealer";
        other.con3 = company.openSecondConnection("other");
        c.elsewhere(other, *mine.rowId);
        // A value that differs from the stored 10 makes a wrongly accepted save visible: the first
        // case expects lot 10 and price unit 10, where an overwrite would give 100 and 20.
        mine.priceUnit = "20";
        EXPECT_EQ(SaveContract(s(), mine), SaveContractResult::Refused);
        // Both sessions report to the same scripted interface, so only the last message is
        // compared, which belongs to the refused save.
        EXPECT_EQ(ui().texts().mid(ui().texts().size() - 1),
                  QStringList{"Contract FUTCOMGOLD05FEB2025 was changed or deleted on another workstation after it was"
                              " shown here. Show it again and make the change once more."});
        EXPECT_EQ(texts(stored), c.after);
    }
}

TEST_F(Contracts, PickersListSymbolsContractsAndInstrumentsByTheirFilters) {
    // Plain SQL gets past the checks of SaveContract, which allows rows a form could not store,
    // such as a symbol with a trailing blank and a contract without an exchange.
    company.db().exec(
        "INSERT INTO " + company.table("COCONTRACTS") +
        " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, MKTLOT) VALUES"
        " ('MCX', 'FUTCOMGOLD05FEB2025', 'FUTCOM', 'GOLD ', DATE '2025-02-05', 100),"
        " ('MCX', 'FUTCOMGOLD05MAR2025', 'FUTCOM', 'GOLD', DATE '2025-03-05', 100),"
        " ('MCX', 'FUTCOMGOLDM05FEB2025', 'FUTCOM', 'GOLDM', DATE '2025-02-05', 10),"
        " ('MCX', 'OPTCOMGOLD05FEB2025', 'OPTCOM', 'GOLD', DATE '2025-02-05', 100),"
        " ('NCDEX', 'FUTCOMJEERA20FEB2025', 'FUTCOM', 'JEERA', DATE '2025-02-20', 3),"
        " (NULL, 'FUTCOMSTRAY20FEB2025', 'FUTCOM', 'STRAY', DATE '2025-02-20', 1)");

    // 'GOLD ' and 'GOLD' must merge into one entry, so symbols are trimmed before duplicates are
    // dropped.
    EXPECT_EQ(SymbolList(s(), "MCX", ""), (QStringList{"GOLD", "GOLDM"}));
    EXPECT_EQ(SymbolList(s(), "MCX", "goldm"), QStringList{"GOLDM"});
    EXPECT_EQ(SymbolList(s(), "NCDEX", ""), QStringList{"JEERA"});
    // Empty and "All", in any case, list every exchange.
    for (const char* every : {"", "All", "ALL", "all"})
        EXPECT_EQ(SymbolList(s(), every, "").size(), 4) << every;

    ContractPickFilter f;
    f.exchange = "MCX";
    // MCX has four rows but three are expected: the OPTCOM contract is left out as long as the
    // filter does not ask for its type.
    EXPECT_EQ(ContractPickList(s(), f),
              (QStringList{"FUTCOMGOLD05FEB2025", "FUTCOMGOLD05MAR2025", "FUTCOMGOLDM05FEB2025"}));
    // A start of 6 February drops both contracts that expire on the 5th and leaves the March one.
    f.expiringFrom = d("06-02-2025");
    EXPECT_EQ(ContractPickList(s(), f), QStringList{"FUTCOMGOLD05MAR2025"});
    // A null date switches this filter off; left set, it would exclude the contracts of 5 February
    // that the next check looks for.
    f.expiringFrom = QDate();
    f.expiringOn = d("05-02-2025");
    // The filters narrow each other: the expiry leaves GOLD and GOLDM among the futures, and the
    // search, which ignores case, leaves GOLDM.
    f.search = "goldm";
    EXPECT_EQ(ContractPickList(s(), f), QStringList{"FUTCOMGOLDM05FEB2025"});
    f = {};
    f.instrumentType = "OPTCOM";
    EXPECT_EQ(ContractPickList(s(), f), QStringList{"OPTCOMGOLD05FEB2025"});
    // Without an exchange every exchange is listed, but never a row that has none.
    f.instrumentType.clear();
    // Three MCX futures and JEERA make four. STRAY is missing for want of an exchange, and the
    // OPTCOM row because an empty type does not bring it in.
    EXPECT_EQ(ContractPickList(s(), f).size(), 4);

    EXPECT_EQ(InstrumentList(s(), "MCX"), (QStringList{"FUTCOM", "OPTCOM"}));
    EXPECT_EQ(InstrumentList(s(), ""), (QStringList{"FUTCOM", "OPTCOM"}));

    // A lot of 0 and a NULL lot must both be reported, in line with LotDefined, while the MCX
    // contracts with a lot of 100 stay off the list.
    company.db().exec("UPDATE " + company.table("COCONTRACTS") + " SET MKTLOT = 0 WHERE SYMBOL = 'GOLDM'");
    company.db().exec("UPDATE " + company.table("COCONTRACTS") + " SET MKTLOT = NULL WHERE CONTNAME LIKE 'OPT%'");
    QStringList withoutLot;
    for (const ContractListRow& r : ContractsWithoutLot(s(), "MCX")) withoutLot << r.contractName;
    EXPECT_EQ(withoutLot, (QStringList{"FUTCOMGOLDM05FEB2025", "OPTCOMGOLD05FEB2025"}));
}

}  // namespace
}  // namespace tarvex
