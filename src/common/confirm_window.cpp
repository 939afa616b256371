/*
 * Builds two modal windows and the functions that run them. The first shows the counts of the
 * bills just written together with the trial difference, and its answer decides whether the
 * posting's transaction is committed. The second is a small status box with a picture, a heading
 * and a text, used here to remind the user of expiry trades. Both run through the session's UI
 * object, and the caller reads the answer from the window afterwards.
 */
#include "common/confirm_window.h"

#include "platform/session.h"
#include "platform/db.h"
#include "common/confirm.h"
#include "common/entry_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>


namespace tarvex {

namespace {

// 15 twips to a pixel at the 96 dots per inch the layouts were drawn for.
constexpr int kConfirmTwipsPerPixel = 15;

// The boxes only display figures, so they are read-only. The object name lets a box be found by
// name from outside the class.
QLineEdit* countBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setText("0");
    return box;
}

// Every picture is created hidden at the same spot, so the caller shows just the one it needs; two
// shown together would overlap.
QLabel* picture(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(QApplication::style()->standardIcon(icon).pixmap(32, 32));
    label->setGeometry(16, 8, 32, 32);
    label->hide();
    return label;
}

}  // namespace

// The counts are read once, while the window is being built, so the bills must already be written
// on this session's connection. Nothing refreshes them while the window is open.
MessageFrm::MessageFrm(const Session& s, const QString& tdate_, const QString& exchange, const QString& billType,
                       QWidget* parent)
    : QDialog(parent), tdate(tdate_), EXCHANGE(exchange), BillType(billType) {
    setObjectName("MessageFrm");
    setWindowTitle("Message");

    Text1 = countBox(this, "Text1");
    Text2 = countBox(this, "Text2");
    Text3 = countBox(this, "Text3");
    Text4 = countBox(this, "Text4");
    Text5 = countBox(this, "Text5");
    Text6 = countBox(this, "Text6");
    Text7 = countBox(this, "Text7");
    Text8 = countBox(this, "Text8");
    Text9 = countBox(this, "Text9");
    // The trial difference is not among the counts read here, so its box stays blank, not "0",
    // until setTrialDifference fills it.
    Text1->clear();

    auto* heading = new QLabel("BILL POSTED", this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);

    auto* grid = new QGridLayout;
    // The rows follow this list, not the numbers of the boxes: Text1 comes last. A caption must
    // stay paired with the box that the matching count is written to below.
    const std::pair<const char*, QLineEdit*> lines[] = {
        {"Total No. Clients", Text2},
        {"Brokerage Not Charged on", Text3},
        {"STax on Brok Not Charged on", Text4},
        {"Trxn Tax Not Charged on", Text5},
        {"STax on Trxn tax Not Charged on", Text6},
        {"Stampduty Not Charged on", Text7},
        {"STax on Other Charge Not Charged on", Text8},
        {"No of Clients having BF/CF Position Only", Text9},
        {"TRIAL DIFFERENCE", Text1},
    };
    int row = 0;
    for (const auto& [caption, box] : lines) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }

    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdCancel = new QPushButton("CANCEL", this);
    cmdCancel->setObjectName("cmdCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addWidget(new QLabel("Note : These Taxes can be checked in Bill Summary Report", this));
    layout->addWidget(new QLabel("Click on 'OK' to Post Bill , Click on Cancel to cancel the bill", this));
    layout->addLayout(buttons);

    // Closing the window any other way leaves BILL_OK False: the posting is cancelled.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        BILL_OK = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        BILL_OK = false;
        reject();
    });
    // The window asks before the posting commits: only a press of "OK" answers it, never an Enter typed in a box
    // (OK would otherwise be the window's default button).
    EnterAsTabFilter::installOn(this);

    const BillPostingCounts c = BillPostingSummary(s, tdate, EXCHANGE, BillType);
    Text2->setText(QString::number(c.total));
    Text3->setText(QString::number(c.brokNotCharged));
    Text4->setText(QString::number(c.staxNotCharged));
    Text5->setText(QString::number(c.trxnTaxNotCharged));
    Text6->setText(QString::number(c.staxTrxnNotCharged));
    Text7->setText(QString::number(c.stampNotCharged));
    Text8->setText(QString::number(c.staxOtherNotCharged));
    Text9->setText(QString::number(c.positionsOnly));
}

void MessageFrm::setTrialDifference(const QString& amount) {
    // Zero is judged on the paise, not on the digits shown.
    const Decimal difference = Decimal::fromText(amount);
    Text1->setText(amount);
    // A difference of 0.004 rounds to 0.00 and stays unmarked, while 0.005 or -0.005 rounds to a
    // whole paisa and turns the box red. The box still shows the text as it was given.
    trialMarked_ = !difference.rounded(2, RoundingMode::HalfAwayFromZero).isZero();
    if (trialMarked_) {
        QPalette pal = Text1->palette();
        pal.setColor(QPalette::Base, Qt::red);
        Text1->setPalette(pal);
    } else {
        // An empty palette drops the red of an earlier call, so the method can be called again
        // with a new amount.
        Text1->setPalette(QPalette());
    }
}

// The transaction must be the open one that wrote the bills on this session. True means they are
// committed. On any other answer nothing is committed or rolled back here, and ending the
// transaction is left to the caller.
bool ConfirmBillPosting(Session& s, Transaction& tx, const QString& tdate, const QString& exchange,
                        const QString& billType, const QString& trialDifference) {
    MessageFrm frm(s, tdate, exchange, billType);
    // Set before the window runs, so the difference is on screen when the user decides.
    frm.setTrialDifference(trialDifference);
    s.ui().runModal(frm);
    if (frm.BILL_OK) tx.commit();
    return frm.BILL_OK;
}

FrmMsgBox::FrmMsgBox(QWidget* parent) : QDialog(parent) {
    setObjectName("FrmMsgBox");
    setWindowTitle("Opeartion Status");
    // The labels, pictures and buttons are placed by pixel and no layout moves them, so the window
    // keeps one size.
    setFixedSize(420, 130);

    Pic_OK = picture(this, "Pic_OK", QStyle::SP_DialogApplyButton);
    Pic_Err = picture(this, "Pic_Err", QStyle::SP_MessageBoxCritical);
    Pic_Warn = picture(this, "Pic_Warn", QStyle::SP_MessageBoxWarning);

    Label1 = new QLabel("SUCCESSFUL", this);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setGeometry(64, 8, 340, 20);
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);
    Label2->setGeometry(64, 32, 340, 48);

    Command1 = new QPushButton("OK", this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(224, 92, 88, 28);
    Command2 = new QPushButton("CANCEL", this);
    Command2->setObjectName("Command2");
    Command2->setGeometry(320, 92, 88, 28);

    connect(Command1, &QPushButton::clicked, this, [this] { finish("OK"); });
    connect(Command2, &QPushButton::clicked, this, [this] { finish("Cancel"); });
}

// Both buttons end here. The status is stored before the dialog closes, so it is ready when the
// modal run returns, and the pictures are hidden so that a later showing starts with none. Only
// the exact text "OK" accepts.
void FrmMsgBox::finish(const QString& status) {
    v_status = status;
    Pic_OK->hide();
    Pic_Err->hide();
    Pic_Warn->hide();
    if (status == "OK")
        accept();
    else
        reject();
}

void ShowExpiryTradesReminder(Session& s) {
    FrmMsgBox box;
    // The division gives 16 and 8 pixels, the place where picture() already puts the icon.
    box.Pic_Warn->move(240 / kConfirmTwipsPerPixel, 120 / kConfirmTwipsPerPixel);
    box.Pic_Warn->show();
    box.Label1->setText("INFORMATION");
    box.Label2->setText("Expiry Trades also Exists for this Date. Don't Forget Expiry Billing ");
    // A reminder asks nothing, so only OK is left, and the answer is not read after the window
    // closes.
    box.Command2->hide();
    s.ui().runModal(box);
}

}  // namespace tarvex
