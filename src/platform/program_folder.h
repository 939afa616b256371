#pragma once

#include <QString>

namespace tarvex {

// The program's folder: DBLIST.DBL, logo.BMP, report.txt and the print scripts live here.
// $TARVEX_HOME when set, else the folder of the executable.
QString programFolder();
QString programFile(const QString& name);

}  // namespace tarvex
