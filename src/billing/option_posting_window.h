#pragma once

#include "billing/posting_window.h"

namespace tarvex {

// "Bill Posting ( Option+Expiry )": picks the exchange, option bill type and dates and runs the day loop of the
// option bill posting.
class Option_Posting : public PostingFrame {
    Q_OBJECT
public:
    explicit Option_Posting(Session& s, QWidget* parent = nullptr);
    ~Option_Posting() override;

    // The day loop ("Proceed(F9)").
    void Command4_Click();
    void TradeDateLeft() override;
    // Leaving the exchange box: the posting date again, with the new exchange's mark-to-market days.
    void ExchangeLeft();

    QPushButton* Command4;
    QCheckBox* Check3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseBillType(bool expiry) override;
    void postingDateAgain();
};

}  // namespace tarvex
