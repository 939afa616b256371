#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// One column of a pick list: its heading and its width in twips (0: the grid's standard width).
struct PickColumn {
    QString heading;
    int twips = 0;
};

// Which clicks on the list choose a row.
enum class PickBy {
    AnyCell,    // a click anywhere on the row
    OneColumn,  // a click in PickListLayout::pickColumn only
    Nothing,    // the list only shows rows
};

enum class PickClose {
    Picture,  // a picture button with the tip "Close"
    Caption,  // a button with PickListLayout::closeCaption
    None,     // the window's own close box only
};

enum class PickFocus { Search, Grid, Close };

// What one picker has of its own, apart from its rows.
struct PickListLayout {
    QString windowName;  // the window's object name
    QString caption;
    QString gridName;
    std::vector<PickColumn> columns;
    PickBy pickBy = PickBy::AnyCell;
    int pickColumn = 0;
    // Enter in the list counts as a click on its current cell.
    bool enterPicks = false;

    // Without a label the picker has no search box.
    QString searchLabel;
    QString searchName = "Text1";
    bool searchUpperCase = false;  // typed letters arrive in upper case
    int searchMaxLength = 0;

    PickClose close = PickClose::Picture;
    QString closeCaption;
    PickFocus focus = PickFocus::Search;
};

// The frame of a picker: a search box, a grid and a close button ("Command1"; Esc does the same). The list is
// read again at each change of the search box; a click that chooses closes the picker with that row. A picker
// derives from it, gives its rows, and offers a typed pick function that runs it and hands the choice back.
class PickList : public QDialog {
    Q_OBJECT
public:
    // Shows the picker modally through the UI port; the chosen row's cells (blank for a padding row), or
    // nothing when it was closed without a choice.
    std::optional<QStringList> run();

    // Reads the list again, for the search box's text.
    void refill();
    // Chooses the row when the click is one that chooses.
    void cellClicked(int row, int column);

    QLineEdit* searchBox() const { return search_; }
    QTableWidget* grid() const { return grid_; }

protected:
    PickList(Session& s, PickListLayout layout, QWidget* parent);
    // Ends a picker's constructor, once its own controls are in place: lists the rows, lets Enter move on from
    // box to box and gives the opening focus.
    void ready();

    // The rows to list, one text per column: for the search box's text, or nothing before the box first changed
    // (and for a picker without one).
    virtual std::vector<QStringList> listRows(const std::optional<QString>& search) = 0;
    // How many grid rows show that many rows read; the rest are left blank.
    virtual int gridRowCount(int rowsRead) const { return rowsRead; }

    // Adds a control after the search box, before the close button.
    void addBesideSearch(QWidget* control);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Session& s_;

private:
    PickListLayout layout_;
    QHBoxLayout* top_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* close_ = nullptr;
    bool searched_ = false;
    std::optional<QStringList> choice_;
};

}  // namespace tarvex
