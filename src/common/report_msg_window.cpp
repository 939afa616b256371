/*
 * Edits the footer text stored for each type of report. The constructor prepares the table before
 * showFooter first reads from it, and from then on each change of the combo box loads the text of
 * the newly chosen type, replacing whatever was typed and not saved. save writes the text back
 * under the type selected at that moment. A DbError is shown where it is caught, so the dialog
 * stays open after it.
 */
#include "common/report_msg_window.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/report_msg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

ReportMsg::ReportMsg(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName(QStringLiteral("ReportMsg"));
    setWindowTitle(QStringLiteral("Report Message"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems(ReportTypes());
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    form->addRow(QStringLiteral("Report Type"), Combo1);
    form->addRow(QStringLiteral("Report Message"), Text1);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Save(F9)"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Exit(Esc)"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &ReportMsg::save);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
    // Only widgets that exist by now get the filter, so this loop has to come after the controls
    // are made; a control added later would miss F9.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    try {
        EnsureReportMsgTable(s_);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    // The signal is connected only after this selection and the explicit showFooter, so the first
    // footer loads once, even when this type was already the current one.
    Combo1->setCurrentText(QStringLiteral("Financial Ledger"));
    showFooter();
    connect(Combo1, &QComboBox::currentIndexChanged, this, &ReportMsg::showFooter);
}

bool ReportMsg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F9) {
        save();
        // Returning true ends the key press here, so it reaches neither the control nor
        // keyPressEvent and saves once.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ReportMsg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F9) {
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ReportMsg::showFooter() {
    try {
        Text1->setPlainText(ReportFooter(s_, Combo1->currentText()));
    } catch (const DbError& e) {
        // The footer of the previous type must not stay under the new type, where saving would
        // store it.
        Text1->clear();
        ShowDbError(s_, e);
    }
}

void ReportMsg::save() {
    UiPort& ui = s_.ui();
    if (Text1->toPlainText().isEmpty()) {
        ui.message(QStringLiteral("Report Message is Missing"), QStringLiteral("Validate"), MsgIcon::Information);
        Text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        SaveReportFooter(s_, Combo1->currentText(), Text1->toPlainText());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        // Leaves before the success message; the typed text stays for another try.
        return;
    }
    ui.message(QStringLiteral("Report Message Successfully Saved"), QStringLiteral("Message"), MsgIcon::Information);
}

}  // namespace tarvex
