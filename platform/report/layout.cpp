/*
 * Walks a layout's bands in paper order and runs the by-name control lookup on that same walk.
 */
#include "platform/report/layout.h"

namespace platform::report {

void Layout::forEachBand(const std::function<void(Band &)> &f) {
    f(pageHeader);
    f(reportHeader);
    for (Group &g : groups)
        f(g.header);
    f(detail);
    // Footers close from the inside out: groups A and B give A header, B header, detail, B footer,
    // A footer.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        f(it->footer);
    f(reportFooter);
    f(pageFooter);
}

void Layout::forEachBand(const std::function<void(const Band &)> &f) const {
    // f sees each band as const, so the cast lets no change through.
    const_cast<Layout *>(this)->forEachBand([&](Band &b) { f(b); });
}

int Layout::forEachControl(const QString &name, const std::function<void(Control &)> &f) {
    int n = 0;
    forEachBand([&](Band &b) {
        for (Control &c : b.controls) {
            // An empty name matches nothing, not the unnamed controls.
            if (!name.isEmpty() && c.name.compare(name, Qt::CaseInsensitive) == 0) {
                f(c);
                ++n;
            }
        }
    });
    return n;
}

bool Layout::hasControl(const QString &name) const {
    return const_cast<Layout *>(this)->forEachControl(name, [](Control &) {}) > 0;
}

Parameter *Layout::findParameter(const QString &name) {
    // The first match wins. The pointer is into the vector and dies when parameters grows.
    for (Parameter &p : parameters)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

} // namespace platform::report
