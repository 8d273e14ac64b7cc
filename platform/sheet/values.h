#pragma once
// How the workbook readers turn stored values into the texts the user sees:
// shared by the xls and the xlsx reader.
#include "platform/cputime.h"
#include "platform/sheet/reader.h"

#include <QHash>
#include <QString>
#include <vector>

namespace platform::sheet {

// Plain decimal, at most 15 significant digits, no exponent, no grouping, no
// trailing zeros.
QString numberText(double v);
// Whether `written` is a number as numberText writes it (at most 15
// digits, no exponent, no leading or trailing zeros): then it is its own
// text, without the round trip through a double.
bool isPlainNumber(QStringView written);

enum class DateKind { None, Date, Time, DateTime };

// What a number format shows of a number: a date, a time of day, both, or
// neither. Built-in formats are known by their id unless the workbook gives
// its own code for that id.
DateKind dateKindOfCode(const QString &code);
DateKind dateKindOfBuiltin(int id);

// A number shown through the format of kind `kind`; the plain number when the
// serial is no day a spreadsheet can show.
QString serialText(double serial, DateKind kind, bool date1904);

// Excel's own limits: longer texts and format codes are cut to these.
inline constexpr int kMaxCellText = 32767;
inline constexpr int kMaxFormatCode = 255;

// A text cut to kMaxCellText characters (a surrogate pair is not split).
QString cellText(QString text);

// The number formats of a workbook: what each format id shows, and the
// format id of each cell format (XF) index.
class NumberFormats {
public:
    bool date1904 = false;

    // Real workbooks carry some hundreds of either (Excel itself stops at
    // about 250 number formats and 64,000 cell formats).
    static constexpr int kMaxCodes = 4096;
    static constexpr int kMaxXfs = 65536;

    // The workbook's own code for a format id, kept to its first
    // kMaxFormatCode characters. False, keeping nothing, beyond kMaxCodes.
    bool setCode(int id, const QString &code);
    // The next cell format (XF) shows format `formatId`. False beyond kMaxXfs.
    bool addXf(int formatId);

    // A code's kind is worked out at its first use by a cell, once: most
    // codes of a workbook are never used.
    DateKind kindOfXf(int xf) const;
    QString numberText(double v, int xf) const;

private:
    QHash<int, QString> m_codes;
    mutable QHash<int, DateKind> m_kinds;
    std::vector<int> m_xfFormat;
};

QString bookTooLargeText();

// The non-empty cells of one sheet as a reader finds them (row and column
// from 0), turned into a Table at the end.
//
// It also keeps the workbook's one budget, which bounds what any file can
// cost whatever it holds: the work of reading it (every byte of markup or
// record, every token, reference, cell, value, merge step and walk, in units
// of about a nanosecond of this machine's processor) and the memory of what
// is kept (cells, their texts, the shared strings, the table, a file held
// whole). Each reader charges what it does as it does it; once either runs
// out the reader stops and imports nothing, and refusal() says why. As a
// backstop for any work its units miss, a reading also stops once its own
// processor time passes platform::kReadingCpuSeconds (checked as it is
// charged).
class CellGrid {
public:
    // The run is reserved for the most cells a sheet may hold: the memory is
    // only address space until cells fill it, and the run never moves.
    CellGrid(int maxColumns, int maxRows) : m_maxColumns(maxColumns), m_maxRows(maxRows) {
        m_ordered.reserve(size_t(kMaxCells));
    }

    // Work and memory of the worst file admitted: about a second and 200 MB
    // in all, the program's own memory included (measured: see the reader
    // benchmarks and the hostile workbooks of the tests).
    static constexpr qint64 kMaxWork = 1'000'000'000;
    static constexpr qint64 kMaxKept = qint64(200) * 1024 * 1024;
    // Of that, the characters of all texts: filling memory costs time too
    // (about 4 ns a byte on the machine measured), so texts alone may not
    // take all of it.
    static constexpr qint64 kMaxKeptChars = qint64(32) * 1024 * 1024;

    // What the steps cost in work units, set from the table of
    // bench/readercosts.cpp: each kind of work at its worst costs about what
    // plain text costs a unit (within 2 ×): about a nanosecond and a half to
    // two on the machine measured, busy with other work.
    static constexpr qint64 kByteWork = 2;        // a byte of markup or of records, inflating included
    static constexpr qint64 kTokenWork = 4;       // a tag, comment, instruction or CDATA section besides its bytes
    static constexpr qint64 kTextWork = 7;        // a text or attribute value decoded
    static constexpr qint64 kAttributeWork = 4;   // an attribute besides its bytes
    static constexpr qint64 kReferenceWork = 6;   // a character or entity reference, or a _xHHHH_ escape
    static constexpr qint64 kStringItemWork = 65; // a shared string or a cell's own text of a 2007 workbook, kept
    static constexpr qint64 kStringWork = 50;     // a string of a 97-2003 string table besides its bytes
    static constexpr qint64 kKeptCharWork = 4;    // a character of a text kept (a cell's or a shared string's)
    static constexpr qint64 kCellWork = 280;      // a cell placed with its text (the table's memory filled)
    static constexpr qint64 kEmptyCellWork = 60;  // a cell placed without a text (one emptied)
    static constexpr qint64 kValueWork = 150;     // a number shown through numberText, or a date
    static constexpr qint64 kValueCharWork = 1;   // a character of such a number or date, read
    static constexpr qint64 kMergeStep = 8;       // a cell of a merged range looked up
    static constexpr qint64 kWalkStep = 1;        // a held cell passed over by a merge
    static constexpr qint64 kRecordWork = 16;     // a record of a 97-2003 workbook besides its bytes
    // Bytes a kept cell takes besides its text, and a kept text besides its
    // characters.
    static constexpr qint64 kCellBytes = 64;
    static constexpr qint64 kTextBytes = 48;

    // A new text (numbers included) counts against the budget, and one
    // longer than kMaxCellText is cut. False when the cell lies beyond the
    // format's columns or rows, or when the sheet holds too much.
    bool put(int row, int col, const QString &text);
    // A text of the workbook's shared-string table: cut and counted once
    // when the table was read (keepText()), so cells share it.
    bool putShared(int row, int col, const QString &text);
    // Charges `units` of work. False once the budget is spent, or once the
    // reading has taken its allowance of processor time.
    bool spend(qint64 units) {
        m_work += units;
        if (m_work > kMaxWork)
            return fail(bookTooLargeText());
        return ++m_spends < kSpendsPerClock || clock();
    }
    // Counts a text of `chars` characters kept apart from the cells (a
    // shared-string table entry). False beyond the memory budget.
    bool keepText(qint64 chars);
    // Counts memory the reading holds apart from what it keeps (a file
    // read whole). False beyond the memory budget.
    bool hold(qint64 bytes);
    // A merged range shows its first cell's text only. Its work is what it
    // walks: the range, or the held cells when they are fewer.
    bool merge(int firstRow, int lastRow, int firstCol, int lastCol);
    // Fails when the table's rectangle exceeds kMaxCells cells or the
    // format's columns, or its rows do not fit the memory budget. Hands the
    // cells over: the grid is empty afterwards.
    Result toTable(Layout layout);
    const QString &refusal() const { return m_refusal; }
    qint64 work() const { return m_work; }
    qint64 kept() const { return m_kept; }

private:
    // The processor time is looked at once in this many charges.
    static constexpr unsigned kSpendsPerClock = 4096;
    bool clock();
    bool place(int row, int col, const QString &text);
    bool fail(const QString &why);
    bool keep(qint64 bytes, QString (*why)());
    QString *find(quint64 k);
    void remove(quint64 k);
    template <typename F>
    void forEach(F f) const;
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    // Writers put cells in reading order: those come in a run sorted by
    // place (an empty text a removed cell), the others into a hash.
    std::vector<std::pair<quint64, QString>> m_ordered;
    QHash<quint64, QString> m_others;
    qint64 m_held = 0;    // cells with a text
    qint64 m_removed = 0; // emptied cells left in the run
    int m_maxColumns, m_maxRows;
    qint64 m_work = 0;
    unsigned m_spends = 0;
    platform::CpuBackstop m_cpu;
    qint64 m_kept = 0;
    qint64 m_chars = 0;
    QString m_refusal;
};

// Excel's sheet sizes: 97-2003 workbooks, and 2007 workbooks and CSV files
// (which Excel opens into the same sheets).
inline constexpr int kMaxColumnsXls = 256;
inline constexpr int kMaxRowsXls = 65536;
inline constexpr int kMaxColumns = 16384;
inline constexpr int kMaxRows = 1048576;

// A 97-2003 workbook is read whole into memory, and a part of a 2007
// workbook inflates, to at most this much (a sheet at the cell limit takes
// 20 to 50 MB in the usual writers' files).
inline constexpr qint64 kMaxFileBytes = qint64(128) * 1024 * 1024;
// Sheets of a workbook: real ones have some dozens.
inline constexpr int kMaxSheets = 4096;

QString tooLargeText();
QString tooWideText();
QString tooMuchTextText();
QString tooManyMergesText();
QString tooLongText();

} // namespace platform::sheet
