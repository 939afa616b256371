#include "common/form_page_frame.h"

#include <utility>

namespace tarvex {

FormPageFrame::FormPageFrame(FormWriter& writer, FormPageSpec spec) : writer_(writer), spec_(std::move(spec)) {}

void FormPageFrame::beginDocument() {
    pageNumber_ = 1;
    top(false);
}

void FormPageFrame::top(bool continuation) {
    writer_.endLine(spec_.topBlankLines);
    if (spec_.header) spec_.header(writer_, continuation, pageNumber_);
    counter_ = 0;
}

void FormPageFrame::close() {
    if (spec_.foot) spec_.foot(writer_, pageNumber_);
    writer_.endPage();
}

void FormPageFrame::line(const QString& text, Count count) {
    writer_.text(text);
    writer_.endLine();
    step(count);
}

void FormPageFrame::blankLines(int n, Count count) {
    for (int i = 0; i < n; ++i) line({}, count);
}

void FormPageFrame::step(Count count) {
    if (count == Count::Uncounted) return;
    ++counter_;
    if (count == Count::Tested) testPage();
}

bool FormPageFrame::testPage(int limit) {
    if (counter_ < (limit > 0 ? limit : spec_.bodyLimit)) return false;
    breakPage();
    return true;
}

void FormPageFrame::breakPage() {
    close();
    ++pageNumber_;
    top(true);
}

void FormPageFrame::endDocument(Count extraStep, int fillTo) {
    step(extraStep);
    const int limit = fillTo > 0 ? fillTo : spec_.bodyLimit;
    if (counter_ < limit) writer_.endLine(limit - counter_);
    close();
    counter_ = 0;
}

}  // namespace tarvex
