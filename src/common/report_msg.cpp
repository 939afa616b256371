#include "common/report_msg.h"

#include "platform/session.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/error_reporter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

const QString kTable = QStringLiteral("REPORTMSG");

}  // namespace

QStringList ReportTypes() {
    return {QStringLiteral("Financial Ledger"), QStringLiteral("Net Position"), QStringLiteral("Bill"),
            QStringLiteral("Email Body")};
}

void EnsureReportMsgTable(Session& s) {
    if (TableExistsAny(s, kTable)) return;
    s.con3.exec("CREATE TABLE " + s.table(kTable) + " (REPORTTYPE varchar(50), REPORTFOOTER varchar(1000))");
}

QString ReportFooter(Session& s, const QString& reportType) {
    if (!TableExistsAny(s, kTable)) return {};
    // The table has no key. Saving here keeps one row a kind; among rows written elsewhere the one stored
    // first wins.
    return s.con3.scalarText("SELECT REPORTFOOTER FROM " + s.table(kTable) +
                                 " WHERE REPORTTYPE = $1::text ORDER BY ctid LIMIT 1",
                             {reportType});
}

QString EmailBody(Session& s) {
    const QString body = ReportFooter(s, QStringLiteral("Email Body"));
    return body.isEmpty() ? QStringLiteral("Please Find Attached File") : body;
}

void SaveReportFooter(Session& s, const QString& reportType, const QString& footer) {
    const QString table = s.table(kTable);
    Transaction tx(s.con3);
    // Savers queue here, so two users adding the same new kind do not both insert it.
    s.con3.exec("LOCK TABLE " + table + " IN SHARE ROW EXCLUSIVE MODE");
    const int changed = s.con3.execAffected(
        "UPDATE " + table + " SET REPORTTYPE = $1::text, REPORTFOOTER = $2::text WHERE REPORTTYPE = $1::text",
        {reportType, footer});
    if (changed == 0)
        s.con3.exec("INSERT INTO " + table + " (REPORTTYPE, REPORTFOOTER) VALUES ($1::text, $2::text)",
                    {reportType, footer});
    tx.commit();
}

report::Report ReportMessageList(Session& s) {
    using report::Field;
    using report::Line;
    using report::SumScope;

    report::Report r;
    r.title = QStringLiteral("Report Messages");
    if (TableExistsAny(s, kTable)) {
        const QStringList kinds = ReportTypes();
        r.table = report::ReportTable::fromQuery(
            s.con3,
            "SELECT REPORTTYPE, REPORTFOOTER FROM " + s.table(kTable) +
                " ORDER BY CASE REPORTTYPE WHEN $1::text THEN 1 WHEN $2::text THEN 2 WHEN $3::text THEN 3"
                " WHEN $4::text THEN 4 ELSE 5 END, REPORTTYPE, ctid",
            {kinds[0], kinds[1], kinds[2], kinds[3]});
    } else {
        r.table = report::ReportTable({{QStringLiteral("REPORTTYPE")}, {QStringLiteral("REPORTFOOTER")}});
    }

    report::Layout& l = r.layout;
    l.cpi = 12;
    l.width = 80;
    l.pageHeader = {
        Line{Field::text(s.CompanyName, 0, 80).centred().strong()},
        Line{Field::text(QStringLiteral("Report Messages"), 0, 80).centred()},
        Line{Field::pageNumber(60, 20).right()},
        Line{Field::fill(QLatin1Char('-'), 0, 80)},
        Line{Field::text(QStringLiteral("Report Type"), 0, 20), Field::text(QStringLiteral("Report Message"), 22, 58)},
        Line{Field::fill(QLatin1Char('-'), 0, 80)},
    };
    l.detail = {
        Line{Field::value(QStringLiteral("REPORTTYPE"), 0, 20), Field::value(QStringLiteral("REPORTFOOTER"), 22, 58).wrapped()},
        Line{},
    };
    l.reportFooter = {
        Line{Field::fill(QLatin1Char('-'), 0, 80)},
        Line{Field::text(QStringLiteral("Report Types :"), 0), Field::count(SumScope::Report, 15, 5).left()},
    };
    return r;
}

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
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    try {
        EnsureReportMsgTable(s_);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    Combo1->setCurrentText(QStringLiteral("Financial Ledger"));
    showFooter();
    connect(Combo1, &QComboBox::currentIndexChanged, this, &ReportMsg::showFooter);
}

bool ReportMsg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F9) {
        save();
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
        return;
    }
    ui.message(QStringLiteral("Report Message Successfully Saved"), QStringLiteral("Message"), MsgIcon::Information);
}

}  // namespace tarvex
