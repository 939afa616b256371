/*
 * Builds the query builder dialog and its picker of saved statements, and turns each user action
 * into calls on the catalog, run and save functions. A table choice goes through tabledata and a
 * typed statement through Run, and both end in showResult, which swaps the model behind the grid.
 * New, Open and Save first end a result that is still open, then work on the text box and the
 * state_ they share. The picker leaves its last choice in the session, where Open finds it again.
 */
#include "schema/query_builder_window.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvex {

namespace {

QPushButton* queryPictureButton(QWidget* parent, const QString& name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    // In a QDialog a push button is auto-default unless told otherwise, so Enter could press it.
    // For Exit that would close the window in the middle of typing.
    b->setAutoDefault(false);
    return b;
}

QTableView* readOnlyGrid(QWidget* parent, const QString& name) {
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The input box of Save: the prompt, the title and a proposed answer; nullopt for Cancel.
std::optional<QString> inputBox(Session& s, QWidget* parent, const QString& prompt, const QString& title,
                                const QString& proposed) {
    // The box lives on the stack and owns its widgets, so the answer is copied out before they go.
    // OK on an emptied line gives an empty string, which callers can tell apart from the nullopt
    // of Cancel.
    QDialog box(parent);
    box.setObjectName("InputBox");
    box.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(prompt, &box));
    auto* answer = new QLineEdit(proposed, &box);
    answer->setObjectName("InputText");
    answer->selectAll();
    layout->addWidget(answer);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    if (s.ui().runModal(box) != QDialog::Accepted) return std::nullopt;
    return answer->text();
}

}  // namespace

// Returns true when it has put the capitals in itself, and the caller must then swallow the event
// or the letter would appear twice. Typing "a" inserts "A" and returns true; "A", "5" or an arrow
// key returns false and takes the normal path.
bool TypeUpperCase(QObject* box, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl, Alt and Meta combinations are left alone so that shortcuts keep working.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    const QString upper = text.toUpper();
    if (text.isEmpty() || text == upper) return false;
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->insert(upper);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        // textCursor() returns a copy, but inserting through it edits the document itself and
        // replaces a selection, as ordinary typing does.
        plain->textCursor().insertText(upper);
        return true;
    }
    return false;
}

querybld::querybld(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("querybld");
    setWindowTitle("Query Builder");

    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    QMenu* query = menuBar->addMenu("&Query");
    auto action = [this, query](const QString& name, const QString& text, const QKeySequence& key) {
        QAction* a = query->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the dialog as well as to the menu ties its shortcut to the window,
        // whichever child has the focus.
        addAction(a);
        return a;
    };
    m_new = action("m_new", "New", QKeySequence(Qt::CTRL | Qt::Key_N));
    m_open = action("m_open", "Open", QKeySequence(Qt::CTRL | Qt::Key_O));
    m_save = action("m_save", "Save", QKeySequence(Qt::Key_F9));
    m_run = action("m_run", "Run", QKeySequence(Qt::Key_F5));
    m_exit = menuBar->addAction("&Exit");
    m_exit->setObjectName("m_exit");

    auto* top = new QHBoxLayout;
    auto* lists = new QFormLayout;
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setMinimumWidth(220);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    // The order matters: tabledata reads the position, 1 for Columns, 2 for Indexes and anything
    // else for Rows.
    Combo2->addItems({"Rows", "Columns", "Indexes"});
    lists->addRow("Tables", Combo1);
    lists->addRow("Selection Type", Combo2);
    top->addLayout(lists);
    top->addStretch(1);
    Command1 = queryPictureButton(this, "Command1", "Exit", "Exit");
    top->addWidget(Command1, 0, Qt::AlignTop);
    layout->addLayout(top);

    layout->addWidget(new QLabel("Query Window", this));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName("Text1");
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setTabChangesFocus(true);
    Text1->setFixedHeight(110);
    layout->addWidget(Text1);

    FGrid1 = readOnlyGrid(this, "FGrid1");
    layout->addWidget(FGrid1, 1);
    resize(760, 560);

    // Opening: a new statement, "Rows", an empty query window, "Save" off.
    Combo2->setCurrentIndex(0);
    m_save->setEnabled(false);
    // A failure here is shown and the window still opens, with an empty table list; typed
    // statements do not depend on that list.
    try {
        for (const QueryTable& t : QueryBuilderTables(s_)) Combo1->addItem(t.name, t.relation);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    // A combo box selects its first item as soon as it is filled. Clearing that makes the user
    // choose a table, and tabledata does nothing until then.
    Combo1->setCurrentIndex(-1);

    // activated fires only for a choice by the user, not for setCurrentIndex, and also when the
    // same entry is chosen again, which reads the table afresh.
    connect(Combo1, &QComboBox::activated, this, [this] { tabledata(); });
    connect(Combo2, &QComboBox::activated, this, [this] { tabledata(); });
    // Runs for changes made by the program too, so the text set by Open turns Save on and the
    // clearing in New or Run turns it off.
    connect(Text1, &QPlainTextEdit::textChanged, this, [this] {
        state_.QuerySaved = false;
        m_save->setEnabled(!Text1->toPlainText().isEmpty());
    });
    connect(m_new, &QAction::triggered, this, &querybld::New);
    connect(m_open, &QAction::triggered, this, &querybld::Open);
    connect(m_save, &QAction::triggered, this, &querybld::Save);
    connect(m_run, &QAction::triggered, this, &querybld::Run);
    connect(m_exit, &QAction::triggered, this, &QDialog::reject);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);

    Text1->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
}

querybld::~querybld() {
    // An exception leaving a destructor would end the program, so a failed close stops here.
    try {
        closeResult();
    } catch (const DbError&) {
        // The connection is gone, and the read-only transaction with it.
    }
}

// Accepting, rejecting and closing the window by its frame all come through here. A failed close
// is reported but does not keep the window open.
void querybld::done(int result) {
    try {
        closeResult();
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    QDialog::done(result);
}

bool querybld::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift is not excluded, so Shift+Enter moves the focus as well. The queued call waits for
        // the event loop, by which time returning false has let the text box handle the key.
        if (isEnter(key->key()) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The line break goes in, and then the focus moves on.
            QMetaObject::invokeMethod(
                Text1, [this] { EnterAsTab(Text1, Qt::Key_Return); }, Qt::QueuedConnection);
            return false;
        }
        if (TypeUpperCase(Text1, event)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void querybld::closeResult() {
    if (result_) result_->close();
}

// Throws DbError when the statement fails. The grid then keeps its former model, because the new
// one is attached only after it has been read.
void querybld::showResult(const QString& select, const QVariantList& params) {
    closeResult();
    auto* model = new CursorModel(s_, this);
    try {
        model->open(select, params);
    } catch (const DbError&) {
        delete model;
        throw;
    }
    FGrid1->setModel(model);
    // The old model goes only after the grid has let go of it. On the first result the pointer is
    // null and the delete does nothing.
    delete result_;
    result_ = model;
    FGrid1->setVisible(true);
    // The count is taken from the model because reading can stop at the row limit or, with long
    // texts, earlier at the byte limit.
    if (model->rowsLeftOut())
        s_.ui().message(QString("Only the first %1 rows are shown.").arg(model->rowsKept()), "Query Builder",
                        MsgIcon::Information);
}

void querybld::tabledata() {
    if (Combo1->currentIndex() < 0 || Combo2->currentIndex() < 0) return;
    // The item data holds the catalog's own name; the text on show is the upper-case form and may
    // not match it.
    const QString relation = Combo1->currentData().toString();
    const TableView view = Combo2->currentIndex() == 1   ? TableView::Columns
                           : Combo2->currentIndex() == 2 ? TableView::Indexes
                                                         : TableView::Rows;
    try {
        const CatalogStatement st = TableViewStatement(s_, relation, view);
        showResult(st.sql, st.params);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void querybld::Run() {
    const QString text = Text1->toPlainText();
    if (text.isEmpty()) return;
    UiPort& ui = s_.ui();
    ui.setBusy(true);
    switch (CheckRunText(text, s_.USER)) {
    case RunRefusal::TableOrView:
        ui.message("Table or View does not Exist", "Error", MsgIcon::Exclamation);
        ui.setBusy(false);
        // Only this refusal empties the query window. The other two leave the text for the user to
        // correct.
        Text1->clear();
        return;
    case RunRefusal::MissingExpression:
        ui.message("Missing Expression!", "Error", MsgIcon::Information);
        ui.setBusy(false);
        return;
    case RunRefusal::SecondStatement:
        ui.message("Only one statement can be run at a time!", "Error", MsgIcon::Information);
        ui.setBusy(false);
        return;
    case RunRefusal::None:
        break;
    }
    try {
        showResult(text, {});
        ui.setBusy(false);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

std::optional<QString> querybld::askName() {
    return inputBox(s_, this, "Enter Query Name", "Save Query", "query1");
}

void querybld::Save() {
    const QString text = Text1->toPlainText();
    if (text.isEmpty()) return;
    try {
        // Shares the try with the save, so nothing is stored when the close fails. New goes on
        // after such a failure, and Open gives up.
        closeResult();
        SaveQuery(s_, state_, text, [this] { return askName(); });
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void querybld::New() {
    try {
        closeResult();
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    // The text is cleared only on true; after a save the database refused it stays in the window.
    if (NewQuery(s_, state_, Text1->toPlainText(), [this] { return askName(); })) Text1->clear();
}

void querybld::Open() {
    try {
        closeResult();
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    // Closed without a choice, the picker leaves the statement chosen last in the run.
    const auto& kept = s_.picks.queryhelp;
    // pick changes the kept pair only when a row is chosen, so after a cancel the fallback is the
    // earlier choice.
    const SavedQuery picked = queryhelp::pick(s_, this).value_or(SavedQuery{kept.v_name, kept.v_query});
    Text1->setPlainText(OpenQuery(state_, picked.name, picked.query));
}

namespace {

PickListLayout queryHelpLayout() {
    PickListLayout l;
    l.windowName = "queryhelp";
    l.caption = "Query Help";
    l.gridName = "DataGrid1";
    l.columns = {{"NAME", 1000}, {"QUERY", 5000}};
    l.enterPicks = true;
    l.searchLabel = "Query Name";
    l.searchUpperCase = true;
    return l;
}

}  // namespace

queryhelp::queryhelp(Session& s, QWidget* parent) : PickList(s, queryHelpLayout(), parent) {
    resize(460, 360);
    ready();
}

std::vector<QStringList> queryhelp::listRows(const std::optional<QString>& search) {
    std::vector<QStringList> rows;
    // Without a search the prefix is empty, which lists every saved statement. Each row holds name
    // then query, the order of the column headings and of the positions 0 and 1 that pick reads.
    for (const SavedQuery& q : FindSavedQueries(s_, search.value_or(QString()))) rows.push_back({q.name, q.query});
    return rows;
}

std::optional<SavedQuery> queryhelp::pick(Session& s, QWidget* parent) {
    queryhelp picker(s, parent);
    const std::optional<QStringList> row = picker.run();
    // Leaving before the session's pair is written keeps the previous choice for Open.
    if (!row) return std::nullopt;
    auto& kept = s.picks.queryhelp;
    kept.v_name = row->at(0);
    kept.v_query = row->at(1);
    return SavedQuery{kept.v_name, kept.v_query};
}

}  // namespace tarvex
