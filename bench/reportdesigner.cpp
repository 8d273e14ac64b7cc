// The template designer on a 62-field layout over the sample form picture:
// opening the window (layout, picture, fields, first paint) and one step of
// moving a field by mouse or arrow key, repaint included.
#include "bench/benchenv.h"
#include "core/mainmodule.h"
#include "platform/report/designer.h"
#include "platform/report/layoutio.h"
#include "templates/shejigeshi.h"
#include "waybill/printing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

const QString kTemplate = QStringLiteral("基准模板");
const QString kQuery = QStringLiteral("select * from KD_业务_快递_开单");
using namespace platform::report;

// Prepares what both benchmarks share: a template of 62 controls stored in the database, one
// filled work row, and the path of the extracted layout in file. The steps build on each other:
// column names, layout, template row, then extraction.
struct Program : bench::ProgramFolder {
    QString file;
    Program() {
        platform::Database &db = MainModule::db();
        // 62 fields of the work row, four columns of boxes over the paper.
        const platform::RecordSet cols = db.query(kQuery + QStringLiteral(" limit 0"));
        Layout l;
        l.title = kTemplate;
        l.page.width = Length::cm(23);
        l.page.height = Length::cm(12.7);
        l.detail = Band{true, Length::cm(12.7), true, false, {}};
        QVariantList values;
        for (int i = 0; i < 62; ++i) {
            Control c;
            c.type = ControlType::Field;
            // Starts at the second column, and the modulo wraps around to the first if the query
            // has fewer than 63 columns. The limit 0 query above supplies only the names, no rows.
            c.field = c.name = cols.columns[(i + 1) % cols.columns.size()];
            // The steps keep all boxes on the paper. The last column ends at 0.3 + 3 * 5.7 + 5.4 =
            // 22.8 of 23 cm, and control 61, in row 15, ends at 0.3 + 15 * 0.78 + 0.7 = 12.7 cm,
            // the full band height.
            c.x = Length::cm(0.3 + (i % 4) * 5.7);
            c.y = Length::cm(0.3 + (i / 4) * 0.78);
            c.width = Length::cm(5.4);
            c.height = Length::cm(0.7);
            c.font.size = 10;
            l.detail.controls.push_back(c);
        }
        // Insert from select copies the picture and its size from the sample template's row;
        // without that row nothing would be inserted.
        db.exec(QStringLiteral("insert into KD_快递单模板(模板名称,备用字段1,图片,图片宽度,图片高度,格式文件) "
                               "select ?,'测试',图片,图片宽度,图片高度,? from KD_快递单模板 where 模板名称='通用快递单(样例)'"),
                {kTemplate, writeLayout(l)});
        QStringList sets;
        // Skips column 0 and gives each other column a text numbered by its index, such as 示例3 for
        // column 3. The insert has to come before the update, which has no where clause and fills
        // whatever rows exist.
        for (int i = 1; i < cols.columns.size(); ++i)
            sets << cols.columns[i] + QStringLiteral("='示例") + QString::number(i) + QLatin1Char('\'');
        db.exec(QStringLiteral("insert into KD_业务_快递_开单(序号) values(1)"));
        db.exec(QStringLiteral("update KD_业务_快递_开单 set ") + sets.join(QLatin1Char(',')));
        if (!waybill_print::tiquFile(QStringLiteral("bench"), kTemplate, &file))
            std::abort();
    }
};

// Built on the first call. The benchmarks call it ahead of their loops to keep the setup out of
// the measured time.
Program &program() {
    static Program p;
    return p;
}

// The template name, file and query are set before show(), because the first show loads them.
// processEvents() delivers the pending paint. The caller owns the window and deletes it.
SheJiGeShi *openDesigner() {
    auto *d = new SheJiGeShi;
    d->strMbmc = kTemplate;
    d->strFile = program().file;
    d->main_sql = kQuery;
    d->show(); // loads on the first show
    QApplication::processEvents();
    return d;
}

void BM_OpenDesigner(benchmark::State &state) {
    program();
    int controls = 0;
    for (auto _ : state) {
        SheJiGeShi *d = openDesigner();
        controls = int(d->GRDesigner1->layout().detail.controls.size());
        // Destroying the window is left out of the time; only opening it counts.
        state.PauseTiming();
        delete d;
        state.ResumeTiming();
    }
    state.counters["fields"] = controls;
}
BENCHMARK(BM_OpenDesigner)->Unit(benchmark::kMillisecond);

// state.range(0): 0 a mouse drag step, 1 an arrow key.
void BM_MoveFieldRepaint(benchmark::State &state) {
    program();
    SheJiGeShi *d = openDesigner();
    DesignCanvas *canvas = d->GRDesigner1->canvas();
    const DesignCanvas::Ref ref{2, 30};
    canvas->select(ref);
    QApplication::processEvents();
    const QPointF start = canvas->toPixels(canvas->controlRect(ref).center());
    // Follows Qt's convention for mouse events: a move names no button of its own, and the held
    // ones are passed in buttons. The position is also mapped to global coordinates.
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, canvas->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    };
    // The press starts the drag once, before timing, so each pass measures a single move.
    if (state.range(0) == 0)
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // A triangle wave that keeps the pointer within 40 pixels of the start: steps 0 to 39 give
        // 0 to 39, step 40 gives 40, step 41 gives 39, and step 80 is back at 0. The vertical
        // offset is dx / 2 in whole numbers, so 39 gives 19.
        const int dx = (step / 40) % 2 ? 40 - step % 40 : step % 40;
        if (state.range(0) == 0) {
            send(QEvent::MouseMove, start + QPointF(dx, dx / 2), Qt::LeftButton);
        } else {
            // Forty steps right, then forty left, so the field doesn't wander off however many
            // passes run.
            QKeyEvent key(QEvent::KeyPress, (step / 40) % 2 ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(canvas, &key);
        }
        ++step;
        // repaint() paints at once, whereas update() would only queue a paint for an event loop
        // that doesn't run here.
        canvas->repaint(); // the frame the user sees
    }
    if (state.range(0) == 0)
        send(QEvent::MouseButtonRelease, start, Qt::NoButton);
    delete d;
}
BENCHMARK(BM_MoveFieldRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return bench::runQtBenchmarks(argc, argv); }
