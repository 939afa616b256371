#pragma once

#include "common/data_lock.h"
#include "platform/session.h"

#include <QDate>
#include <QString>

#include <optional>

#include <gtest/gtest.h>

namespace tarvex::test {

// A change of the lock date to `day`, made on `other` while a posting stands at its question, is refused naming
// the run (its text starts with `refusalStart`); with the run committed, the change goes through. `post` runs the
// posting with the question it is handed and returns the posting's end.
template <class Post>
void ExpectLockDateChangeRefusedWhileTheRunStands(Session& other, const QString& exchange, const QDate& day,
                                                  const QString& refusalStart, Post post) {
    std::optional<bool> changeHeld;
    QString refusal;
    const auto end = post([&](const QString&) {
        const LockDateChange change(other, exchange, day);
        changeHeld = change.held();
        refusal = change.refusal();
        return true;
    });
    ASSERT_TRUE(end.committed) << end.message.text.toStdString();
    ASSERT_TRUE(changeHeld.has_value());
    EXPECT_FALSE(*changeHeld);
    EXPECT_TRUE(refusal.startsWith(refusalStart)) << refusal.toStdString();
    EXPECT_TRUE(LockDateChange(other, exchange, day).held());
}

}  // namespace tarvex::test
