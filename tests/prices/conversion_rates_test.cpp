/*
 * Drives the conversion rates window as a user would, by filling its boxes, leaving the date box
 * and calling Save and UpdateTrade, then compares the messages shown and the rows left in
 * CONVPRICE and COTRNMAST. Leaving the date box loads that day's rates into the rate boxes, so a
 * test types the date first and the rates after it. Save writes the boxes to the day's row, and
 * UpdateTrade copies the stored rates into the day's trades. The later tests cover what stops
 * either step: unusable rates, another workstation's save, a locked exchange, or a posting that
 * holds the day.
 */
#include "price_book.h"

#include "common/data_lock.h"
#include "platform/db.h"
#include "prices/conversion_rates_window.h"
#include "support/workstations.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace test;

// Finds the boxes by object name, so the names below must match the window's own. A name without a
// QLineEdit gives null, which the helpers dereference at once.
struct Window {
    explicit Window(TestCompany& c) : w(c.session()) {}
    // Takes a bare session so that a second workstation can open its own window on the same
    // company.
    explicit Window(Session& s) : w(s) {}
    QLineEdit* box(const char* name) { return w.findChild<QLineEdit*>(name); }
    void typeDate(const QString& text) {
        box("Text4")->setText(text);
        // Setting the text alone does not leave the box. The focus-out event is what makes the
        // window read the date and load its rates, and sendEvent delivers it before returning, so
        // the boxes are up to date when typeDate ends.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box("Text4"), &out);
    }
    void typeRates(const QString& euro, const QString& yen, const QString& gbp, const QString& dollor) {
        box("Text1")->setText(euro);
        box("Text2")->setText(yen);
        box("Text3")->setText(gbp);
        box("Text5")->setText(dollor);
    }
    QStringList shown() {
        // The fourth rate is in Text5 because Text4 is the date box. The order is the same as the
        // arguments of typeRates.
        return {box("Text1")->text(), box("Text2")->text(), box("Text3")->text(), box("Text5")->text()};
    }
    convprice w;
};

// Reads the trades of all exchanges into one text. The exchange is not part of it, so an MCX and
// an NCDEX trade of one symbol read alike. concat_ws leaves out a NULL posting flag, and
// PostgreSQL sorts NULL last, so a billed trade ("Y") comes before an unbilled one of the same day
// and symbol.
QString factors(TestCompany& c) {
    return c.db().scalarText("SELECT string_agg(concat_ws(' ', TRADE_DATE, SYMBOL, POSTINGFLAG, MULTI1), ', '"
                             " ORDER BY TRADE_DATE, SYMBOL, POSTINGFLAG) FROM " + c.table("COTRNMAST"));
}

TEST(ConversionPrice, OneRowADayShownWithSevenDecimals) {
    TestCompany c;
    Window w(c);
    EXPECT_EQ(w.w.windowTitle(), "Conversion Price");
    // A day with nothing stored shows 1 in all four boxes.
    EXPECT_EQ(w.shown(), QStringList(4, "1"));
    w.typeDate("05022010");
    EXPECT_EQ(w.box("Text4")->text(), "05-02-2010");
    w.typeRates("80", "0.5", "90", "45");
    w.w.Save();
    // The empty dollar box is accepted and stored as 0, which the last check reads back as
    // 0.0000000. Text that is no number is refused instead.
    w.typeRates("82.5", "0.55", "91.25", "");
    w.w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList(2, "Conversion Price Updated Successfully"));
    EXPECT_EQ(c.db().scalarText("SELECT count(*) FROM " + c.table("CONVPRICE")), "1");
    // Going to another day and back replaces what was typed, so the rates checked last can only
    // have come from the table.
    w.typeDate("06-02-2010");
    EXPECT_EQ(w.shown(), QStringList(4, "1"));
    w.typeDate("05-02-2010");
    EXPECT_EQ(w.shown(), (QStringList{"82.5000000", "0.5500000", "91.2500000", "0.0000000"}));
}

// Has no date condition, so it suits tests that store a single day. The rates come as the table
// holds them: 82.5 here where the box shows 82.5000000.
QString storedRates(TestCompany& c) {
    return c.db().scalarText("SELECT string_agg(concat_ws(' ', EURO, YEN, GBP, DOLLOR), ', ') FROM " +
                             c.table("CONVPRICE"));
}

// Two workstations show one day's rates; the other saves first. A save of the rates as shown here would put its
// rates back over the other's (a pound rate of 91.25 back to 90, which Update Trade and the brought-forward legs
// then value the day's trades at): refused, the other's rates kept. Shown again, the day saves.
TEST(ConversionPrice, RatesSavedOnAnotherWorkstationMeanwhileAreNotSavedOver) {
    const struct {
        const char* why;
        const char* before;  // saved before both show the day; nullptr: nothing stored
    } cases[] = {
        {"a day's rates changed meanwhile", "80"},
        {"a day's first rates saved meanwhile", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        if (k.before) {
            Window first(c);
            first.typeDate("05-02-2010");
            first.typeRates(k.before, "0.5", "90", "45");
            first.w.Save();
        }
        Session ws = anotherWorkstation(c, "clerk", uniqueName("convprice"));
        Window here(c), there(ws);
        // Both windows show the day before either saves. If this one loaded it after the other's
        // save, it would hold the new rates and its own save would go through.
        here.typeDate("05-02-2010");
        there.typeDate("05-02-2010");
        there.typeRates("82.5", "0.55", "91.25", "45");
        there.w.Save();
        c.ui().clear();
        // Only the yen rate is touched. The other boxes still hold what was loaded, 80, 90 and 45
        // in the first case and 1 in the second, and a save would write those too.
        here.box("Text2")->setText("0.6");
        here.w.Save();
        EXPECT_EQ(c.ui().texts(),
                  QStringList{"The rates of 05-02-2010 were changed on another workstation after they were shown here:"
                              " nothing saved. Show the date again."});
        EXPECT_EQ(storedRates(c), "82.5 0.55 91.25 45");

        c.ui().clear();
        // Loads the other's 82.5, 0.55, 91.25 and 45, so changing the yen rate alone leaves the
        // rest as that workstation stored them.
        here.typeDate("05-02-2010");
        here.box("Text2")->setText("0.6");
        here.w.Save();
        // No focus-out event follows, so the rates are not loaded again. The second save must
        // still pass: a window's own save does not count as a change made elsewhere.
        here.box("Text4")->setText("05-02-2010");
        here.box("Text5")->setText("46");
        here.w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList(2, "Conversion Price Updated Successfully"));
        EXPECT_EQ(storedRates(c), "82.5 0.6 91.25 46");
    }
}

TEST(ConversionPrice, AFactorRateThatIsNoPositiveNumberIsRefused) {
    // Yen and dollar come last with a default of 1, so the euro and pound cases need not name
    // them. "8O" ends in a letter O and "4S" in a letter S, and "8e1" would be 80 to a parser that
    // takes exponents. Each case has one bad rate, so exactly one message is expected and no row
    // may be stored.
    const struct {
        const char *euro, *gbp, *message;
        const char *yen = "1", *dollar = "1";
    } cases[] = {
        {"", "90", "Enter the EURO rate as a number above 0, to at most 7 decimal places."},
        {"8O", "90", "Enter the EURO rate as a number above 0, to at most 7 decimal places."},
        {"0", "90", "Enter the EURO rate as a number above 0, to at most 7 decimal places."},
        {"8e1", "90", "Enter the EURO rate as a number above 0, to at most 7 decimal places."},
        {"80", "-1", "Enter the GBP rate as a number above 0, to at most 7 decimal places."},
        {"80", "abc", "Enter the GBP rate as a number above 0, to at most 7 decimal places."},
        // Update Trade copies the rate into the trades' seven places: an eighth would price them at another rate,
        // and a rate below the seventh place at 0.
        {"82.12345678", "90", "Enter the EURO rate as a number above 0, to at most 7 decimal places."},
        {"80", "0.00000001", "Enter the GBP rate as a number above 0, to at most 7 decimal places."},
        // The yen and dollar rates are stored as typed numbers too, never as their leading digits.
        {"80", "90", "Enter the YEN rate as a number.", "0,55"},
        {"80", "90", "Enter the DOLLOR rate as a number.", "1", "4S"},
    };
    for (const auto& t : cases) {
        TestCompany c;
        Window w(c);
        w.typeDate("05-02-2010");
        w.typeRates(t.euro, t.yen, t.gbp, t.dollar);
        w.w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList{t.message}) << t.euro << " " << t.gbp;
        EXPECT_EQ(c.db().scalarText("SELECT count(*) FROM " + c.table("CONVPRICE")), "0");
    }
}

TEST(ConversionPrice, UpdateTradeGivesTheDaysUnbilledCurrencyTradesTheStoredRates) {
    TestCompany c;
    seedPriceCompany(c);
    // One trade for each reason to be changed or left: two exchanges, a billed trade, the pound, a
    // symbol without a currency rate, and the day before. They start at a factor of 1.
    addTrade(c, {.symbol = "DINREUR"});
    addTrade(c, {.exchange = "NCDEX", .symbol = "DINREUR"});
    addTrade(c, {.symbol = "DINREUR", .postingFlag = "Y"});
    addTrade(c, {.symbol = "DINRGBP"});
    addTrade(c, {.symbol = "GOLD"});
    addTrade(c, {.day = "2010-02-04", .symbol = "DINREUR"});
    Window w(c);
    w.typeDate("05-02-2010");
    w.typeRates("89.6", "1", "101.25", "1");
    w.w.Save();
    w.typeRates("1", "1", "1", "1");  // typed, not saved: not applied
    c.ui().clear();
    w.w.UpdateTrade();
    EXPECT_EQ(c.ui().texts(), QStringList{"Conversion Price Updated Successfully"});
    // The session is on MCX, yet the NCDEX trade is updated as well, hence two unbilled DINREUR
    // rows at 89.6. The billed row, GOLD and the earlier day keep 1.
    EXPECT_EQ(factors(c), "2010-02-04 DINREUR 1.0000000, 2010-02-05 DINREUR Y 1.0000000, 2010-02-05 DINREUR 89.6000000, "
                          "2010-02-05 DINREUR 89.6000000, 2010-02-05 DINRGBP 101.2500000, 2010-02-05 GOLD 1.0000000");
}

// Update Trade that changes no trade says so, not that it updated them: billed trades keep their rates.
TEST(ConversionPrice, UpdateTradeThatChangesNoTradeSaysSo) {
    const struct {
        const char* postingFlag;  // of the day's one DINREUR trade; nullptr: the day has no currency trade
        const char* message;
    } cases[] = {
        {nullptr, "No EURO or GBP trade of 05-02-2010 to update: nothing was updated."},
        {"Y", "The EURO and GBP trades of 05-02-2010 are billed: nothing was updated. Take the day's bills out"
              " (Delete Only), then press Update Trade."},
    };
    for (const auto& t : cases) {
        TestCompany c;
        seedPriceCompany(c);
        // The day has a trade in both cases, so the first message is about currency trades and not
        // about an empty day.
        addTrade(c, {.symbol = "GOLD"});
        if (t.postingFlag) addTrade(c, {.symbol = "DINREUR", .postingFlag = t.postingFlag});
        const QString before = factors(c);
        Window w(c);
        w.typeDate("05-02-2010");
        w.typeRates("89.6", "1", "101.25", "1");
        w.w.Save();
        c.ui().clear();
        w.w.UpdateTrade();
        EXPECT_EQ(c.ui().texts(), QStringList{t.message});
        EXPECT_EQ(factors(c), before);
    }
}

TEST(ConversionPrice, UpdateTradeRefusesADayWithoutRatesOrALockedExchange) {
    TestCompany c;
    seedPriceCompany(c);
    addTrade(c, {.symbol = "DINREUR"});
    addTrade(c, {.exchange = "NCDEX", .symbol = "DINRGBP"});
    const QString before = factors(c);
    Window w(c);
    w.typeDate("05-02-2010");
    w.w.UpdateTrade();
    // Saves the four 1s the window shows for a day without rates, which pass as numbers above 0.
    // From here on, missing rates can no longer be the reason for a refusal.
    w.w.Save();
    // Locks NCDEX only, while the session is on MCX. One locked exchange among the day's trades is
    // enough to refuse the whole run.
    lockUpTo(c, "NCDEX", "2010-02-05");
    w.w.UpdateTrade();
    w.box("Text4")->clear();
    w.w.UpdateTrade();
    // One message for each of the four calls, in call order.
    EXPECT_EQ(c.ui().texts(),
              (QStringList{"No Conversion Price is saved for this date. Save the rates before updating trades.",
                           "Conversion Price Updated Successfully",
                           "Data is Locked for this date! Contact ADMIN to Release Lock ", "Trade Date is Missing"}));
    EXPECT_EQ(factors(c), before);
}

// The day's rates are prices the bills of every exchange's day read: a posting holding one exchange's day refuses a
// save of them and Update Trade, naming the posting, with nothing written. A trade writer or a closing price import
// of the day is no reason to wait.
TEST(ConversionPrice, ASaveOrUpdateTradeWhileAPostingHoldsTheDayIsRefused) {
    const struct {
        const char* why;
        DayUse use;
        const char* exchange;
        const char* run;
        bool refused;
    } cases[] = {
        {"a bill posting of one exchange's day", DayUse::Posting, "NCDEX", "Bill Posting DLYMTM", true},
        {"a closing price import of the day", DayUse::Prices, "MCX", "Closing Price Import", false},
        {"a trade entry of the day", DayUse::Trades, "MCX", "Trade Entry", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        seedPriceCompany(c);
        addTrade(c, {.symbol = "DINREUR"});
        Window w(c);
        w.typeDate("05-02-2010");
        w.typeRates("80", "0.5", "90", "45");
        w.w.Save();
        const QString rates = storedRates(c), before = factors(c);
        c.ui().clear();
        Session other = anotherWorkstation(c, "dealer", uniqueName("other"));
        // The text names the holder's run, exchange and user, so it has to agree with the session
        // opened above and the lock taken below.
        const QStringList told{QString("Another run is using this day: %1 of %2 05-02-2010 by dealer. Try again when it"
                                       " has ended.").arg(k.run, k.exchange)};
        {
            // The lock lasts until the end of this block. In the refused case it is on NCDEX while
            // the window works on MCX, as the rates are shared by all exchanges.
            const DayLock held(other, k.use, k.exchange, QDate(2010, 2, 5), QDate(2010, 2, 5), k.run);
            ASSERT_TRUE(held.held());
            w.typeRates("82.5", "0.5", "90", "45");
            w.w.Save();
            EXPECT_EQ(c.ui().texts(), k.refused ? told : QStringList{"Conversion Price Updated Successfully"});
            // Tests both directions at once: the stored rates stay as they were exactly when the
            // case is refused, and otherwise the euro rate has moved from 80 to 82.5.
            EXPECT_EQ(storedRates(c) == rates, k.refused);
            c.ui().clear();
            w.w.UpdateTrade();
            EXPECT_EQ(c.ui().texts(), k.refused ? told : QStringList{"Conversion Price Updated Successfully"});
            // The trade starts at 1, so an allowed update makes it 82.5 and the two texts differ.
            EXPECT_EQ(factors(c) == before, k.refused);
        }
        c.ui().clear();
        // With the lock gone, the same window saves again in all the cases, so a refusal leaves
        // nothing behind that blocks it.
        w.typeDate("05-02-2010");
        w.typeRates("83", "0.5", "90", "45");
        w.w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList{"Conversion Price Updated Successfully"});
        EXPECT_EQ(storedRates(c), "83 0.5 90 45");
    }
}

TEST(ConversionPrice, AWrongDateIsToldTwiceAndLoadsNothing) {
    TestCompany c;
    Window w(c);
    // Typed before the date, against the usual order: a valid date would replace these with the
    // day's rates, so the 5s still standing show that nothing was loaded.
    w.typeRates("5", "5", "5", "5");
    w.typeDate("31-02-2010");
    EXPECT_EQ(c.ui().texts(), QStringList(2, "Invalid Date"));
    EXPECT_EQ(w.shown(), QStringList(4, "5"));
}

}  // namespace
}  // namespace tarvex
