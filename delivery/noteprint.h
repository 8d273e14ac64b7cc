#pragma once
// Printing one delivery note through the chosen print format: the report of
// the note (DaYin) and what its Initialize sets (Report_Initialize). Every
// printing window (entry window, list, batch list) holds its own report and
// calls these.
#include "delivery/noterecord.h"

#include <QString>

class QObject;
namespace platform::report { class Report; }

namespace delivery {

// A new report of that note (number trimmed), child of parent: the layout
// file of the format in the template folder, the print query with prices
// unless XSDanJia is "-1", the note's lines by ascending 序号, and
// Report_Initialize on its Initialize. A missing layout gives an empty
// report; so does a note deleted meanwhile, never another note under its
// number.
platform::report::Report *DaYin(QObject *parent, const NoteRef &note, const QString &strGeShi,
                                const QString &XSDanJia);

// Title "送货单" and the company header when the company row exists (a Null
// column alone leaves the layout's text; the logo from the stored bytes into
// LOGOIMAGE); always the number formats of 数量 (quantities as stored, in
// at least 数量格式, and their sums too), 单价, 金额 and 小写金额值;
// 大写金额值 and 小写金额值 hidden when XSDanJia is "-1". Names the layout
// lacks are skipped.
void Report_Initialize(platform::report::Report &report, const QString &XSDanJia);

} // namespace delivery
