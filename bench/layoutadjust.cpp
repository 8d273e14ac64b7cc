// Dragging a box in the waybill window's layout adjustment, with all 62
// elements shown over the template picture: one pointer move, including the
// repaint it causes, must stay far below a screen frame.
#include "bench/benchenv.h"
#include "core/dbsetup.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "platform/db.h"
#include "platform/fonts.h"
#include "waybill/kuaididan.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

const QString kSample = QStringLiteral("通用快递单(样例)");

struct Program : bench::ProgramFolder {
    Program() {
        // Every element of the layout shown.
        MainModule::db().exec(QStringLiteral("update KD_界面设置 set 显示='1' where 模板名称=?"), {kSample});
    }
};

Program &program() {
    static Program p;
    return p;
}

void send(QWidget *target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// state.range(0): 0 the sample picture, 1 a large scan stretched onto the control.
void BM_DragOneStep(benchmark::State &state) {
    program();
    KuaiDiDan w;
    w.prepare_jk2(kSample);
    if (state.range(0) == 1) {
        QImage scan(3508, 1723, QImage::Format_RGB32); // an A4-wide scan at 300 dpi
        scan.fill(Qt::white);
        for (int y = 0; y < scan.height(); y += 40)
            for (int x = 0; x < scan.width(); ++x)
                scan.setPixel(x, y, qRgb(200, 40, 40));
        w.Image1->setPixmap(QPixmap::fromImage(scan));
    }
    w.show();
    QApplication::processEvents();
    w.TiaoZhengJieMian_Click();
    QApplication::processEvents();
    QLineEdit *box = qobject_cast<QLineEdit *>(w.get_kj_by_tag(QStringLiteral("收件人地址")));
    const QPoint start(5, 5);
    const QPoint globalStart = box->mapToGlobal(start);
    send(box, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Back and forth over 40 pixels, as a hand drags.
        const int dx = (step / 40) % 2 ? 40 - step % 40 : step % 40;
        ++step;
        const QPoint pointer = globalStart + QPoint(dx, dx / 2);
        send(box, QEvent::MouseMove, box->mapFromGlobal(pointer), Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents(); // the repaint of the uncovered and covered areas
    }
    send(box, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    int shown = 0;
    for (QWidget *e : w.Text1)
        shown += w.isShown(e);
    for (QWidget *e : w.CheckBox2)
        shown += w.isShown(e);
    shown += w.isShown(w.Image1);
    state.counters["elements_shown"] = shown;
}
BENCHMARK(BM_DragOneStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return bench::runQtBenchmarks(argc, argv); }
