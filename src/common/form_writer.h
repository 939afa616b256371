#pragma once

#include "common/text_report.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string_view>

namespace tarvex {

// Text for pre-printed stationery (cheques, contract notes, bills): each piece of data goes to a fixed line and
// column of the form, so nothing may move it. Lines and columns count from 1, on the page being written. Data is
// Windows-1252, one byte a character, and loses its control characters, line breaks too: a name holding a line
// break or an escape sequence neither shifts the form nor drives the printer. Blanks are written as placed, at a
// line's end too; lines end with CR LF; printer codes take no column.
class FormWriter {
public:
    // linesPerPage 0: one unbroken text, never full.
    explicit FormWriter(int linesPerPage = 0);

    void setCondensed(bool on) { report_.setCondensed(on); }

    // Data at a line and a column: lines are ended and blanks written up to it. A place behind the writer (an
    // earlier line, or a column already written on this line) is a fault of the layout: std::invalid_argument.
    void put(int line, int column, const QString& data);
    // Data where the writer stands, the line left open.
    void text(QStringView data);
    void text(const QString& data) { text(QStringView(data)); }
    // A printer code (printer_code), where the writer stands.
    void code(std::string_view printerCode);
    // n blanks, the line left open; n below 1 writes nothing.
    void skip(int n);
    // Ends the line being written; count > 1 ends it and adds count - 1 empty lines; below 1 writes nothing.
    void endLine(int count = 1);
    // The form-feed line that ends the page (an open line is ended first).
    void endPage();

    int line() const { return report_.linesOnPage() + 1; }  // the line being written on this page
    int column() const { return column_ + 1; }              // where the next character goes
    int pagesEnded() const { return report_.pagesEnded(); }
    bool empty() const { return report_.empty(); }

    QByteArray bytes() const { return report_.bytes(); }
    // Through a save file: the whole text or, on failure, the file as it was.
    bool save(const QString& path, QString* error = nullptr) const { return report_.save(path, error); }

private:
    TextReport report_;
    int column_ = 0;
};

}  // namespace tarvex
