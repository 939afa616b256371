/*
 * Drives the entry helpers through real Qt boxes: a test sets text or focus, calls a helper or
 * sends a key, then reads back the text, the selection, the focus and the messages. Messages go to
 * a ScriptedUi, which records them in ui.messages, so the loops that count them clear that record
 * before the call. Helpers that move the focus need a shown window with several boxes, and the
 * event loop runs after show so that pending events are handled before focus is judged. The last
 * tests install EnterAsTabFilter on a window and check Enter keys and pasted text as they reach
 * the boxes through Qt.
 */
#include "platform/session.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tarvex {
namespace {

// A session with no connection: the entry helpers never touch the database.
struct EntryFixture : ::testing::Test {
    // Declared before session, which is constructed with it: members are built in this order and
    // destroyed in reverse, so ui outlives session.
    test::ScriptedUi ui;
    Session session{ui, ProtectedSettings()};
};

// A shown window holding a few boxes in tab order, so that focus and selection behave as on a desktop.
struct Form {
    QWidget window;
    // The boxes start without a parent. Adding them to the window's layout makes the window their
    // parent, so it deletes them along with itself.
    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    QLineEdit* third = new QLineEdit;

    Form() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(third);
        window.show();
        window.activateWindow();
        // Handles the show and activation events queued so far, so that a later setFocus acts on a
        // visible window.
        QApplication::processEvents();
    }
    // The box that has the focus inside this window, whether or not the platform made the window active.
    QWidget* focused() const { return window.focusWidget(); }
};

struct DateCase {
    const char* typed;
    const char* shown;  // the box's text after it loses the focus
    bool complaint;     // "Invalid Date" shown
};

TEST_F(EntryFixture, FixDateBoxNormalisesTypedDigitsAndComplainsAboutNoDate) {
    // The rewritten text stays in the box even when it is refused: 310424 is shown as 31-04-2024
    // together with the complaint. Unhyphenated digits are cut after the second and the fourth,
    // which is why 0504202 becomes 05-04-202 and a lone 5 becomes 5--.
    const DateCase cases[] = {
        {"050424", "05-04-2024", false},    // six digits get the century
        {"05042024", "05-04-2024", false},  // eight digits are split as they stand
        {"05-04-2024", "05-04-2024", false},
        {"290224", "29-02-2024", false},
        {"05-04-24", "05-04-24", true},  // already hyphenated: left as typed; a two-digit year is no date here
        {"310424", "31-04-2024", true},  // April has 30 days
        {"290223", "29-02-2023", true},
        {"0504202", "05-04-202", true},  // seven digits: no century added
        {"5", "5--", true},
        {"", "", false},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Form form;
        form.first->setText(c.typed);
        // The focus starts on another box. Finding it on first after a complaint then proves that
        // FixDateBox moved it back, and finding it still on second proves that an accepted date
        // leaves the focus alone.
        form.second->setFocus();
        QApplication::processEvents();
        ui.clear();

        FixDateBox(session, form.first);

        EXPECT_EQ(form.first->text(), QString(c.shown));
        if (c.complaint) {
            // An ASSERT, because the checks below read messages[0], which does not exist when
            // nothing was shown.
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, "Invalid Date");
            EXPECT_EQ(ui.messages[0].caption, "");
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);
            EXPECT_EQ(form.focused(), form.first);
            // The refused text is selected from its first character to its last, so the next key
            // typed replaces all of it.
            EXPECT_EQ(form.first->selectionStart(), 0);
            EXPECT_EQ(form.first->selectedText(), QString(c.shown));
        } else {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(form.focused(), form.second);
        }
    }
    EXPECT_TRUE(session.LastDateText.isEmpty()) << "only FixDateText keeps the accepted text";
}

TEST_F(EntryFixture, FixDateComboWorksOnTheComboText) {
    Form form;
    auto* combo = new QComboBox;
    combo->setEditable(true);
    form.window.layout()->addWidget(combo);
    QApplication::processEvents();  // a box added to a shown window appears on the next turn of the loop
    combo->setEditText("050424");
    FixDateCombo(session, combo);
    EXPECT_EQ(combo->currentText(), "05-04-2024");
    EXPECT_TRUE(ui.messages.empty());

    // Takes the focus away from the combo, so that hasFocus below can only be the work of
    // FixDateCombo.
    form.second->setFocus();
    combo->setEditText("310424");
    FixDateCombo(session, combo);
    EXPECT_EQ(combo->currentText(), "31-04-2024");
    ASSERT_EQ(ui.texts(), QStringList{"Invalid Date"});
    // Unlike Form::focused, hasFocus asks about the focus of the whole application, so it is true
    // only while this window is the active one.
    EXPECT_TRUE(combo->hasFocus());
    EXPECT_EQ(combo->lineEdit()->selectedText(), "31-04-2024");
}

TEST_F(EntryFixture, FixDateTextKeepsTheAcceptedTextOnly) {
    struct Case {
        const char* typed;
        const char* normalised;
        bool accepted;
    };
    const Case cases[] = {
        {"010125", "01-01-2025", true},
        {"01012025", "01-01-2025", true},
        {"", "", true},  // an empty date is accepted and empties LastDateText
        {"310424", "31-04-2024", false},
        {"0504202", "05-04-202", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set again for each case, so that a refusal can be seen to leave the previous value:
        // 310424 is rewritten to 31-04-2024 in text, but LastDateText still reads "earlier".
        session.LastDateText = "earlier";
        QString text = c.typed;
        // The argument is rewritten in place whether or not it is accepted. The return value is
        // the caller's only sign of a refusal, since this helper shows no message.
        EXPECT_EQ(FixDateText(session, text), c.accepted);
        EXPECT_EQ(text, QString(c.normalised));
        EXPECT_EQ(session.LastDateText, c.accepted ? QString(c.normalised) : QString("earlier"));
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST(DateText, OnlyDayMonthFourDigitYearOfARealDayPasses) {
    // isDateText neither trims nor normalises: one trailing blank, slashes or a one-digit day make
    // it fail. It also refuses the empty text that FixDateText accepts, so a caller that allows an
    // empty date has to test for it separately.
    const std::pair<const char*, bool> cases[] = {
        {"05-04-2024", true}, {"29-02-2024", true}, {"31-12-1999", true}, {"29-02-2023", false},
        {"31-04-2024", false}, {"00-01-2024", false}, {"01-13-2024", false}, {"05-04-24", false},
        {"5-4-2024", false},   {"05/04/2024", false}, {"05-04-2024 ", false}, {"", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(isDateText(text), ok) << text;
}

TEST_F(EntryFixture, ValidNumberRefusesTextThatIsNoNumber) {
    // Commas pass only where they group digits: a last group of three, with groups of three or two
    // before it, as in 1,234.5 and 12,34,567. In 12,5 the comma may have been meant as a decimal
    // point, and dropping it would give 125, so it is refused.
    const std::pair<const char*, bool> cases[] = {
        {"", true},     {"12.50", true}, {"-3", true}, {"+3", true}, {"1,234.5", true}, {"12,34,567", true},
        {".5", true},  {" 7 ", true}, {"12a", false}, {"-", false}, {".", false},
        {"1.2.3", false}, {"abc", false}, {"1e", false}, {"--3", false},
        // Each would be stored as a number other than the one typed: by the server, or once its commas go.
        {"1e3", false}, {"2.5E-2", false}, {"NaN", false}, {"12,5", false}, {"1234,567", false}, {"1,2,3", false},
    };
    Form form;
    for (const auto& [text, ok] : cases) {
        SCOPED_TRACE(text);
        ui.clear();
        form.first->setText(text);
        form.second->setFocus();
        EXPECT_EQ(ValidNumber(session, form.first), ok);
        if (ok) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, "Invalid value!");
            EXPECT_EQ(ui.messages[0].caption, "Validate");
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
        }
        // ValidNumber judges the text without rewriting it: the blanks in " 7 " and the commas in
        // 1,234.5 are still there afterwards, and a refused 12a stays for the user to correct.
        EXPECT_EQ(form.first->text(), QString(text));
        EXPECT_EQ(form.focused(), form.second) << "the caller decides about the focus";
    }
}

TEST(Val, ReadsTheNumberTheTextBeginsWith) {
    // Val keeps what it has read when it meets a character that cannot continue the number, so 12a
    // gives 12 and abc gives 0. It is looser than ValidNumber about letters and stricter about
    // commas: 1,234.5 passes there but reads as 1 here unless its commas are removed first.
    const std::pair<const char*, const char*> cases[] = {
        {"12.50", "12.5"},  {"  -3", "-3"},   {"+7", "7"},     {"1 2 3", "123"},  // blanks anywhere are skipped
        {"- 4.5", "-4.5"},  {"12a", "12"},    {"abc", "0"},    {"", "0"},
        {"1,234.5", "1"},   // the thousands separator ends the number
        {".5", "0.5"},      {"-.5", "-0.5"},  {"3.", "3"},     {"1.2.3", "1.2"},  {"--3", "0"},
        {"1e3", "1"},       {"-0", "0"},      {"0012", "12"},  {"123456789.123456", "123456789.123456"},
        {"0.1", "0.1"},     // exact: one tenth, no binary tail
    };
    // Comparing exact text avoids any rounding by a double. The text is in shortest form, so 12.50
    // is expected as 12.5 and 0012 as 12.
    for (const auto& [text, value] : cases) EXPECT_EQ(Val(text).toExactText(), QString(value)) << text;
    // The table shows that minus zero prints as 0; the sign is checked separately because the
    // printed text alone could hide it.
    EXPECT_FALSE(Val("-0").isNegative());
}

TEST(ClearTextBoxes, EmptiesTextBoxesAndLeavesOtherControls) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit("code");
    auto* readOnly = new QLineEdit("name");
    // Read-only stops the user's typing, not the program's changes, so this box is expected to be
    // emptied like the others.
    readOnly->setReadOnly(true);
    auto* memo = new QTextEdit("remarks");
    auto* plain = new QPlainTextEdit("notes");
    auto* combo = new QComboBox;
    // An editable combo box and a spin box each hold a QLineEdit of their own as a child. A search
    // that emptied every QLineEdit below the window would wipe these too, and the checks on combo
    // and spin below would catch it.
    combo->setEditable(true);
    combo->addItems({"MCX", "NCDEX"});
    combo->setEditText("NCDEX");
    auto* list = new QComboBox;
    list->addItems({"A", "B"});
    list->setCurrentIndex(1);
    auto* spin = new QSpinBox;
    spin->setValue(7);
    auto* check = new QCheckBox("Active");
    check->setChecked(true);
    auto* nested = new QWidget;
    // Sits one level deeper than the other boxes, so it is emptied only if the search goes below
    // the window's direct children.
    auto* inner = new QLineEdit("inner", nested);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, readOnly, memo, plain, combo, list, spin, check, nested})
        layout->addWidget(w);

    ClearTextBoxes(&window);

    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(readOnly->text(), "");
    EXPECT_EQ(memo->toPlainText(), "");
    EXPECT_EQ(plain->toPlainText(), "");
    EXPECT_EQ(inner->text(), "");
    EXPECT_EQ(combo->currentText(), "NCDEX");
    EXPECT_EQ(list->currentText(), "B");
    EXPECT_EQ(spin->value(), 7);
    // Checked besides value(), because emptying the spin box's inner line edit could leave the
    // value at 7 with nothing on show.
    EXPECT_EQ(spin->text(), "7");
    EXPECT_TRUE(check->isChecked());
}

TEST(SelectAllText, SelectsTheWholeText) {
    QLineEdit box("05-04-2024");
    // A cursor in the middle of the text shows that the selection starts at 0 and not where the
    // cursor happens to be.
    box.setCursorPosition(3);
    SelectAllText(&box);
    EXPECT_EQ(box.selectionStart(), 0);
    EXPECT_EQ(box.selectedText(), "05-04-2024");
}

TEST(EnterAsTab, EnterMovesTheFocusOnOtherKeysDoNothing) {
    Form form;
    form.first->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(form.focused(), form.first);

    // 13 is the character code of carriage return, which differs from Qt's key values. The helper
    // takes the code as well as Key_Enter and Key_Return, so callers may pass either kind.
    EnterAsTab(form.first, 13);
    EXPECT_EQ(form.focused(), form.second);
    EnterAsTab(form.second, Qt::Key_Enter);
    EXPECT_EQ(form.focused(), form.third);
    EnterAsTab(form.third, Qt::Key_Return);
    EXPECT_EQ(form.focused(), form.first) << "the tab order wraps round";

    // Tab and Escape are tried both as character codes, 9 and 27, and as Qt keys. The line feed
    // code 10 is not taken for Enter either.
    for (int key : {9, 27, int(Qt::Key_Tab), int(Qt::Key_Escape), 10}) {
        EnterAsTab(form.first, key);
        EXPECT_EQ(form.focused(), form.first) << key;
    }
}

TEST(EnterAsTab, ATextEditDoesNotSwallowTheTab) {
    Form form;
    auto* memo = new QPlainTextEdit;
    form.window.layout()->addWidget(memo);
    // Adding the memo to the layout leaves it last in the tab order. These two calls make the
    // order first, memo, second, so that the next box after the memo is second.
    QWidget::setTabOrder(form.first, memo);
    QWidget::setTabOrder(memo, form.second);
    memo->setFocus();
    QApplication::processEvents();
    EnterAsTab(memo, 13);
    EXPECT_EQ(form.focused(), form.second);
    // By default QPlainTextEdit takes a Tab key as text. A helper that merely sent it a Tab would
    // leave a tab character here and the focus in the memo.
    EXPECT_EQ(memo->toPlainText(), "");
}

TEST(EnterAsTabFilter, TheBoxGetsTheEnterThenTheFocusMovesOn) {
    Form form;
    EnterAsTabFilter::installOn(&form.window);
    int returns = 0;
    QObject::connect(form.first, &QLineEdit::returnPressed, [&] { ++returns; });
    // Sends the key straight to the widget, so no real keyboard is needed. The event loop then
    // runs, so that a focus move left for a later turn has happened before the test looks.
    auto pressEnter = [](QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(w, &press);
        QApplication::processEvents();
    };

    form.first->setFocus();
    QApplication::processEvents();
    pressEnter(form.first);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(form.focused(), form.second);

    // A box whose own Enter handling puts the focus elsewhere keeps that choice.
    QObject::connect(form.second, &QLineEdit::returnPressed, [&] { form.first->setFocus(); });
    // The handler of second sends the focus back to first. A filter that always moved on after
    // Enter would end on another box, so it has to notice that the focus has already left.
    pressEnter(form.second);
    EXPECT_EQ(form.focused(), form.first);

    // Other keys pass untouched.
    form.third->setFocus();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(form.third, &letter);
    QApplication::processEvents();
    EXPECT_EQ(form.focused(), form.third);
    EXPECT_EQ(form.third->text(), "a");
}

TEST(EnterAsTabFilter, AnEditableComboMovesOnToo) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new QComboBox;
    combo->setEditable(true);
    auto* next = new QLineEdit;
    layout->addWidget(combo);
    layout->addWidget(next);
    EnterAsTabFilter::installOn(&window);
    window.show();
    window.activateWindow();
    combo->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(combo->hasFocus());

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    // Sent to the widget that has the focus, which is where a real key press would go.
    QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
    QApplication::processEvents();
    EXPECT_TRUE(next->hasFocus());
}

// A NUL pasted into any text box of a window is taken out at once, and the user is told, so no save sees it.
TEST_F(EntryFixture, ANulPastedIntoABoxIsRefusedWithAMessage) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit;
    auto* combo = new QComboBox;
    combo->setEditable(true);
    auto* plain = new QPlainTextEdit;
    auto* rich = new QTextEdit;
    for (QWidget* w : std::initializer_list<QWidget*>{line, combo, plain, rich}) layout->addWidget(w);
    EnterAsTabFilter::installOn(&window);
    setApplicationUi(&ui);
    // QString keeps its own length, so the NUL is a real third character of four. Written inside a
    // plain C string it would end the text after AB.
    const QString withNul = QString("AB") + QChar(0) + "C";
    QApplication::clipboard()->setText(withNul);

    // Each row carries its own paste and read functions, because the four box classes share no
    // common call for either.
    const struct {
        const char* box;
        std::function<void()> paste;
        std::function<QString()> text;
    } boxes[] = {
        {"line edit", [&] { line->paste(); }, [&] { return line->text(); }},
        {"combo box", [&] { combo->lineEdit()->paste(); }, [&] { return combo->currentText(); }},
        {"plain text edit", [&] { plain->paste(); }, [&] { return plain->toPlainText(); }},
        {"text edit", [&] { rich->paste(); }, [&] { return rich->toPlainText(); }},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        ui.clear();
        b.paste();
        EXPECT_EQ(b.text(), "ABC");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "A value cannot hold the character NUL (code 0); it was taken out.");
        EXPECT_EQ(ui.messages[0].caption, "Validate");
    }
    // Text the program puts into a box, and text without a NUL, pass without a word.
    ui.clear();
    line->setText("plain");
    QApplication::clipboard()->setText("more");
    // setText leaves the cursor at the end, so the paste is appended: "plain" and "more" give
    // "plainmore".
    line->paste();
    EXPECT_EQ(line->text(), "plainmore");
    EXPECT_TRUE(ui.messages.empty());
    // ui is destroyed with the fixture, so the pointer registered above is withdrawn before the
    // test ends.
    setApplicationUi(nullptr);
}

}  // namespace
}  // namespace tarvex
