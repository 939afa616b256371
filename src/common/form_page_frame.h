#pragma once

#include "common/form_writer.h"

#include <QString>

#include <functional>

namespace tarvex {

// The page of pre-printed stationery as a layout drives it: a header, a body of counted lines and a foot, then
// the form-feed line. Only body lines are counted, and a page is tested for being full only where the layout
// asks, so a layout that counts one line too many misprints no other layout's pages. A document (one note, one
// bill) starts on a page of its own and numbers its pages from 1.
struct FormPageShape {
    int bodyLimit = 0;  // the page test holds when the counter is at or above it
    int topBlankLines = 0;  // before the header, on every page
    std::function<void(FormWriter&, bool continuation, int pageNumber)> header{};
    std::function<void(FormWriter&, int pageNumber)> foot{};
};

class FormPageFrame {
public:
    enum class Count {
        Tested,    // counted, then the page test
        Counted,   // counted without the test
        Uncounted  // written only
    };

    FormPageFrame(FormWriter& writer, FormPageShape shape);

    // The first page of a document: top blank lines, the header in its first copy, counter 0, page 1.
    void beginDocument();
    // One whole line of the body.
    void line(const QString& text, Count count = Count::Tested);
    // Ends the body line the caller wrote on writer(), counted as `count` says.
    void endLine(Count count = Count::Tested);
    // n empty body lines, each counted as `count` says.
    void blankLines(int n, Count count = Count::Tested);
    // A step of the counter without a line; with Tested, then the page test.
    void step(Count count = Count::Tested);
    // The page test at a limit of the layout's own (the body limit when 0 or less): a full page is broken.
    bool testPage(int limit = 0);
    // Foot, form-feed line, top blank lines, the header in its continuation copy, counter 0.
    void breakPage();
    // The end of a document: an extra step (Uncounted: none; Tested may break the page first), blank lines up
    // to `fillTo` (the body limit when 0 or less), the foot and the form-feed line.
    void endDocument(Count extraStep, int fillTo = 0);

    int counter() const { return counter_; }
    int pageNumber() const { return pageNumber_; }
    FormWriter& writer() { return writer_; }

private:
    void top(bool continuation);
    void close();

    FormWriter& writer_;
    FormPageShape shape_;
    int counter_ = 0;
    int pageNumber_ = 0;
};

}  // namespace tarvex
