// Address recognition: one recognition of a pasted recipient in the single
// window and by itself, and a paste of 1,000 recipients stored by the batch
// window, on the shipped region tables.
#include "addressbook/dizhishibie.h"
#include "addressbook/kuaididandzsb.h"
#include "addressbook/kuaididanplsbdz.h"
#include "bench/benchenv.h"
#include "platform/seams.h"

#include <QPlainTextEdit>
#include <QStringList>

namespace {

bench::ProgramFolder &program() {
    static bench::ProgramFolder p;
    // The runs end with a message box: answered at once.
    platform::setMsgBoxAnswerer([](const platform::MsgBoxCall &) { return platform::MsgResult::Ok; });
    return p;
}

// 60 characters: label and name, mobile, landline, full address, postcode.
const QString kRecipient = QStringLiteral("收货人：王晓峰，13857166688，0571-88776655，浙江省杭州市西湖区文三路47号华星广场，310012");

QString batchText(int lines) {
    const QStringList streets{QStringLiteral("浙江省杭州市西湖区文三路%1号"), QStringLiteral("广东省深圳市南山区科技园%1栋"),
                              QStringLiteral("江苏省南京市鼓楼区中山北路%1号"), QStringLiteral("四川省成都市武侯区人民南路%1号")};
    const QString surnames = QStringLiteral("张王李赵刘陈杨黄周吴");
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out << QStringLiteral("%1小明，138%2，%3，%4")
                   .arg(surnames[i % 10])
                   .arg(i, 8, 10, QLatin1Char('0'))
                   .arg(streets[i % streets.size()].arg(i % 500 + 1))
                   .arg(310000 + i % 90);
    return out.join(QStringLiteral("\r\n"));
}

} // namespace

static void BM_SingleRecognition(benchmark::State &state) {
    program();
    KuaiDiDanDZSB window;
    for (auto _ : state) {
        window.Text1->setPlainText(kRecipient);
        window.PushButton_Click(2);
    }
    state.SetLabel(QStringLiteral("%1 characters").arg(kRecipient.size()).toStdString());
}
BENCHMARK(BM_SingleRecognition)->Unit(benchmark::kMicrosecond);

// The same recognition without the window's text boxes (the paste box and
// the result boxes lay out their texts on every change).
static void BM_RecognitionOfOneText(benchmark::State &state) {
    program();
    for (auto _ : state) {
        recognition::Recipient r =
            recognition::recognise(recognition::normalise(kRecipient), recognition::Kind::Single);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(QStringLiteral("%1 characters").arg(kRecipient.size()).toStdString());
}
BENCHMARK(BM_RecognitionOfOneText)->Unit(benchmark::kMicrosecond);

static void BM_BatchOfThousandLines(benchmark::State &state) {
    program();
    const QString text = batchText(1000);
    KuaiDiDanPLSBDZ window;
    for (auto _ : state) {
        if (window.run(text) != 1000)
            state.SkipWithError("not every line was stored");
    }
}
BENCHMARK(BM_BatchOfThousandLines)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) { return bench::runQtBenchmarks(argc, argv); }
