/*
 * Builds the start-up picture and three small dialogs out of labels, read-only boxes and buttons.
 * The start-up picture is made without the firm's texts, and its setters fill them in afterwards.
 * The about dialog reads the firm's text from the database once, while it is built, and keeps the
 * session reference for its menu entry and system information button, which act later. That menu
 * entry opens the shortcut list through the session's ui(), while the information dialog shows
 * values taken at the moment it is built.
 */
#include "app/about_window.h"

#include "platform/session.h"
#include "platform/connection.h"
#include "platform/program_folder.h"
#include "common/controls_window.h"
#include "common/exchange_params.h"
#include "version.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The parent owns the line, so a caller can pass the result straight to a layout and need not
// delete it.
QFrame* ruling(QWidget* parent, const QString& name) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    return line;
}

}  // namespace

// Joins the three numbers with dots, so 1, 0 and 1 give "1.0.1". The word "Version" is not part of
// the result; the about dialog puts it in front.
QString programVersionText() {
    return QString("%1.%2.%3").arg(TARVEX_VERSION_MAJOR).arg(TARVEX_VERSION_MINOR).arg(TARVEX_REVISION);
}

FrmAboutNew::FrmAboutNew(QWidget* parent) : QWidget(parent) {
    setObjectName("FrmAboutNew");
    // A child widget does not fill its own background by default, so without this the Window
    // colour set below would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 236, 252));
    setPalette(p);

    Image1 = plainLabel(this, "Image1");
    const QString logo = programFile("logo.BMP");
    // Without the logo file the label stays empty and the window still opens. The width follows
    // the height in proportion: a picture of 400 by 200 is shown as 192 by 96.
    if (QFileInfo::exists(logo)) Image1->setPixmap(QPixmap(logo).scaledToHeight(96, Qt::SmoothTransformation));
    Label1 = plainLabel(this, "Label1");
    QFont big = Label1->font();
    // Relative to the label's own font, so it follows the desktop's setting: 9 points become 17.
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    Label1->setFont(big);
    Label2 = plainLabel(this, "Label2");
    Label3 = plainLabel(this, "Label3", "Tarvex Software Services");
    Picture1 = plainLabel(this, "Picture1");
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    // Both stay hidden until setSupplierVisible(true). A hidden widget takes no room in the
    // layout, so the contacts then follow directly below the first ruling.
    Label3->hide();
    Picture1->hide();
    Label4 = plainLabel(this, "Label4");
    Label4->setStyleSheet("color: #a00000;");

    // Has no parent here; addLayout below hands it to the window's main layout, which then owns
    // it.
    auto* contacts = new QFormLayout;
    contacts->addRow(plainLabel(this, "Label9", "Support Lines:"), plainLabel(this, "Label12", "+91 22 4000 1200, +91 22 4000 1201"));
    contacts->addRow(plainLabel(this, "Label7", "Marketing Lines:"), plainLabel(this, "Label11", "+91 22 4000 1300"));
    contacts->addRow(plainLabel(this, "Label10", "Email Us:"), plainLabel(this, "Label8", "support@tarvex.example, sales@tarvex.example"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(ruling(this, "Line1"));
    layout->addWidget(Picture1);
    layout->addWidget(Label3);
    layout->addLayout(contacts);
    layout->addWidget(ruling(this, "Line2"));
    layout->addWidget(Label4);
    // Takes up the spare height, so the labels stay together at the top when the window grows.
    layout->addStretch();
}

void FrmAboutNew::setFirmName(const QString& name) { Label1->setText(name); }
void FrmAboutNew::setFirmAddress(const QString& address) { Label2->setText(address); }
void FrmAboutNew::setSupplierVisible(bool visible) {
    Label3->setVisible(visible);
    Picture1->setVisible(visible);
}
void FrmAboutNew::setNotice(const QString& notice) { Label4->setText(notice); }

frmAbout::frmAbout(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("frmAbout");
    setWindowTitle("About Tarvex");
    auto* menu = new QMenuBar(this);
    QAction* shortcuts = menu->addAction("Shortcuts");
    shortcuts->setObjectName("m_shortcut");
    connect(shortcuts, &QAction::triggered, this, [this] {
        // The list is a local that ends with this handler, so runModal must not return before the
        // dialog is closed. Its parent does not delete it a second time, because a destroyed child
        // takes itself off its parent's list.
        FrmShortCuts list(this);
        s_.ui().runModal(list);
    });

    auto* picIcon = plainLabel(this, "picIcon");
    picIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* title = plainLabel(this, "lblTitle", "Tarvex");
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    auto* description = plainLabel(this, "lblDescription",
                              "The back office of commodity derivatives brokers: trades, bills, margins and books.");
    auto* version = plainLabel(this, "lblVersion", "Version " + programVersionText());

    auto* frame = new QGroupBox(this);
    auto* firm = plainLabel(frame, "Label2");
    // Only DbError is held back, so that the dialog opens without a database; an exception of
    // another type still leaves the constructor.
    try {
        firm->setText(s.con3.scalarText(FirstParaRowQuery(s, "COMPANY")));
    } catch (const DbError&) {
        // Not connected: the frame stays empty.
    }
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(firm);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOK");
    // Enter presses OK, unless the focus is on the other button, which a dialog then treats as the
    // default.
    ok->setDefault(true);
    auto* sysInfo = new QPushButton("&System Info...", this);
    sysInfo->setObjectName("cmdSysInfo");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(sysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(picIcon);
    layout->addWidget(title);
    layout->addWidget(description);
    layout->addWidget(version);
    layout->addWidget(frame);
    layout->addWidget(sysInfo, 0, Qt::AlignRight);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

// The desktop's system information tool, when one is installed.
void frmAbout::StartSysInfo() {
    // The tools are tried in this order, and the first that is both found and started ends the
    // search. One that is found but does not start passes the turn to the next, so the message
    // comes only after all four. A detached tool keeps running when the program ends.
    for (const char* tool : {"hardinfo", "gnome-system-monitor", "ksysguard", "xfce4-taskmanager"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        if (!path.isEmpty() && QProcess::startDetached(path, {})) return;
    }
    s_.ui().message("System Information Is Unavailable At This Time");
}

FrmShortCuts::FrmShortCuts(QWidget* parent) : QDialog(parent) {
    setObjectName("FrmShortCuts");
    setWindowTitle("Software Shortcuts");
    auto* layout = new QFormLayout(this);
    // Text for display only: a row added here binds no key.
    const std::pair<const char*, const char*> keys[] = {{"F3", "Client Help"},    {"F4", "Contract Help"},
                                                        {"F7", "Export Report"},  {"F8", "Show (Tabular)"},
                                                        {"F9", "Save/Proceed"},   {"F11", "View Report"},
                                                        {"F12", "Dos Print"}};
    for (const auto& [key, meaning] : keys) layout->addRow(new QLabel(key, this), new QLabel(meaning, this));
}

Information::Information(Session& s, QWidget* parent) : QDialog(parent) {
    setObjectName("Information");
    setWindowTitle("Information");
    auto* layout = new QFormLayout(this);
    // Adds one captioned row. A read-only box, unlike a plain label, lets the user select and copy
    // the value without changing it.
    auto fact = [this, layout](const QString& caption, const QString& value, const QString& name) {
        auto* box = new QLineEdit(value, this);
        box->setObjectName(name);
        box->setReadOnly(true);
        box->setMinimumWidth(320);
        layout->addRow(caption, box);
    };
    fact("Database Name", shownDataSource(s.comdb), "Text1");
    fact("Machine IP", s.MachineIp, "Text2");
    fact("Program Folder", programFolder(), "Text3");
    auto* exit = new QPushButton("Exit(Esc)", this);
    exit->setObjectName("Command1");
    // Esc also ends a dialog through reject, so the button and the key do the same.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    layout->addRow(exit);
}

}  // namespace tarvex
