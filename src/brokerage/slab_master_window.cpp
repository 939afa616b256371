#include "brokerage/slab_master_window.h"

#include "common/date_format.h"
#include "masters/clienthelp_window.h"
#include "masters/contract_pickers_window.h"
#include "brokerage/slab_master.h"
#include "brokerage/slab_query_window.h"
#include "common/master_form_window.h"
#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace tarvex {

using namespace brokerage;

brokslab::brokslab(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("brokslab");
    setWindowTitle("Brokerage Master");
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    QMenu* options = bar->addMenu("&Option");
    options->setObjectName("m_option");
    m_save = options->addAction("Save");
    m_save->setObjectName("m_save");
    m_save->setShortcut(Qt::Key_F9);
    m_ref = options->addAction("Refresh");
    m_ref->setObjectName("m_ref");
    m_ref->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    addActions({m_save, m_ref});
    layout->setMenuBar(bar);

    auto* frame = new QGroupBox("Brokerage Master", this);
    auto* grid = new QGridLayout(frame);
    Option1 = optionButton(frame, "Option1", "Client Id");
    Option2 = optionButton(frame, "Option2", "Slab Id");
    Option3 = optionButton(frame, "Option3", "Common");
    Combo4 = comboBox(frame, "Combo4");
    Text1 = textBox(frame, "Text1", 10);
    TypeUpperCase(Text1);
    Command1 = pictureButton(frame, "Command1", QStyle::SP_FileDialogContentsView);
    Text2 = textBox(frame, "Text2");
    TypeUpperCase(Text2);
    Text3 = textBox(frame, "Text3", 15);
    TypeUpperCase(Text3);
    Command2 = pictureButton(frame, "Command2", QStyle::SP_FileDialogContentsView);
    Combo6 = comboBox(frame, "Combo6", false, {"Value", "Unit"});
    // "C/F" is left out: it has no kind code, and a save under it would store the previous kind.
    Combo1 = comboBox(frame, "Combo1", false, {"Normal", "Delivery", "Same Day"});
    Combo2 = comboBox(frame, "Combo2");
    Combo3 = comboBox(frame, "Combo3");
    Combo3->setEditable(true);
    Combo5 = comboBox(frame, "Combo5");
    Command7 = pictureButton(frame, "Command7", QStyle::SP_FileIcon, "New Slab");
    Text9 = NewDateBox(s_, frame, "Text9");
    Text8 = textBox(frame, "Text8", 10);
    Text9->setEnabled(false);
    Text8->setEnabled(false);
    Text4 = textBox(frame, "Text4");
    Text7 = textBox(frame, "Text7");
    Text5 = textBox(frame, "Text5");
    Text6 = textBox(frame, "Text6");

    int row = 0;
    auto* whose = new QHBoxLayout;
    for (QRadioButton* o : {Option1, Option2, Option3}) whose->addWidget(o);
    grid->addLayout(whose, row++, 0, 1, 4);
    grid->addWidget(new QLabel("Exchange", frame), row, 0);
    grid->addWidget(Combo4, row++, 1);
    grid->addWidget(new QLabel("Client Code", frame), row, 0);
    grid->addWidget(Text1, row, 1);
    grid->addWidget(Command1, row, 2);
    grid->addWidget(Text2, row++, 3);
    grid->addWidget(new QLabel("Symbol", frame), row, 0);
    grid->addWidget(Text3, row, 1);
    grid->addWidget(Command2, row++, 2);
    grid->addWidget(new QLabel("Brokerage On", frame), row, 0);
    grid->addWidget(Combo6, row, 1);
    grid->addWidget(new QLabel("Brok. Type", frame), row, 2);
    grid->addWidget(Combo1, row, 3);
    grid->addWidget(Combo2, row++, 4);
    grid->addWidget(new QLabel("Instrument Type", frame), row, 0);
    grid->addWidget(Combo3, row++, 1);
    grid->addWidget(new QLabel("Date Range", frame), row, 0);
    grid->addWidget(Combo5, row, 1);
    grid->addWidget(Command7, row, 2);
    grid->addWidget(Text9, row, 3);
    grid->addWidget(Text8, row++, 4);
    grid->addWidget(new QLabel("Fixed Brok*", frame), row, 0);
    grid->addWidget(Text4, row, 1);
    grid->addWidget(new QLabel("Fixed Brok(Sale)", frame), row, 2);
    grid->addWidget(Text7, row++, 3);
    grid->addWidget(new QLabel("Fix Min(In Rs.)", frame), row, 0);
    grid->addWidget(Text5, row, 1);
    grid->addWidget(new QLabel("Expiry Brok.", frame), row, 2);
    grid->addWidget(Text6, row++, 3);
    layout->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    Command6 = captionButton(this, "Command6", "&Save");
    Command5 = captionButton(this, "Command5", "&Delete");
    Command4 = captionButton(this, "Command4", "&Refresh");
    Command3 = captionButton(this, "Command3", "&Exit");
    Command8 = captionButton(this, "Command8", "&Help");
    for (QPushButton* b : {Command6, Command5, Command4, Command3, Command8}) buttons->addWidget(b);
    layout->addLayout(buttons);

    Option1->setChecked(true);
    kindChosen();
    Combo3->setEditText("AllTyp");
    Combo6->setCurrentText("Unit");
    try {
        FillExchangeCombo(s_, Combo4);
        Combo4->setCurrentIndex(Combo4->findText(s_.exchange));
        // Without the right the window only shows slabs.
        const bool mayChange = CanChangeSlabs(s_);
        for (QWidget* w : std::initializer_list<QWidget*>{Command6, Command5}) w->setEnabled(mayChange);
        m_save->setEnabled(mayChange);
    } catch (const DbError& e) {
        for (QWidget* w : std::initializer_list<QWidget*>{Command6, Command5}) w->setEnabled(false);
        m_save->setEnabled(false);
        ShowDbError(s_, e);
    }

    connect(Option1, &QRadioButton::clicked, this, [this] {
        clear();
        Text1->setEnabled(true);
    });
    connect(Option3, &QRadioButton::clicked, this, [this] {
        clear();
        Text1->setEnabled(false);
        Text1->setText("COMMON");
        fillRanges();
    });
    connect(Combo4, &QComboBox::activated, this, [this] { clear(); });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { kindChosen(); });
    connect(Combo2, &QComboBox::currentIndexChanged, this,
            [this] { sideCode_ = Combo2->currentText() == "Single Side" ? "S" : "B"; });
    connect(Combo5, &QComboBox::currentIndexChanged, this, [this] { showRates(); });
    connect(Command1, &QPushButton::clicked, this, &brokslab::pickClient);
    connect(Command2, &QPushButton::clicked, this, &brokslab::pickSymbol);
    connect(Command7, &QPushButton::clicked, this, &brokslab::newSlab);
    connect(Command6, &QPushButton::clicked, this, &brokslab::save);
    connect(m_save, &QAction::triggered, this, [this] {
        if (m_save->isEnabled()) save();
    });
    connect(Command5, &QPushButton::clicked, this, &brokslab::remove);
    connect(Command4, &QPushButton::clicked, this, &brokslab::clear);
    connect(m_ref, &QAction::triggered, this, &brokslab::clear);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command8, &QPushButton::clicked, this, &brokslab::openQuery);
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text4, Text5, Text6, Text9, Combo5}) w->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
}

bool brokslab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == Combo5) fillRanges();
    if (LeftByUser(event)) {
        if (watched == Text1) Text1_LostFocus();
        else if (watched == Text4 || watched == Text5 || watched == Text6) {
            auto* box = static_cast<QLineEdit*>(watched);
            if (!ValidNumber(s_, box)) FocusLater(box);
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// A slab and range as one text, to tell whether the boxes still show the range whose rows were digested.
QString slabShownKey(const SlabKey& k, const QString& range) {
    return QStringList{k.client, k.exchange, k.kind, k.basis, k.symbol, range}.join('\x1f');
}

}  // namespace

SlabKey brokslab::slabOnScreen() const {
    return {Text1->text().trimmed(), Combo4->currentText(), kindCode_, Combo6->currentText(), Text3->text().trimmed()};
}

SlabEntry brokslab::entryOnScreen() const {
    SlabEntry e;
    e.key = slabOnScreen();
    e.range = Combo5->currentText();
    e.rates = {Text4->text(), Text5->text(), Text6->text(), Text7->text()};
    e.instrument = Combo3->currentText();
    e.side = sideCode_;
    e.newFrom = Text9->text();
    e.newTo = Text8->text();
    if (shownFor_ == slabShownKey(e.key, e.range)) e.shown = shown_;
    return e;
}

void brokslab::Text1_LostFocus() {
    const QString code = Text1->text().trimmed();
    if (code.isEmpty()) return;
    RunShowingDbError(s_, [&] {
        if (!PartyExists(s_, code) && !PendingPartyExists(s_, code)) {
            s_.ui().message("Invalid Client Code", "Validate", MsgIcon::Information);
            FocusLater(Text1);
            return;
        }
        Text2->setText(GetPartyName(s_, code));
        fillRanges();
    });
}

bool brokslab::Validate() {
    bool valid = false;
    RunShowingDbError(s_, [&] {
        const QString problem = SlabEntryProblem(s_, entryOnScreen());
        if (!problem.isEmpty()) s_.ui().message(problem, "Validate", MsgIcon::Information);
        valid = problem.isEmpty();
    });
    return valid;
}

void brokslab::kindChosen() {
    const QString kind = Combo1->currentText();
    kindCode_ = kind == "Delivery" ? "DL" : kind == "Same Day" ? "SD" : "NN";
    const bool sameDay = kindCode_ == "SD";
    const QSignalBlocker block(Combo2);
    Combo2->clear();
    if (sameDay) {
        Combo2->addItems({"Single Side", "Both Side"});
        Combo2->setCurrentText("Both Side");
    } else {
        Text7->clear();
    }
    sideCode_ = "B";
    Combo2->setEnabled(sameDay);
    Text7->setEnabled(sameDay);
}

void brokslab::fillRanges() {
    if (Text1->text().trimmed().isEmpty()) return;
    RunShowingDbError(s_, [&] {
        const QStringList ranges = SlabRanges(s_, slabOnScreen());
        {
            const QSignalBlocker block(Combo5);
            Combo5->clear();
            Combo5->addItems(ranges);
            Combo5->setCurrentIndex(static_cast<int>(ranges.size()) - 1);
        }
        showRates();
    });
}

void brokslab::showRates() {
    const std::optional<DateRange> range = rangeOfText(Combo5->currentText());
    std::optional<SlabRates> rates;
    shownFor_.clear();
    shown_.reset();
    if (range) RunShowingDbError(s_, [&] {
        // Taken before the rates are read: a change between the two then refuses the save rather than slipping by.
        const QString stored = ShownSlabRange(s_, slabOnScreen(), *range);
        rates = SlabRatesIn(s_, slabOnScreen(), *range);
        shownFor_ = slabShownKey(slabOnScreen(), Combo5->currentText());
        shown_ = stored;
    });
    const SlabRates shown = rates.value_or(SlabRates{});
    Text4->setText(shown.fixedBrok);
    Text5->setText(shown.fixMin);
    Text6->setText(shown.optionExpiry);
    Text7->setText(shown.fixedBrokSale);
}

void brokslab::newSlab() {
    RunShowingDbError(s_, [&] {
        const SlabKey key = slabOnScreen();
        const std::optional<QDate> latest = LatestSlabEnd(s_, key.client, key.exchange, key.symbol);
        const QString chosen = Combo5->currentText();
        if (latest && chosen.mid(11, 10) != latest->toString(kDateFormat)) {
            s_.ui().message("Latest Date Range Must Be Selected", "Error", MsgIcon::Information);
            return;
        }
        Text9->setEnabled(true);
        Text8->setText(kOpenEndText);
        const std::optional<DateRange> range = rangeOfText(chosen);
        Text9->setText(range ? range->from.addDays(1).toString(kDateFormat) : QString());
    });
}

void brokslab::save() {
    if (!Validate()) return;
    RunShowingDbError(s_, [&] {
        const SlabSaved saved = SaveSlab(s_, entryOnScreen());
        if (saved == SlabSaved::Refused) return;
        if (saved == SlabSaved::ChangedMeanwhile) {
            s_.ui().message("The brokerage of this range was changed on another workstation after it was shown here."
                            " Show it again and make the change once more.",
                            "Error", MsgIcon::Information);
            return;
        }
        if (saved == SlabSaved::NotLatest) {
            s_.ui().message("Latest Date Range Must Be Selected", "Error", MsgIcon::Information);
            return;
        }
        s_.ui().message(saved == SlabSaved::Updated ? "Brokerage Successfully Updated" : "Brokerage Successfully Added",
                        "Confirm", MsgIcon::Information);
        afterAction();
    });
}

void brokslab::remove() {
    const std::optional<DateRange> range = rangeOfText(Combo5->currentText());
    if (Text1->text().trimmed().isEmpty() || !range) return;
    if (!s_.ui().question("Are You Sure", "Confirm", MsgIcon::Question)) return;
    RunShowingDbError(s_, [&] {
        const int deleted = DeleteSlab(s_, slabOnScreen(), *range);
        if (deleted < 0) return;
        s_.ui().message(deleted > 0 ? "Brokerage Details Successfully Deleted" : "No Brokerage Details Found to Delete",
                        "Message", MsgIcon::Information);
        afterAction();
    });
}

void brokslab::clear() {
    for (QLineEdit* box : {Text1, Text2, Text3, Text9, Text8, Text4, Text5, Text6, Text7}) box->clear();
    {
        const QSignalBlocker block(Combo5);
        Combo5->clear();
    }
    Combo1->setCurrentText("Normal");
    kindChosen();
    Combo6->setCurrentText("Unit");
}

void brokslab::afterAction() {
    clear();
    Combo4->setCurrentIndex(Combo4->findText(s_.exchange));
    Option1->setChecked(true);
    clear();
    Text1->setEnabled(true);
}

void brokslab::pickClient() {
    const std::optional<ClientChoice> pick = PickClient(s_, this);
    if (!pick) return;
    Text1->setText(pick->v_client);
    RunShowingDbError(s_, [&] { Text2->setText(GetPartyName(s_, pick->v_client)); });
    fillRanges();
}

void brokslab::pickSymbol() {
    if (const std::optional<QString> symbol = PickSymbol(s_, Combo4->currentText(), this)) Text3->setText(*symbol);
}

void brokslab::openQuery() {
    FOBrokQuery query(s_, this);
    s_.ui().runModal(query);
}

}  // namespace tarvex
