#pragma once

#include "common/pick_list_window.h"
#include "schema/query_builder.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tarvex {

class Session;

// "Query Builder": the schema's tables, their rows, columns and indexes, and SELECT statements typed by hand,
// kept under short names in QUERYTABLE.
class querybld : public QDialog {
    Q_OBJECT
public:
    explicit querybld(Session& s, QWidget* parent = nullptr);
    ~querybld() override;

    // Shows the chosen table's rows, columns or indexes in the grid.
    void tabledata();
    void Run();
    void Save();
    void New();
    void Open();

    const QueryState& state() const { return state_; }

    QComboBox* Combo1;
    QComboBox* Combo2;
    QPlainTextEdit* Text1;
    QTableView* FGrid1;
    QPushButton* Command1;
    QAction* m_new;
    QAction* m_open;
    QAction* m_save;
    QAction* m_run;
    QAction* m_exit;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the statement through a fresh cursor; on success the grid shows it, on failure the old rows stay.
    void showResult(const QString& select, const QVariantList& params);
    // Ends the grid's cursor, so that the connection is free for other statements.
    void closeResult();
    std::optional<QString> askName();

    Session& s_;
    QueryState state_;
    CursorModel* result_ = nullptr;
};

// "Query Help": the saved statements, listed by the beginning of their name; a click or Enter on one hands it
// back to the query builder.
class queryhelp : public PickList {
    Q_OBJECT
public:
    explicit queryhelp(Session& s, QWidget* parent = nullptr);

    // Runs the picker; a choice is also kept in s.picks.queryhelp, which the query builder takes when the picker
    // was closed without one.
    static std::optional<SavedQuery> pick(Session& s, QWidget* parent = nullptr);

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;
};

// A typed letter becomes its upper case; pasted text keeps its case.
bool TypeUpperCase(QObject* box, QEvent* event);

}  // namespace tarvex
