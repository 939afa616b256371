/*
 * Builds the closing-price import dialog and turns its controls into one import request. The
 * constructor creates and lays out the controls, then fills the date and the exchange list from
 * the database before selecting the session's exchange. Proceed reads the controls, picks the
 * reader and runs the import, whose row callback feeds showCount. The flag countInLabel_, set
 * before each import starts, decides which control receives the running count.
 */
#include "prices/price_import_window.h"

#include "common/controls_window.h"
#include "common/db_helpers.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/master_form_window.h"
#include "platform/session.h"
#include "prices/price_import.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

clos_imp::clos_imp(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("clos_imp");
    setWindowTitle("Closing Price Import");

    // The raw pointers need no delete: each control gets the dialog as its Qt parent, which
    // destroys it.
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    DTP1 = new DateBox(s_, this);
    DTP1->setObjectName("DTP1");
    DTP1->setEmptyAllowed(false);
    Text2 = textBox(this, "Text2");
    Command1 = pictureButton(this, "Command1", QStyle::SP_DirOpenIcon);
    Check1 = new QCheckBox("Delete Previous Import", this);
    Check1->setObjectName("Check1");
    Check3 = new QCheckBox("EOS", this);
    Check3->setObjectName("Check3");
    // Ticked from the start, and EOS is tested before WebSite, so ticking WebSite has no effect
    // until this box is cleared.
    Check3->setChecked(true);
    Check2 = new QCheckBox("WebSite", this);
    Check2->setObjectName("Check2");
    Check4 = new QCheckBox("Double Closing Price", this);
    Check4->setObjectName("Check4");
    Label4 = plainLabel(this, "Label4", "No Of Records");
    Text3 = textBox(this, "Text3");
    Text3->setReadOnly(true);
    Command2 = captionButton(this, "Command2", "&Proceed");
    Command3 = captionButton(this, "Command3", "&Exit");

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    fields->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
    fields->addWidget(Combo1, 0, 1);
    fields->addWidget(plainLabel(this, "Label2", "Trade Date"), 1, 0);
    fields->addWidget(DTP1, 1, 1);
    fields->addWidget(plainLabel(this, "Label3", "File Name"), 2, 0);
    fields->addWidget(Text2, 2, 1);
    fields->addWidget(Command1, 2, 2);
    layout->addLayout(fields);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* c : {Check1, Check3, Check2, Check4}) checks->addWidget(c);
    layout->addLayout(checks);
    auto* count = new QHBoxLayout;
    count->addWidget(Label4);
    count->addWidget(Text3);
    layout->addLayout(count);
    addButtonRow(layout, {Command2, Command3});

    RunShowingDbError(s_, [&] {
        DTP1->setDate(ServerDate(s_));
        FillExchangeCombo(s_, Combo1);
    });
    // An exchange missing from the list gives index -1, which leaves the box with no selection.
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));

    connect(Command1, &QPushButton::clicked, this, &clos_imp::browse);
    connect(Command2, &QPushButton::clicked, this, &clos_imp::Proceed);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
}

void clos_imp::browse() {
    const QString path = s_.ui().openFileName({}, {}, {});
    // An empty result keeps the path already in the box.
    if (!path.isEmpty()) Text2->setText(path);
}

void clos_imp::showCount(int rows) {
    // The count moves at every row; the screen is redrawn every few hundred, which the eye cannot tell apart.
    const QString text = QString::number(rows);
    if (countInLabel_) Label4->setText(text);
    else Text3->setText(text);
    // Redraws at rows 1, 501, 1001 and so on. repaint() draws at once, without waiting for the
    // event loop. The cast gives both branches a common pointer type.
    if (rows % 500 == 1) (countInLabel_ ? static_cast<QWidget*>(Label4) : Text3)->repaint();
}

void clos_imp::Proceed() {
    PriceImportRequest request;
    request.exchange = Combo1->currentText();
    request.reader = ChooseReader(request.exchange, Check3->isChecked(), Check2->isChecked());
    request.day = DTP1->date();
    if (!request.day.isValid()) {
        s_.ui().message("Invalid Date", "Validate", MsgIcon::Information);
        DTP1->setFocus(Qt::OtherFocusReason);
        return;
    }
    request.path = Text2->text();
    request.deletePrevious = Check1->isChecked();
    request.doubleClosingPrice = Check4->isChecked();
    // Must precede the import, because showCount reads the flag from the first row on.
    countInLabel_ = CountBoxOf(request.reader) == CountShownIn::Label4;
    // Stays false when no row was reported, so the count on display is then left alone.
    bool counted = false;
    // Starting as Refused makes a database error, which skips the assignment below, reset the
    // count like any other stopped run.
    ImportOutcome outcome = ImportOutcome::Refused;
    RunShowingDbError(s_, [&] {
        outcome = ImportClosingPrices(s_, request, [this, &counted](int rows) {
            counted = true;
            showCount(rows);
        });
    });
    // A run that stopped stored none of the rows it counted while reading.
    if (counted && outcome != ImportOutcome::Imported) showCount(0);
}

}  // namespace tarvex
