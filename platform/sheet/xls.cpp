#include "platform/sheet/reader.h"
#include "platform/sheet/values.h"

#include <QFile>
#include <freexl.h>

namespace platform::sheet {

Result readXls(const QString &path, Layout layout) {
    Result res;
    const void *h = nullptr;
    const QByteArray p = QFile::encodeName(path);
    if (freexl_open(p.constData(), &h) != FREEXL_OK) {
        if (h)
            freexl_close(h);
        res.error = QStringLiteral("不是 Excel 97-2003 工作簿");
        return res;
    }
    unsigned int count = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
    int chosen = -1;
    for (unsigned int i = 0; i < count && chosen < 0; ++i) {
        const char *name = nullptr;
        if (layout == Layout::FirstSheet)
            chosen = int(i);
        else if (freexl_get_worksheet_name(h, (unsigned short)i, &name) == FREEXL_OK && name
                 && QString::fromUtf8(name).compare(QLatin1String("Sheet1"), Qt::CaseInsensitive) == 0)
            chosen = int(i);
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (chosen < 0 || freexl_select_active_worksheet(h, (unsigned short)chosen) != FREEXL_OK
        || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
        freexl_close(h);
        res.error = layout == Layout::FirstSheet ? QStringLiteral("工作簿中没有工作表")
                                                 : QStringLiteral("找不到工作表 Sheet1");
        return res;
    }
    CellGrid cells;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                continue;
            QString t;
            switch (v.type) {
            case FREEXL_CELL_INT: t = QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: t = numberText(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: t = QString::fromUtf8(v.value.text_value); break;
            default: break;
            }
            if (!cells.put(int(r), int(c), t)) {
                freexl_close(h);
                res.error = tooLargeText();
                return res;
            }
        }
    }
    freexl_close(h);
    return cells.toTable(layout);
}

} // namespace platform::sheet
