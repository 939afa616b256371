#include "masters/branch_windows.h"

#include "app/window_registry.h"
#include "masters/brhelp.h"
#include "masters/frm_brmaint.h"
#include "masters/small_pickers_windows.h"
#include "masters/states_windows.h"
#include "masters/sub_branches_windows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace tarvex {

void registerBranchWindows(WindowRegistry& registry) {
    registry.add("brmaint", [](Session& s, QWidget* parent) { return new brmaint(s, parent); });
    registry.add("BRHELP", [](Session& s, QWidget* parent) { return new BRHELP(s, parent); });
    registry.add("Statemst", [](Session& s, QWidget* parent) { return new Statemst(s, parent); });
    registry.add("StateHelp", [](Session& s, QWidget* parent) { return new StateHelp(s, parent); });
    registry.add("subbrmaint", [](Session& s, QWidget* parent) { return new subbrmaint(s, parent); });
    registry.add("subbranchhelp", [](Session& s, QWidget* parent) { return new subbranchhelp(s, parent); });
    registry.add("Warehousehelp", [](Session& s, QWidget* parent) { return new Warehousehelp(s, parent); });
    registry.add("prochlp", [](Session& s, QWidget* parent) { return new prochlp(s, parent); });
    registry.add("subclienthelp", [](Session& s, QWidget* parent) { return new subclienthelp(s, parent); });
}

namespace masters {

namespace {

void typeCase(QLineEdit* box, bool upper) {
    // textEdited comes from the user's typing only, never from setText.
    QObject::connect(box, &QLineEdit::textEdited, box, [box, upper](const QString& text) {
        const QString changed = upper ? text.toUpper() : text.toLower();
        if (changed == text) return;
        const int cursor = box->cursorPosition();
        box->setText(changed);
        box->setCursorPosition(cursor);
    });
}

}  // namespace

void TypeUpperCase(QLineEdit* box) { typeCase(box, true); }
void TypeLowerCase(QLineEdit* box) { typeCase(box, false); }

int twips(int value) { return value / 15; }

QLineEdit* textBox(QWidget* parent, const QString& name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QLineEdit* passwordBox(QWidget* parent, const QString& name, int maxLength) {
    QLineEdit* e = textBox(parent, name, maxLength);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet("lineedit-password-character: 42");
    return e;
}

QPushButton* captionButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!tip.isEmpty()) b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

QPushButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap picture, const QString& tip) {
    QPushButton* b = captionButton(parent, name, {}, tip);
    b->setIcon(QApplication::style()->standardIcon(picture));
    return b;
}

QTableWidget* pickGrid(QWidget* parent, const QString& name, const QStringList& headings) {
    auto* grid = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headings);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid->setItem(row, column, item);
}

QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace masters
}  // namespace tarvex
