#pragma once

#include "common/pick_list_window.h"

#include <QString>

#include <optional>

namespace tarvex {

class Session;

// "Branch List": picks a branch code, listed by the beginning of its code.
class BRHELP : public PickList {
    Q_OBJECT
public:
    explicit BRHELP(Session& s, QWidget* parent = nullptr);

    // Runs the picker; a choice is also kept in s.picks.BRHELP.v_brcode, which callers show when the picker was
    // closed without one.
    static std::optional<QString> pick(Session& s, QWidget* parent = nullptr);

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;
};

}  // namespace tarvex
