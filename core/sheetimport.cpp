/*
 * Gives import windows their mapping widgets, numbered preview headings, a progress callback and a
 * transaction wrapper. The numbers offered for mapping are the grid's own column numbers, with 0
 * left to the corner. Writing uses the shared connection, and a failure reaches the caller only
 * after the open transaction has been settled.
 */
#include "core/sheetimport.h"

#include "core/mainmodule.h"
#include "platform/db.h"
#include "platform/grid/grid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace core::sheetimport {

MappingRow addMappingRow(QGridLayout *grid, int gridRow, QWidget *parent, const QString &caption,
                         const QString &labelName, int index) {
    // With the blank first, a choice's index equals its column number.
    QStringList choices{QString()};
    for (int n = 1; n <= 50; ++n)
        choices << QString::number(n);
    auto *label = new QLabel(caption, parent);
    label->setObjectName(labelName);
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("Combo1_%1").arg(index));
    box->setEditable(true);
    box->addItems(choices);
    box->setCurrentIndex(0);
    grid->addWidget(label, gridRow, 0);
    grid->addWidget(new QLabel(QStringLiteral("第"), parent), gridRow, 1);
    grid->addWidget(box, gridRow, 2);
    grid->addWidget(new QLabel(QStringLiteral("列"), parent), gridRow, 3);
    return {label, box};
}

void numberColumns(platform::Grid *grid, const QString &format) {
    grid->setText(0, 0, format.arg(0));
    for (int c = 1; c <= grid->maxCols(); ++c)
        grid->setHeaderText(c, format.arg(c));
}

std::function<void(int)> readingProgress(QProgressBar *bar) {
    // Holds the bare pointer, so the bar must outlive the returned function.
    return [bar](int permille) {
        if (bar->isHidden()) {
            bar->setRange(0, 1000);
            bar->show();
        }
        bar->setValue(permille);
        // User input stays queued, so a click cannot start something else in the middle of the
        // read.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void writeRows(const std::function<void(platform::Database &)> &rows, bool *keptBefore) {
    // Stays null if getting the connection throws, which leaves the handler nothing to settle.
    platform::Database *db = nullptr;
    try {
        db = &MainModule::db();
        db->begin();
        rows(*db);
        db->commit();
    } catch (...) {
        // The rows before the failing one stay.
        bool kept = true;
        if (db && db->inTransaction()) {
            try {
                db->commit();
            } catch (...) {
                kept = false;
                // A failing rollback is swallowed so that the first error is the one thrown on.
                try {
                    db->rollback();
                } catch (...) {
                }
            }
        }
        if (keptBefore)
            *keptBefore = kept;
        throw;
    }
}

} // namespace core::sheetimport
