#include "addressbook/kuaididanplsbdz.h"

#include "addressbook/dizhishibie.h"
#include "core/errorbox.h"
#include "core/mregexp.h"
#include "platform/seams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;

KuaiDiDanPLSBDZ::KuaiDiDanPLSBDZ(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("淘宝地址，批量识别"));
    resize(720, 520);

    Label1 = new QLabel(QStringLiteral("请在下面输入框中，输入批量的收件人信息，每个收件人占一行。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PushButton1 = new QPushButton(QStringLiteral("开始识别"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setAutoDefault(false);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Click(); });
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch();
    top->addWidget(PushButton1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Text1, 1);

    // Over the paste box, outside the layout: placed in the middle on resize.
    Frame5 = new QFrame(this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setFrameShape(QFrame::Box);
    Frame5->setStyleSheet(QStringLiteral("#Frame5 { background: white; }"));
    Frame5->setFixedSize(360, 90);
    auto *busy = new QVBoxLayout(Frame5);
    auto *label4 = new QLabel(QStringLiteral("数据较多，正在处理中，请耐心等待....."), Frame5);
    label4->setObjectName(QStringLiteral("Label4"));
    ProgressBar2 = new QProgressBar(Frame5);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    busy->addWidget(label4);
    busy->addWidget(ProgressBar2);
    Frame5->hide();
}

void KuaiDiDanPLSBDZ::PushButton1_Click() {
    run(Text1->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

int KuaiDiDanPLSBDZ::run(const QString &text) {
    m_closed = false;
    QString s = text;
    if (!s.isEmpty())
        s += QStringLiteral("\r\n");
    s.replace(QStringLiteral("\r\n"), QStringLiteral("@@"));
    int count = 0;
    if (s.contains(QStringLiteral("@@"))) {
        const QStringList lines = s.split(QStringLiteral("@@"));
        ProgressBar2->setRange(0, int(lines.size() - 1));
        ProgressBar2->setValue(0);
        Frame5->show();
        Frame5->raise();
        Frame5->repaint();
        // A second run over the same text would store every line again.
        PushButton1->setEnabled(false);
        // Each line is stored as soon as it is recognised, so the run ends
        // at the first line that cannot be stored. The lines of a tenth of a
        // second share one commit (a commit per line would leave a long paste
        // waiting on the disk), and the message loop runs between those
        // groups only, with nothing open: an event handled meanwhile never
        // writes into the run's transaction. The setting and the region rows
        // are read once for the run.
        const mRegExp::HeldYields held;
        const recognition::Settings settings = recognition::readSettings();
        recognition::BatchWriter writer;
        QElapsedTimer sinceYield;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i == 0 || sinceYield.elapsed() >= 100) {
                count += writer.commit();
                if (!writer.failure().isEmpty())
                    break;
                QCoreApplication::processEvents();
                sinceYield.start();
            }
            if (m_closed)
                break;
            ProgressBar2->setValue(int(i));
            if (!lines[i].isEmpty()
                && !writer.add(recognition::recognise(recognition::normalise(lines[i]), recognition::Kind::Batch,
                                                      settings)))
                break;
        }
        count += writer.commit();
        const QString failure = writer.failure();
        Frame5->hide();
        PushButton1->setEnabled(true);
        if (!failure.isEmpty()) {
            core::showError(kName, QStringLiteral("ShiBieDiZhi"), failure);
            platform::msgbox(QStringLiteral("操作失败"), MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("错误提示"));
            return count;
        }
        if (m_closed)
            return count;
    }
    platform::msgbox(QStringLiteral("操作成功！\r\n\r\n共导入%1条收件人信息").arg(count), MsgIcon::Information,
                     MsgButtons::Ok, QStringLiteral("正确提示"));
    return count;
}

void KuaiDiDanPLSBDZ::done(int result) {
    m_closed = true;
    QDialog::done(result);
}

void KuaiDiDanPLSBDZ::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    Frame5->move((width() - Frame5->width()) / 2, (height() - Frame5->height()) / 2);
}
