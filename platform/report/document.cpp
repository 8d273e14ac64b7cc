/*
 * Turns a layout and its rows into pages of positioned items with their texts and images resolved.
 * buildDocument and buildDesignPage each give a one-use Builder a private copy of the input. For a
 * document, run finds the group boundaries, then sends bands in order through place, which breaks
 * pages, to emitBand, which makes one item per control. The design view skips place and stacks
 * each band once. Page numbers come last in both, because the total is known only then. Both paths
 * share the current last page and one set of decoded pictures.
 */
#include "platform/report/document.h"

#include "platform/report/format.h"
#include "platform/report/layoutio.h"
#include "platform/picture.h"
#include "platform/safepath.h"

#include <QFileInfo>
#include <QDir>
#include <algorithm>
#include <cmath>

namespace platform::report {

QStringList Document::texts(int page) const {
    QStringList out;
    // The sign is tested before the cast to size_t below, so a negative or too large page gives an
    // empty list.
    if (page < 0 || page >= int(pages.size()))
        return out;
    for (const Item &it : pages[size_t(page)].items)
        if (!it.text.isEmpty())
            out << it.text;
    return out;
}

// Landscape swaps the sides without looking at which is longer: 21 x 29.7 becomes 29.7 x 21, and a
// paper stored wide would become tall.
QSizeF orientedPageSize(Length width, Length height, Orientation o) {
    return o == Orientation::Landscape ? QSizeF(height.toCm(), width.toCm()) : QSizeF(width.toCm(), height.toCm());
}

namespace {

// Half-open, so Range{2, 3} is row 2 alone. The {-1, -1} of a page without detail rows also counts
// as empty.
struct Range {
    int begin = 0, end = 0; // rows [begin, end)
    bool empty() const { return end <= begin; }
};

class Builder {
public:
    // Keeps references to the input and its layout, so both must outlive the builder, and
    // in.layout must not be null. Null rows are replaced by an empty set, which lets the other
    // methods use m_rows unchecked.
    explicit Builder(const BuildInput &in) : m_in(in), m_l(*in.layout) {
        static const RecordSet none;
        m_rows = in.rows ? in.rows : &none;
        // A given page size is taken as already turned; the layout's orientation applies only when
        // a side of it is zero or negative.
        m_page = in.pageSize.isEmpty() ? orientedPageSize(m_l.page.width, m_l.page.height, m_l.page.orientation)
                                       : in.pageSize;
        m_doc.pageSize = m_page;
        m_doc.title = in.title;
        m_top = m_l.page.marginTop.toCm();
        // The end of the paper above the bottom margin, page footer still included. With a height
        // of 29.7, a margin of 1 and a footer of 1.5, this is 28.7 and content stops at 27.2.
        m_bottom = m_page.height() - m_l.page.marginBottom.toCm();
        m_footerHeight = bandHeight(m_l.pageFooter);
    }

    // Can run only once, since the finished document is moved out of the builder.
    Document run() {
        const int n = m_rows->size();
        computeGroups(n);
        const Range all{0, n};
        startPage();
        place(m_l.reportHeader, all, 0);
        for (int i = 0; i < n; ++i) {
            const int level = firstChangedLevel(i);
            // Groups that end before row i are closed innermost first, with the rows of the group
            // row i - 1 belongs to; a field in the footer shows that group's first row. For group
            // values A, A, B the footer at i = 2 sums rows [0, 2), then the header opens with [2,
            // 3).
            if (i > 0)
                for (int g = int(m_l.groups.size()) - 1; g >= level; --g)
                    place(m_l.groups[size_t(g)].footer, instance(g, i - 1), m_groupStart[size_t(g)][size_t(i - 1)]);
            for (int g = level; g < int(m_l.groups.size()); ++g)
                place(m_l.groups[size_t(g)].header, instance(g, i), i);
            place(m_l.detail, Range{i, i + 1}, i);
        }
        // The loop closes a group only when a later row changes it, so the groups still open after
        // the last row are closed here. Without rows there is no n - 1 to look up.
        if (n > 0)
            for (int g = int(m_l.groups.size()) - 1; g >= 0; --g)
                place(m_l.groups[size_t(g)].footer, instance(g, n - 1), m_groupStart[size_t(g)][size_t(n - 1)]);
        place(m_l.reportFooter, all, 0);
        finishPage();
        resolvePageNumbers();
        return std::move(m_doc);
    }

    DesignPage runDesign() {
        DesignPage out;
        m_doc.pages.emplace_back();
        m_design = true;
        // Summaries cover the first row alone; with no rows the range is empty and fields stay
        // blank.
        const Range first{0, std::min(1, m_rows->size())};
        double y = m_top;
        int number = 0;
        m_l.forEachBand([&](const Band &b) {
            if (b.present) {
                out.bands.push_back({number, y, b.height.toCm()});
                const size_t before = m_doc.pages.back().items.size();
                emitBand(b, y, first, 0);
                // The item offset equals the control's index only because emitBand skips no
                // control while m_design is set.
                for (size_t i = before; i < m_doc.pages.back().items.size(); ++i)
                    out.refs.push_back({number, int(i - before)});
                y += b.height.toCm();
            }
            // Absent bands are counted too, so the number stays the band's position in
            // forEachBand.
            ++number;
        });
        resolvePageNumbers();
        out.size = QSizeF(m_page.width(), std::max(m_page.height(), y + m_l.page.marginBottom.toCm()));
        out.page = std::move(m_doc.pages.back());
        out.tooLargePictures = std::move(m_doc.tooLargePictures);
        return out;
    }

private:
    static double bandHeight(const Band &b) { return b.present && b.visible ? b.height.toCm() : 0.0; }

    // Group instances: where each level's value (or an outer level's) changes.
    void computeGroups(int n) {
        // For each level and row, stores whether a group starts there and the begin and end of the
        // group around it. Starts are carried forward and ends backward. With outer values A, A, B
        // and an inner value that stays the same, the inner starts are 0, 0, 2 and the ends 2, 2,
        // 3.
        const size_t levels = m_l.groups.size();
        m_groupStart.assign(levels, std::vector<int>(size_t(n)));
        m_groupEnd.assign(levels, std::vector<int>(size_t(n)));
        m_newGroup.assign(levels, std::vector<char>(size_t(n), 0));
        for (size_t g = 0; g < levels; ++g) {
            const int col = m_rows->columnIndex(m_l.groups[g].field);
            for (int i = 0; i < n; ++i) {
                // An outer change starts a new inner group even if the inner value repeats. The
                // outer level must therefore be computed first.
                bool changed = i == 0 || (g > 0 && m_newGroup[g - 1][size_t(i)]);
                // A group field that matches no column never changes by itself, so its groups
                // follow the outer level, or span all rows at the outermost.
                if (!changed && col >= 0)
                    changed = m_rows->rows[size_t(i)][size_t(col)].toString() !=
                              m_rows->rows[size_t(i - 1)][size_t(col)].toString();
                m_newGroup[g][size_t(i)] = changed;
                m_groupStart[g][size_t(i)] = changed ? i : m_groupStart[g][size_t(i - 1)];
            }
            for (int i = n - 1; i >= 0; --i)
                m_groupEnd[g][size_t(i)] = (i == n - 1 || m_newGroup[g][size_t(i + 1)]) ? i + 1
                                                                                         : m_groupEnd[g][size_t(i + 1)];
        }
    }
    // A change at one level marks all deeper levels as well, so everything from the result inward
    // restarts. With no change the result is the number of levels, and both group loops in run do
    // nothing.
    int firstChangedLevel(int i) const {
        for (size_t g = 0; g < m_l.groups.size(); ++g)
            if (m_newGroup[g][size_t(i)])
                return int(g);
        return int(m_l.groups.size());
    }
    Range instance(int g, int row) const {
        return Range{m_groupStart[size_t(g)][size_t(row)], m_groupEnd[size_t(g)][size_t(row)]};
    }

    void startPage() {
        m_doc.pages.emplace_back();
        m_y = m_top + bandHeight(m_l.pageHeader);
        m_fresh = true;
        // Negative until the first detail row is placed on this page.
        m_pageRows = Range{-1, -1};
    }

    void finishPage() {
        Range rows = m_pageRows;
        if (rows.begin < 0)
            rows = Range{};
        // Fields in the page header and footer show the page's first detail row, or row 0 when the
        // page has none.
        const int current = rows.empty() ? 0 : rows.begin;
        // The page header is laid out last (its sums need the page's rows) but
        // drawn first.
        auto &items = m_doc.pages.back().items;
        // Taken before the header is added: with 5 content items and 2 header items, the rotation
        // brings items 5 and 6 to the front and keeps the order within both parts.
        const auto contentEnd = std::ptrdiff_t(items.size());
        emitBand(m_l.pageHeader, m_top, rows, current);
        std::rotate(items.begin(), items.begin() + contentEnd, items.end());
        emitBand(m_l.pageFooter, m_bottom - m_footerHeight, rows, current);
    }

    void place(const Band &band, Range scope, int currentRow) {
        if (!band.present || !band.visible)
            return;
        const double h = band.height.toCm();
        // A fresh page never breaks again, so a band taller than the page runs over its end
        // instead of producing empty pages forever, and a break before the first band is ignored.
        // The small tolerance keeps rounding in the added heights from pushing out a band that
        // just fits.
        if (!m_fresh && (band.pageBreakBefore || m_y + h > m_bottom - m_footerHeight + 1e-9)) {
            finishPage();
            startPage();
        }
        emitBand(band, m_y, scope, currentRow);
        m_y += h;
        m_fresh = false;
        // Compared by address, so the detail band must be passed as the layout's own object, not a
        // copy. Only detail rows count for the page's sums; group and report bands do not.
        if (&band == &m_l.detail) {
            if (m_pageRows.begin < 0)
                m_pageRows.begin = currentRow;
            m_pageRows.end = currentRow + 1;
        }
    }

    void emitBand(const Band &band, double top, Range scope, int currentRow) {
        // Repeated from place because finishPage and runDesign call this directly.
        if (!band.present || (!band.visible && !m_design))
            return;
        Page &page = m_doc.pages.back();
        const double left = m_l.page.marginLeft.toCm();
        for (const Control &c : band.controls) {
            if (!c.visible && !m_design)
                continue;
            Item it;
            it.control = c;
            it.rect = QRectF(left + c.x.toCm(), top + c.y.toCm(), c.width.toCm(), c.height.toCm());
            switch (c.type) {
            case ControlType::Text:
                it.text = c.text;
                // Done before page numbers are resolved, so a {page} inside the title is replaced
                // later too.
                it.text.replace(QLatin1String("{title}"), m_in.title);
                break;
            case ControlType::Field:
                it.text = fieldText(c, currentRow);
                break;
            case ControlType::Parameter:
                it.text = parameterText(c);
                break;
            case ControlType::Summary:
                it.text = summaryText(c, scope);
                break;
            case ControlType::Picture:
                it.image = picture(c);
                break;
            case ControlType::Line:
            case ControlType::Rect:
                break;
            }
            page.items.push_back(std::move(it));
        }
    }

    QString fieldText(const Control &c, int row) const {
        const int col = m_rows->columnIndex(c.field);
        // Also covers a report without rows, whose report and page bands still ask for row 0.
        if (col < 0 || row < 0 || row >= m_rows->size())
            return {};
        return formatValue(m_rows->rows[size_t(row)][size_t(col)], c.format);
    }

    QString parameterText(const Control &c) const {
        // The first parameter whose name matches, ignoring case, wins; an unknown name gives an
        // empty text.
        for (const Parameter &p : m_l.parameters)
            if (p.name.compare(c.parameter, Qt::CaseInsensitive) == 0)
                return formatValue(p.value, c.format);
        return {};
    }

    // Count takes in every row of the scope, while the other functions use only cells that read as
    // numbers: for 10, blank text and 20, the count is 3 and the average 15. Without numbers, or
    // with an unknown column, the results are 0.
    QString summaryText(const Control &c, Range scope) const {
        const int col = m_rows->columnIndex(c.field);
        double sum = 0, mn = 0, mx = 0;
        int count = 0, numbers = 0, places = 0;
        for (int i = scope.begin; i < scope.end && col >= 0; ++i) {
            ++count;
            const QVariant &cell = m_rows->rows[size_t(i)][size_t(col)];
            double v = 0;
            if (!toNumber(cell, &v))
                continue;
            // The first number sets both limits; starting from 0 would give a wrong minimum for
            // all-positive figures and a wrong maximum for all-negative ones.
            mn = numbers ? std::min(mn, v) : v;
            mx = numbers ? std::max(mx, v) : v;
            sum += v;
            ++numbers;
            bool minus = false;
            QString decimal;
            // Digits after the point: "12.25" has size 5 and its point at 2, giving 5 - 2 - 1 = 2.
            if (exactDecimal(cell, &minus, &decimal) && decimal.contains(QLatin1Char('.')))
                places = std::max(places, int(decimal.size() - decimal.indexOf(QLatin1Char('.')) - 1));
        }
        // A sum has no more decimals than its figures: the binary remainder
        // of adding doubles is dropped there, and nothing else is changed.
        const QString total = exactSum(sum, places);
        QVariant value;
        switch (c.function) {
        case SummaryFunction::Sum: value = total; break;
        case SummaryFunction::Count: value = count; break;
        case SummaryFunction::Avg: value = numbers ? total.toDouble() / numbers : 0.0; break;
        case SummaryFunction::Min: value = mn; break;
        case SummaryFunction::Max: value = mx; break;
        }
        // Capitals take the plain number and ignore the control's format; without a host function
        // the text is empty.
        if (c.capitals)
            return m_in.capitals ? m_in.capitals(value.toDouble()) : QString();
        return formatValue(value, c.format);
    }

    // sum rounded to `places` decimals, as a plain decimal text without
    // trailing zeros.
    static QString exactSum(double sum, int places) {
        bool minus = false;
        QString decimal;
        if (!exactDecimal(sum, &minus, &decimal))
            return QString::number(sum);
        RoundedDecimal r = roundDecimal(decimal, places);
        while (r.fraction.endsWith(QLatin1Char('0')))
            r.fraction.chop(1);
        // Nothing left after rounding and trimming gives a zero without a minus sign.
        if (r.whole.isEmpty() && r.fraction.isEmpty())
            return QStringLiteral("0");
        return (minus ? QStringLiteral("-") : QString()) + (r.whole.isEmpty() ? QStringLiteral("0") : r.whole) +
               (r.fraction.isEmpty() ? QString() : QLatin1Char('.') + r.fraction);
    }

    // The layout's own pictures: each content decoded once and shared by
    // every control and page that shows it, all of them together within the
    // layout's allowance of pixels and memory.
    QImage picture(const Control &c) {
        // A picture supplied by the host under the control's name comes before the layout's own,
        // even when it is null. It uses none of the allowance and is never reported as too large.
        if (!c.name.isEmpty()) {
            auto it = m_in.pictures.find(c.name.toLower());
            if (it != m_in.pictures.end())
                return it->second;
        }
        if (!c.pictureData.isEmpty()) {
            // The entry stays even when decoding yields no image, so a failed or refused picture
            // is not tried again for each row or page.
            auto [it, fresh] = m_picturesByData.try_emplace(c.pictureData);
            if (fresh)
                it->second = decoded([&] { return platform::picture::fromBytes(c.pictureData, &m_pictureAllowance); });
            return shown(c, it->second);
        }
        if (c.pictureFile.isEmpty())
            return {};
        // Only a file of the layout's own folder: a layout from elsewhere
        // (a downloaded template) names no other file of the machine.
        const QString path = platform::pathInside(m_l.baseFolder, c.pictureFile);
        auto [it, fresh] = m_picturesByFile.try_emplace(path);
        if (fresh)
            it->second = decoded([&] { return platform::picture::fromFile(path, &m_pictureAllowance); });
        return shown(c, it->second);
    }

    // A picture content as decoded once, and whether it was refused for
    // what it would cost.
    struct Decoded {
        QImage image;
        bool tooLarge = false;
    };
    // Whether this read was refused is told by the allowance's counter moving, so the counter has
    // to be noted before reading.
    template <class Read> Decoded decoded(Read read) {
        const int before = m_pictureAllowance.tooLarge;
        QImage image = read();
        return {std::move(image), m_pictureAllowance.tooLarge != before};
    }
    // Every control showing a picture too large is named, once.
    QImage shown(const Control &c, const Decoded &d) {
        if (d.tooLarge) {
            const QString name = !c.name.isEmpty()          ? c.name
                                 : !c.pictureFile.isEmpty() ? c.pictureFile
                                                            : QStringLiteral("（未命名图片）");
            // Names are compared, not controls, so a picture repeated on many pages, or two
            // controls with the same name, gives one entry.
            if (!m_doc.tooLargePictures.contains(name))
                m_doc.tooLargePictures << name;
        }
        return d.image;
    }

    // Only Text controls are searched, so a field value that contains {page} prints as it is. The
    // closing brace keeps {page} from matching inside {pages}, and the order of the two
    // replacements does not matter.
    void resolvePageNumbers() {
        const QString total = QString::number(m_doc.pages.size());
        for (size_t p = 0; p < m_doc.pages.size(); ++p)
            for (Item &it : m_doc.pages[p].items)
                if (it.control.type == ControlType::Text) {
                    it.text.replace(QLatin1String("{page}"), QString::number(p + 1));
                    it.text.replace(QLatin1String("{pages}"), total);
                }
    }

    const BuildInput &m_in;
    const Layout &m_l;
    const RecordSet *m_rows = nullptr;
    Document m_doc;
    QSizeF m_page;
    double m_top = 0, m_bottom = 0, m_footerHeight = 0, m_y = 0;
    bool m_fresh = true;
    bool m_design = false; // hidden bands and controls too
    Range m_pageRows;
    std::vector<std::vector<int>> m_groupStart, m_groupEnd;
    std::vector<std::vector<char>> m_newGroup;
    std::map<QByteArray, Decoded> m_picturesByData;
    std::map<QString, Decoded> m_picturesByFile;
    // One allowance for the whole build, so earlier pictures reduce what is left for later ones.
    platform::picture::Allowance m_pictureAllowance{kMaxLayoutPicturePixels, kMaxLayoutPictureBytes};
};

} // namespace

// An empty list still gives the leading words, so there should be at least one name.
QString tooLargePicturesText(const QStringList &names) {
    return QStringLiteral("图片太大，没有显示：") + names.join(QStringLiteral("、"));
}

Document buildDocument(const BuildInput &in) {
    static const Layout empty;
    // The copy can be given the empty layout when none is set, and it lives until run has
    // returned, as the builder's references require.
    BuildInput copy = in;
    if (!copy.layout)
        copy.layout = &empty;
    return Builder(copy).run();
}

DesignPage buildDesignPage(const BuildInput &in) {
    static const Layout empty;
    BuildInput copy = in;
    if (!copy.layout)
        copy.layout = &empty;
    return Builder(copy).runDesign();
}

} // namespace platform::report
