#include "app/register.h"
#include "platform/window_registry.h"
#include "common/master_form_window.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace tarvex {
namespace {

// The screens the firm works on, less the title bar and the task bar.
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768 - 60;

class EveryWindow : public ::testing::Test {
protected:
    void SetUp() override {
        registerAllWindows();
        company.session().exchange = "MCX";
    }
    std::unique_ptr<QWidget> open(const QString& name) {
        return std::unique_ptr<QWidget>(windowRegistry().create(name, company.session(), nullptr));
    }
    test::TestCompany company;
};

TEST_F(EveryWindow, FitsTheScreen) {
    for (const QString& name : windowRegistry().names()) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QWidget> w = open(name);
        ASSERT_TRUE(w);
        const QSize size = w->sizeHint().expandedTo(w->minimumSizeHint());
        EXPECT_LE(size.width(), kScreenWidth);
        EXPECT_LE(size.height(), kScreenHeight);
    }
}

// The width the column holds, or 0 when it holds no text of limited width.
int columnWidth(test::TestCompany& c, const QString& column) {
    const QStringList parts = column.split('.');
    if (parts.size() != 2) return 0;
    const std::optional<Row> r = c.db().firstRow(
        "SELECT character_maximum_length AS width FROM information_schema.columns"
        " WHERE table_schema = lower($1::text) AND table_name = lower($2::text) AND column_name = lower($3::text)",
        {c.owner(), parts[0], parts[1]});
    EXPECT_TRUE(r) << "no column " << column.toStdString();
    return r && !r->isNull("width") ? r->text("width").toInt() : 0;
}

int boxLimit(QWidget* box) {
    if (auto* edit = qobject_cast<QLineEdit*>(box)) return edit->maxLength();
    if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->lineEdit() ? combo->lineEdit()->maxLength() : 0;
    return 0;
}

TEST_F(EveryWindow, NoBoxOfAMasterTakesMoreThanItsColumnHolds) {
    int masters = 0;
    for (const QString& name : windowRegistry().names()) {
        std::unique_ptr<QWidget> w = open(name);
        auto* form = qobject_cast<MasterForm*>(w.get());
        if (!form) continue;
        ++masters;
        for (const MasterField& f : form->fields()) {
            SCOPED_TRACE((name + " " + f.control + " " + f.column).toStdString());
            // A list offers only its items.
            if (f.column.isEmpty() || f.kind == FieldKind::Date || f.kind == FieldKind::Check ||
                f.kind == FieldKind::List)
                continue;
            const int width = columnWidth(company, f.column);
            if (width == 0) continue;  // a number or an unlimited text
            EXPECT_GT(f.width, 0);
            EXPECT_LE(f.width, width);
            const int limit = boxLimit(form->box(f.control));
            EXPECT_GT(limit, 0);
            EXPECT_LE(limit, width);
        }
    }
    EXPECT_GT(masters, 0);
}

// Labels given stored text while the window works: the client being priced, a run's step naming a client, the
// bill's narrations of the settings, the exchange's own tax names. As rich text, a code or name holding markup
// would be drawn as something else than what is stored.
TEST_F(EveryWindow, LabelsOfStoredTextShowItAsTyped) {
    const struct {
        const char* window;
        const char* label;    // the label's name, or empty: the label of the box named next
        const char* buddyOf;
    } cases[] = {
        {"Lotbrokcal", "Label1", ""},        {"brokcal", "Label8", ""},
        {"clfinled_MTMEXP", "Label20", ""},  {"clfinled_MTMEXP", "Label21", ""},
        {"clfinled_MTMEXP", "Label22", ""},  {"partymst", "", "Combo3"},
        {"partymst", "", "Combo15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.label + c.buddyOf);
        std::unique_ptr<QWidget> w = open(c.window);
        ASSERT_TRUE(w);
        const QLabel* label = nullptr;
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (*c.label ? l->objectName() == c.label : l->buddy() && l->buddy()->objectName() == c.buddyOf) label = l;
        ASSERT_TRUE(label);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
}

}  // namespace
}  // namespace tarvex
