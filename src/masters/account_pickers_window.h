#pragma once

#include "common/pick_list_window.h"
#include "masters/account_pickers.h"

#include <QString>

#include <optional>

class QComboBox;

namespace tarvex {

class Session;

struct OtherAccountChoice {
    QString ACCODE, ACDES;
    bool operator==(const OtherAccountChoice&) const = default;
};

// "Other Account Help": picks an account that is not a client, by the beginning of its name or by its sub-group.
class Otherachelp : public PickList {
    Q_OBJECT
public:
    explicit Otherachelp(Session& s, QWidget* parent = nullptr);

    // Runs the picker and hands back the choice, or the previous one (kept in s.picks) when closed without one.
    static OtherAccountChoice pick(Session& s, QWidget* parent = nullptr);

    // Lists the accounts of the sub-group chosen in "Groups", whatever the search text.
    void chooseGroup(const QString& group);

    QComboBox* Combo1;

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;

private:
    std::optional<QString> group_;
    QString searchAtGroup_;
};

// "Account Group Help": picks a client-group id of ACGROUP.
class acgrouphelp : public PickList {
    Q_OBJECT
public:
    explicit acgrouphelp(Session& s, QWidget* parent = nullptr);

    // The group id chosen, or the previous one when closed without a choice.
    static QString pick(Session& s, QWidget* parent = nullptr);

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;
};

struct AccountCodeChoice {
    QString clientid, clientname;
    bool operator==(const AccountCodeChoice&) const = default;
};

// "Account Code Help": searches every account, clients included, by the beginning of its name, in a chosen order.
class FrmAccountCodeHelp : public PickList {
    Q_OBJECT
public:
    explicit FrmAccountCodeHelp(Session& s, QWidget* parent = nullptr);

    static AccountCodeChoice pick(Session& s, QWidget* parent = nullptr);

    // Builds the query from the search text and the sort order.
    void MAKEQRY();
    // Builds the query, runs it and shows its rows.
    void FillGrid() { refill(); }

    QComboBox* CmbShortOn;
    const AccountCodeQuery& query() const { return query_; }

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;

private:
    AccountCodeQuery query_;
};

}  // namespace tarvex
