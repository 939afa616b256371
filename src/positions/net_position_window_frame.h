#pragma once

#include "common/refusal.h"
#include "positions/net_position_export.h"
#include "positions/net_position_options.h"

#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace tarvex {

class Session;

// What the net position windows share: boxes bound to one NetPositionOptions value, so the option interlocks
// hold however a box is set, the date and client boxes' handling, the pickers and the menu. A window makes its
// boxes, says which member each holds (setBoxes), lays them out with the helpers here and gives its own work.
class NetPositionFrame : public QDialog {
    Q_OBJECT
public:
    const positions::NetPositionOptions& options() const { return options_; }

protected:
    using Options = positions::NetPositionOptions;

    // A check box set through the value's operation, shown from its reading, enabled where the value says.
    struct Tick {
        QCheckBox* box = nullptr;
        void (Options::*set)(bool) = nullptr;
        bool (Options::*ticked)() const = nullptr;
        bool (Options::*enabled)() const = nullptr;  // none: always enabled
    };
    struct Boxes {
        std::vector<std::pair<QLineEdit*, QString Options::*>> texts;
        std::vector<std::pair<QComboBox*, QString Options::*>> combos;
        std::vector<Tick> ticks;
        std::vector<std::pair<QCheckBox*, bool Options::*>> plainTicks;  // no interlock touches them
        std::vector<std::pair<QRadioButton*, positions::DateSelection>> dates;
        std::vector<std::pair<QRadioButton*, positions::ReportOrder>> orders;
        std::vector<QLineEdit*> capitals;  // typed in capitals; Enter moves on
    };
    struct Buttons {
        QPushButton *view = nullptr, *dosPrint = nullptr, *exportFile = nullptr, *mail = nullptr, *exit = nullptr,
                    *clientHelp = nullptr, *contractHelp = nullptr, *symbolHelp = nullptr;
    };

    NetPositionFrame(Session& s, QWidget* parent);

    virtual void View() = 0;
    virtual void DosPrint() = 0;
    virtual void Export() = 0;
    virtual void EMail() = 0;

    void setBoxes(Boxes boxes) { boxes_ = std::move(boxes); }
    QLineEdit* box(QString Options::*member) const;
    QComboBox* combo(QString Options::*member) const;

    // The menu of helps and commands at the top of the window.
    void addMenu(QVBoxLayout* layout);
    // "Date Selection": the date choices side by side.
    QGroupBox* dateSelection();
    // From Date From down to Branch and Group, two boxes a row, the client help between the client boxes.
    void addDateAndClientRows(QGridLayout* grid, int& row, QPushButton* clientHelp);
    // The contract and symbol boxes with their helps, on one row across four columns.
    void addPickersRow(QGridLayout* grid, int& row, QPushButton* contractHelp, QPushButton* symbolHelp);
    // "Report Order" beside "Report Options" (the ticks top to bottom, a column each `perColumn`).
    void addOrderAndOptions(QVBoxLayout* layout, const std::vector<QCheckBox*>& ticks, int perColumn);

    // Each box writes its member; ticks and choices go through the value's operations and show it again.
    void bindBoxes();
    void connectButtons(const Buttons& buttons);
    // The value's state into the boxes, without running their handlers again.
    void showOptions();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The date boxes tested as leaving them would, for an action run by a key while a box keeps the focus (the
    // database's mask would read a two-digit year as it stands): normalised, or "Invalid Date" with the focus kept.
    bool datesRead();
    void runWithDates(void (NetPositionFrame::*action)());

    // A run over clients, the window busy meanwhile: its refusal (focusing the box it names, when that is
    // `refusedBox`) or its message.
    void runOverClients(const std::function<Outcome<positions::ClientsRun>()>& run,
                        QString (*message)(const positions::ClientsRun&), QWidget* refusedBox = nullptr);

    Session& s_;
    Options options_;

private:
    void leaveDateFrom();
    void leaveDateTo();
    bool clientBoxRefuses(QLineEdit* box);
    void clientHelp();
    void contractHelp();
    void symbolHelp();

    Boxes boxes_;
    bool showing_ = false;
};

}  // namespace tarvex
