#include "common/controls_window.h"
#include "support/typed_keys.h"

#include <QApplication>
#include <QDateEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tarvex {
namespace {

// A whole date typed into a picker as one is the date it then holds: written with its dashes wherever the click left
// the cursor, as eight digits from the day or the month or over the whole text selected. Digits typed over the year
// are a year, however many times it is typed over ("2011" then "2012" is the year 2012, not 20-11-2012); a part
// typed over one section changes that section alone.
TEST(DatePicker, TakesAWholeDateTypedAsOneAndAYearTypedOverAsAYear) {
    const auto whole = QDateTimeEdit::NoSection;  // the whole text selected
    const struct {
        QDateTimeEdit::Section section;
        const char* typed;
        QDate held;
    } cases[] = {
        {QDateTimeEdit::DaySection, "15-01-2010", {2010, 1, 15}},
        {QDateTimeEdit::MonthSection, "15-01-2010", {2010, 1, 15}},
        {QDateTimeEdit::YearSection, "15-01-2010", {2010, 1, 15}},
        {QDateTimeEdit::DaySection, "15012010", {2010, 1, 15}},
        {QDateTimeEdit::MonthSection, "15012010", {2010, 1, 15}},
        {whole, "15012010", {2010, 1, 15}},
        {whole, "15-01-2010", {2010, 1, 15}},
        {QDateTimeEdit::YearSection, "2011", {2011, 12, 21}},
        {QDateTimeEdit::YearSection, "20112012", {2012, 12, 21}},
        {QDateTimeEdit::YearSection, "201120122013", {2013, 12, 21}},
        {QDateTimeEdit::YearSection, "201115-01-2010", {2010, 1, 15}},
        {QDateTimeEdit::DaySection, "05", {2026, 12, 5}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.typed) + " from section " + std::to_string(k.section));
        auto window = std::make_unique<QWidget>();
        QDateEdit* picker = datePicker(window.get(), "DTP1");
        picker->setDate({2026, 12, 21});
        window->show();
        window->activateWindow();
        picker->setFocus();
        QApplication::processEvents();
        if (k.section == whole) {
            picker->selectAll();
        } else {
            picker->setSelectedSection(k.section);
        }
        test::typeLetters(picker, k.typed);
        picker->interpretText();
        EXPECT_EQ(picker->date(), k.held) << picker->text().toStdString();
    }
}

}  // namespace
}  // namespace tarvex
