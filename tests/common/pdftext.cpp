/*
 * Reads PDFs back by running poppler's command line tools and parsing what they print. A tool that
 * is missing or fails raises no error: its output is empty, and so is the text or list made from
 * it. A printed row is found by geometry, joining the column positions of a report layout with the
 * word boxes of the PDF, both in points from the page's top-left corner.
 */
#include "tests/common/pdftext.h"

#include "platform/report/layoutio.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace testenv {

namespace {
constexpr double kPtPerCm = 72.0 / 2.54;

// Waits at most 30 seconds; the exit code is not looked at, so callers judge by the output alone.
QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

QString pdfText(const QString &file) {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

std::vector<Word> pdfWords(const QString &file) {
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    std::vector<Word> words;
    int page = 0;
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    // The pattern matches page starts as well as words, in document order, so counting the starts
    // gives each word its page.
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page")))
            ++page;
        else
            words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(3).toDouble(), m.captured(4).toDouble(), page});
    }
    return words;
}

// The pointer leads into `words` and holds only while that vector lives unchanged.
const Word *findWord(const std::vector<Word> &words, const QString &text) {
    for (const Word &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

QStringList printedRow(const QString &pdf, const QString &layoutFile, const QString &anchor, const QStringList &fields) {
    const platform::report::Layout layout = platform::report::readLayoutFile(layoutFile);
    std::vector<std::pair<double, double>> columns; // left and right edges, points
    for (const QString &field : fields)
        for (const auto &c : layout.detail.controls)
            if (c.field == field) {
                // Controls are placed from the left margin, words from the paper's edge. With a
                // margin of 1 cm and x of 2 cm the column starts at 3 × 28.35 = 85 points.
                const double left = (layout.page.marginLeft + c.x).toCm() * kPtPerCm;
                columns.emplace_back(left, left + c.width.toCm() * kPtPerCm);
            }
    // A field without a control, or with several, makes the counts differ; the message comes back
    // as the row, so a comparing test shows it.
    if (columns.size() != size_t(fields.size()))
        return {QStringLiteral("<a field is no column of %1>").arg(layoutFile)};
    const std::vector<Word> words = pdfWords(pdf);
    const Word *at = findWord(words, anchor);
    if (!at)
        return {QStringLiteral("<no %1 printed>").arg(anchor)};
    const double line = (at->yMin + at->yMax) / 2;
    std::vector<const Word *> row;
    for (const Word &w : words) {
        const double x = (w.xMin + w.xMax) / 2;
        // A word belongs to the line if its middle lies within half the anchor's height of the
        // anchor's middle: for an anchor from 100 to 110, between 100 and 110. Its horizontal
        // middle must fall in a wanted column.
        if (w.page == at->page && std::abs((w.yMin + w.yMax) / 2 - line) < (at->yMax - at->yMin) / 2 &&
            std::any_of(columns.begin(), columns.end(), [x](const auto &c) { return x >= c.first && x <= c.second; }))
            row.push_back(&w);
    }
    std::sort(row.begin(), row.end(), [](const Word *a, const Word *b) { return a->xMin < b->xMin; });
    QStringList out;
    for (const Word *w : row)
        out << w->text;
    return out;
}

QString pdfFonts(const QString &file) { return run(QStringLiteral("pdffonts"), {file}); }

QStringList pageSizes(const QString &file) {
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         QStringLiteral("99"), file});
    QStringList out;
    static const QRegularExpression re(QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"));
    for (auto it = re.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        // Points to whole millimetres: 652 / 28.35 × 10 rounds to 230. Pages after the 99th are
        // not asked for.
        out << QStringLiteral("%1x%2")
                   .arg(qRound(m.captured(1).toDouble() / kPtPerCm * 10))
                   .arg(qRound(m.captured(2).toDouble() / kPtPerCm * 10));
    }
    return out;
}

} // namespace testenv
