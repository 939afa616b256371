/*
 * Shows and edits one client's passport, driving licence, voter and ration card details. The
 * opener puts the code into Text3 and calls ShowData, which copies the stored row into the boxes;
 * Save copies the boxes back into the same record and writes it, then Refresh empties the form.
 * Text3 is the key of both directions, so with an empty code neither reads nor writes anything.
 * Database calls run inside RunShowingDbError, and its result tells Save whether to report
 * success.
 */
#include "masters/client_personal_window.h"

#include "common/master_form_window.h"
#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "masters/client_pickers.h"
#include "platform/session.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Whether a box turns typed letters into capitals. It is chosen box by box: the passport number
// takes capitals, while the passport place stays as typed.
enum class PersonalLetters { AsTyped, Upper };

QLineEdit* box(QWidget* parent, const QString& name, int maxLength, PersonalLetters letters) {
    QLineEdit* b = textBox(parent, name, maxLength);
    if (letters == PersonalLetters::Upper) TypeUpperCase(b);
    return b;
}

}  // namespace

ClientPersonalDetail::ClientPersonalDetail(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("ClientPersonalDetail");
    setWindowTitle("Personal Detail");
    auto* layout = new QVBoxLayout(this);
    // The actions are used by position further down: 0 is Save and 1 is Exit. Changing the order
    // of this list means changing those two connections as well.
    const OptionsMenu menu = addOptionsMenu(this, layout, {{"Save", Qt::Key_F9}, {"Exit", {}}});

    Text3 = textBox(this, "Text3", 10);
    // The code is the key the row is written under, so the user may see it but not alter it here;
    // only the program sets it.
    Text3->setReadOnly(true);
    Text3->setEnabled(false);
    Text2 = box(this, "Text2", 50, PersonalLetters::Upper);
    Text8 = box(this, "Text8", 20, PersonalLetters::AsTyped);
    Text1 = NewDateBox(s_, this, "Text1");
    Text4 = NewDateBox(s_, this, "Text4");
    Text9 = box(this, "Text9", 50, PersonalLetters::AsTyped);
    Text7 = box(this, "Text7", 20, PersonalLetters::Upper);
    Text6 = NewDateBox(s_, this, "Text6");
    Text5 = NewDateBox(s_, this, "Text5");
    Text13 = box(this, "Text13", 50, PersonalLetters::AsTyped);
    Text12 = box(this, "Text12", 20, PersonalLetters::AsTyped);
    Text11 = NewDateBox(s_, this, "Text11");
    Text17 = box(this, "Text17", 50, PersonalLetters::AsTyped);
    Text16 = box(this, "Text16", 20, PersonalLetters::AsTyped);
    Text15 = NewDateBox(s_, this, "Text15");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Code", this));
    top->addWidget(Text3);
    top->addStretch(1);
    layout->addLayout(top);

    auto frame = [&](const QString& name, const QString& title,
                     std::initializer_list<std::pair<const char*, QLineEdit*>> rows) {
        auto* group = new QGroupBox(title, this);
        group->setObjectName(name);
        auto* grid = new QGridLayout(group);
        int n = 0;
        for (const auto& [label, edit] : rows) {
            grid->addWidget(new QLabel(label, group), n / 2, (n % 2) * 2);
            grid->addWidget(edit, n / 2, (n % 2) * 2 + 1);
            ++n;
        }
        layout->addWidget(group);
    };
    frame("Frame1", "Passport Detail", {{"Passport No.", Text2}, {"Place", Text8}, {"Date From", Text1}, {"Date To", Text4}});
    frame("Frame2", "Driving Licence Details",
          {{"Licence No.", Text9}, {"Place", Text7}, {"Date From", Text6}, {"Date To", Text5}});
    frame("Frame3", "Voter ID Detail", {{"Voter ID No.", Text13}, {"Place", Text12}, {"Date", Text11}});
    frame("Frame4", "Ration Card Detail", {{"Ration Card No.", Text17}, {"Place", Text16}, {"Date", Text15}});

    for (QLineEdit* b : {Text1, Text2, Text3}) SelectAllText(b);

    auto* Command2 = captionButton(this, "Command2", "Save(F9)");
    auto* Command4 = captionButton(this, "Command4", "Refresh(F2)");
    auto* Command3 = captionButton(this, "Command3", "Exit(Esc)");
    addButtonRow(layout, {Command2, Command4, Command3});
    connect(Command2, &QPushButton::clicked, this, &ClientPersonalDetail::Save);
    connect(menu.actions[0], &QAction::triggered, this, &ClientPersonalDetail::Save);
    connect(Command4, &QPushButton::clicked, this, &ClientPersonalDetail::Refresh);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[1], &QAction::triggered, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
}

// The boxes are touched only after the row has been read. A client without a row, or a read that
// fails, leaves them holding whatever they held before.
void ClientPersonalDetail::ShowData() {
    RunShowingDbError(s_, [this] {
        const std::optional<PersonalDetail> d = ReadPersonalDetail(s_, Text3->text());
        if (!d) return;
        Text2->setText(d->passportNo);
        Text8->setText(d->passportPlace);
        Text1->setText(d->passportFrom);
        Text4->setText(d->passportTo);
        Text9->setText(d->dlNo);
        Text7->setText(d->dlPlace);
        Text6->setText(d->dlFrom);
        Text5->setText(d->dlTo);
        Text13->setText(d->voterIdNo);
        Text12->setText(d->voterIdPlace);
        Text11->setText(d->voterIdDate);
        Text17->setText(d->rationCardNo);
        Text16->setText(d->rationCardPlace);
        Text15->setText(d->rationCardDate);
    });
}

void ClientPersonalDetail::Save() {
    if (Text3->text().isEmpty()) return;
    // Saved by F9 from a date box, the box has not been left: read as it would be, a date typed without dashes
    // would otherwise be stored as none, and a text that is no date dropped under "Details Successfully Saved".
    if (!DateBoxesRead(s_, {Text1, Text4, Text6, Text5, Text11, Text15})) return;
    // The record takes the boxes as they stand, empty ones too, because the save writes each of
    // these columns. A box the user has emptied therefore empties its column rather than keeping
    // the stored value.
    PersonalDetail d;
    d.code = Text3->text();
    d.passportNo = Text2->text();
    d.passportPlace = Text8->text();
    d.passportFrom = Text1->text();
    d.passportTo = Text4->text();
    d.dlNo = Text9->text();
    d.dlPlace = Text7->text();
    d.dlFrom = Text6->text();
    d.dlTo = Text5->text();
    d.voterIdNo = Text13->text();
    d.voterIdPlace = Text12->text();
    d.voterIdDate = Text11->text();
    d.rationCardNo = Text17->text();
    d.rationCardPlace = Text16->text();
    d.rationCardDate = Text15->text();
    // A failed save keeps the window and its boxes as they are.
    if (!RunShowingDbError(s_, [&] { SavePersonalDetail(s_, d); })) return;
    s_.ui().message("Details Successfully Saved", "Message", MsgIcon::Information);
    // This empties the code as well, so pressing F9 a second time stops at the first test of Save
    // instead of writing blanks over the row just saved.
    Refresh();
}

// Afterwards the window belongs to no client: Text3 has to be set again before ShowData or Save
// has an effect.
void ClientPersonalDetail::Refresh() { ClearTextBoxes(this); }

}  // namespace tarvex
