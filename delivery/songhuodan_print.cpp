// Printing the note the model shows: the entry window's 打印预览 and 直接打印.
#include "delivery/geshilist.h"
#include "delivery/noteprint.h"
#include "delivery/songhuodan_p.h"
#include "delivery/songhuodanmodel.h"
#include "platform/report/report.h"

namespace delivery {

// Defined here, where report.h is included, so the class of the object held by Report is complete
// when it is destroyed.
SongHuoDanModel::~SongHuoDanModel() = default;

void SongHuoDanModel::PushButton_Click(int index, QWidget *owner) {
    if (!check_DaYin())
        return;
    // Both choices are cleared first, so a format left over from an earlier print cannot pass for
    // a new one.
    strGeShi.clear();
    XSDanJia.clear();
    GeShiList::jk2(owner, strGeShi, XSDanJia);
    if (strGeShi.isEmpty())
        return;
    // Replaces the report of an earlier print; printEnd is connected before output starts.
    Report.reset(DaYin(nullptr, loadedNote(), strGeShi, XSDanJia));
    QObject::connect(Report.get(), &platform::report::Report::printEnd, [this] { Report_PrintEnd(); });
    if (index == 0)
        Report->preview(owner);
    else
        core::printWithChoice(*Report, owner, detail::kOwner, QStringLiteral("PushButton_Click"));
}

} // namespace delivery
