#pragma once

#include "common/pick_list_window.h"

#include <QString>

#include <optional>

class QComboBox;

namespace tarvex {

class Session;

struct WarehouseChoice {
    QString V_Code;      // WAREHOUSEID
    QString v_loaction;  // LOCATION
    bool operator==(const WarehouseChoice&) const = default;
};

// "Warehous Id Help": picks a warehouse, of the exchange v_exchange when it is not empty.
class Warehousehelp : public PickList {
    Q_OBJECT
public:
    explicit Warehousehelp(Session& s, QString v_exchange = {}, QWidget* parent = nullptr);
    explicit Warehousehelp(Session& s, QWidget* parent) : Warehousehelp(s, {}, parent) {}

    // Runs the picker; a choice is also kept in s.picks.Warehousehelp.
    static std::optional<WarehouseChoice> pick(Session& s, const QString& v_exchange, QWidget* parent = nullptr);

protected:
    // At opening every warehouse; after typing, those whose location begins with the text.
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;

private:
    QString v_exchange_;
};

// "Procurement Help": picks a procurement reference. Leaving it by "Close" or Escape hands back nothing, which
// callers take as an empty reference.
class prochlp : public PickList {
    Q_OBJECT
public:
    explicit prochlp(Session& s, QWidget* parent = nullptr);

    static std::optional<QString> pick(Session& s, QWidget* parent = nullptr);

    // Fills the list again with the current search.
    void DispData() { refill(); }

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;

private:
    QComboBox* Combo2;
};

struct SubClientChoice {
    QString v_ISIN;  // DPCODE
    QString V_Code;  // DPACNO
    bool operator==(const SubClientChoice&) const = default;
};

// "Sub Client A/c Help of Main Client": picks a depository sub-account of the account Client.
class subclienthelp : public PickList {
    Q_OBJECT
public:
    explicit subclienthelp(Session& s, QString Client = {}, QWidget* parent = nullptr);
    explicit subclienthelp(Session& s, QWidget* parent) : subclienthelp(s, {}, parent) {}

    // Runs the picker; a choice is also kept in s.picks.subclienthelp.
    static std::optional<SubClientChoice> pick(Session& s, const QString& Client, QWidget* parent = nullptr);

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;

private:
    QString Client_;
};

}  // namespace tarvex
