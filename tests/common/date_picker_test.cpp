#include "common/controls_window.h"
#include "support/typed_keys.h"

#include <QApplication>
#include <QDateEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tarvex {
namespace {

// A whole date typed into a picker, wherever the click left the cursor, is the date it then holds; a part typed
// over one section changes that section alone.
TEST(DatePicker, TakesAWholeDateTypedWhereverTheCursorStands) {
    const struct {
        QDateTimeEdit::Section section;
        const char* typed;
        QDate held;
    } cases[] = {
        {QDateTimeEdit::DaySection, "15-01-2010", {2010, 1, 15}},
        {QDateTimeEdit::MonthSection, "15-01-2010", {2010, 1, 15}},
        {QDateTimeEdit::YearSection, "15-01-2010", {2010, 1, 15}},
        {QDateTimeEdit::YearSection, "15012010", {2010, 1, 15}},
        {QDateTimeEdit::MonthSection, "15012010", {2010, 1, 15}},
        {QDateTimeEdit::YearSection, "2011", {2011, 12, 21}},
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
        picker->setSelectedSection(k.section);
        test::typeLetters(picker, k.typed);
        picker->interpretText();
        EXPECT_EQ(picker->date(), k.held) << picker->text().toStdString();
    }
}

}  // namespace
}  // namespace tarvex
