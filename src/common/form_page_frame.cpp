/*
 * Drives one document through its pages over a shared FormWriter. beginDocument comes first, then
 * body lines, whose counter decides when testPage breaks the page, and endDocument last. Header
 * and foot write straight to the writer, so their lines never reach the counter.
 */
#include "common/form_page_frame.h"

#include <utility>

namespace tarvex {

FormPageFrame::FormPageFrame(FormWriter& writer, FormPageShape shape) : writer_(writer), shape_(std::move(shape)) {}

void FormPageFrame::beginDocument() {
    pageNumber_ = 1;
    top(false);
}

void FormPageFrame::top(bool continuation) {
    writer_.endLine(shape_.topBlankLines);
    if (shape_.header) shape_.header(writer_, continuation, pageNumber_);
    counter_ = 0;
}

void FormPageFrame::close() {
    if (shape_.foot) shape_.foot(writer_, pageNumber_);
    writer_.endPage();
}

void FormPageFrame::line(const QString& text, Count count) {
    writer_.text(text);
    endLine(count);
}

void FormPageFrame::endLine(Count count) {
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
    // With a limit of 60, the line that brings the counter to 60 breaks the page at once, not the
    // line after it.
    if (counter_ < (limit > 0 ? limit : shape_.bodyLimit)) return false;
    breakPage();
    return true;
}

void FormPageFrame::breakPage() {
    // The foot must go out before the number rises, or it would carry the next page's number.
    close();
    ++pageNumber_;
    top(true);
}

void FormPageFrame::endDocument(Count extraStep, int fillTo) {
    step(extraStep);
    const int limit = fillTo > 0 ? fillTo : shape_.bodyLimit;
    // A counter of 42 against a limit of 60 writes 18 blank lines, keeping the foot in its place.
    // If the extra step broke the page, the fill runs on the new page from 0.
    if (counter_ < limit) writer_.endLine(limit - counter_);
    close();
    counter_ = 0;
}

}  // namespace tarvex
