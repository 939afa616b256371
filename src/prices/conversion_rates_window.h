#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

namespace tarvex {

class DateBox;
class Session;

// "Conversion Price": the day's euro, yen, pound and dollar rates, and "Update Trade", which puts the stored euro
// and pound rates into the day's currency-future trades as their value factor. Shown without being modal.
class convprice : public QDialog {
    Q_OBJECT
public:
    explicit convprice(Session& s, QWidget* parent = nullptr);

    void Save();         // the floppy-disk button
    void UpdateTrade();  // "Update Trade"

private:
    void loadTypedDate();  // the date box left: the typed date's rates
    void load(const QDate& day);

    Session& s_;
    // The day last shown and its stored row as shown, which a save must still find.
    QDate shownDay_;
    std::optional<QString> shown_;
    DateBox* Text4;
    QLineEdit *Text1, *Text2, *Text3, *Text5;
    QPushButton *Command1, *Command2, *Command3;
};

}  // namespace tarvex
