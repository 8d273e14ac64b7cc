#pragma once
// Reading printed PDFs back in tests (poppler's pdftotext and pdfinfo).
#include <QString>
#include <QStringList>
#include <vector>

namespace testenv {

// The text of every page, laid out as on paper.
QString pdfText(const QString &file);

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax; // points from the page's top-left corner
    int page;                      // 1-based
};
std::vector<Word> pdfWords(const QString &file);
const Word *findWord(const std::vector<Word> &words, const QString &text);
// The words printed on the line of the first word `anchor` inside the
// columns of the detail band's `fields` of the report layout file
// `layoutFile`, left to right: a printed row cell by cell, each figure whole.
QStringList printedRow(const QString &pdf, const QString &layoutFile, const QString &anchor, const QStringList &fields);

// The fonts listed by pdffonts.
QString pdfFonts(const QString &file);

// Page sizes in millimetres, "230x127" for every page.
QStringList pageSizes(const QString &file);

} // namespace testenv
