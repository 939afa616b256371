#pragma once

#include <QString>
#include <QStringList>

#include <string>

// A text as std::string, so that a failed EXPECT_EQ prints both texts.
inline std::string str(const QString& s) { return s.toStdString(); }
// Lines joined by line ends, as one std::string.
inline std::string lines(const QStringList& l) { return l.join("\n").toStdString(); }
