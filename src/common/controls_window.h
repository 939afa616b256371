#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QStyle>

#include <vector>

class QAbstractButton;
class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QEvent;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace tarvex {

// Letters the user types arrive in upper (or lower) case; text the program puts into the box stays as it is.
void TypeUpperCase(QLineEdit* box);
void TypeLowerCase(QLineEdit* box);

// The screens these windows were laid out for had 15 twips to a pixel.
int twips(int value);

// A label that shows text from data or from the user (a firm name, a path, a notice): shown as typed, never read
// as markup, so a name holding "<b>" or a link shows those characters.
QLabel* plainLabel(QWidget* parent, const QString& name, const QString& text = {});

QLineEdit* textBox(QWidget* parent, const QString& name, int maxLength = 0);
QLineEdit* passwordBox(QWidget* parent, const QString& name, int maxLength);
// An editable list box takes typed text as its current text but never adds it to the list.
QComboBox* comboBox(QWidget* parent, const QString& name, bool editable = false, const QStringList& items = {});
QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, bool checked = false);
QRadioButton* optionButton(QWidget* parent, const QString& name, const QString& caption);
// A date picker showing dd-mm-yyyy with a calendar to drop down, set to today.
QDateEdit* datePicker(QWidget* parent, const QString& name);
QPushButton* captionButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip = {});
// A button that shows a picture and no caption.
QPushButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap picture,
                           const QString& tip = {});
// A row of buttons at the right, added below what the layout holds.
void addButtonRow(QBoxLayout* layout, const std::vector<QWidget*>& buttons);

// A read-only list of whole rows, with the given headings; the vertical header stays hidden.
QTableWidget* pickGrid(QWidget* parent, const QString& name, const QStringList& headings);
// Writes one text cell, read-only.
void setCell(QTableWidget* grid, int row, int column, const QString& text);
QString cellText(const QTableWidget* grid, int row, int column);


// A box the user left by Tab, Enter or the mouse: not a message box or popup taking the focus for a while.
bool LeftByUser(const QEvent* event);
// Gives the box the focus back once the focus change in progress has finished.
void FocusLater(QWidget* box);

struct MenuCommand {
    QString text;
    QKeySequence shortcut;
    QAbstractButton* repeats = nullptr;  // the window's button the item presses, when it repeats one
};

struct OptionsMenu {
    QMenuBar* bar;
    std::vector<QAction*> actions;  // in the order of the commands
};

// The window's menu bar with its "&Options" menu; each command's shortcut works anywhere in the window.
OptionsMenu addOptionsMenu(QWidget* window, QBoxLayout* layout, const std::vector<MenuCommand>& commands);

}  // namespace tarvex
