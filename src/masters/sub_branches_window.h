#pragma once

#include "common/master_form_window.h"
#include "common/pick_list_window.h"
#include "masters/sub_branches.h"

#include <QDialog>
#include <QString>

#include <optional>

namespace tarvex {

class Session;

// "Sub Branch Detail": adds, changes and deletes the sub-branches of a branch.
class subbrmaint : public MasterForm {
    Q_OBJECT
public:
    explicit subbrmaint(Session& s, QWidget* parent = nullptr);

    // Shows the sub-branch of the two code boxes; without one the boxes keep what they hold.
    void showbrdata();
    // Empties every box but "Branch Code" and sets "Enable" to "N".
    void REF();

    void Save();
    void Delete();
    void Refresh();

private:
    SubBranchForm readForm() const;
    void showForm(const SubBranchForm& form);
    void openBranchPicker();
    void openSubBranchPicker();
};

// "Sub Branch Help ": picks a sub-branch of a branch, listed by the beginning of its name.
class subbranchhelp : public PickList {
    Q_OBJECT
public:
    // An empty branch lists the sub-branches of every branch.
    explicit subbranchhelp(Session& s, QString branch = {}, QWidget* parent = nullptr);
    explicit subbranchhelp(Session& s, QWidget* parent) : subbranchhelp(s, {}, parent) {}

    // Runs the picker; a choice is also kept in s.picks.subbranchhelp.SubBranch, which callers show when the picker
    // was closed without one.
    static std::optional<QString> pick(Session& s, const QString& branch, QWidget* parent = nullptr);

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;

private:
    QString branch_;
};

}  // namespace tarvex
