/*
 * Lets the user edit the width and height of a template's background picture and writes them to
 * the row of that template in KD_快递单模板. jk fills the boxes through prepare and then runs the
 * dialog modally; prepare has to come first, because it keeps the template name and the picture
 * callbacks that the storing step uses. The buttons meet in one handler, which either stores and
 * closes or changes one box by 100 and stores straight away. The caller's picture is resized only
 * after the database has taken both values.
 */
#include "templates/imagechicunset.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/db.h"
#include "platform/seams.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using core::describe;

namespace {

const QString kName = QStringLiteral("imageChiCunSet");

// The number a box holds after the SQL text cleaning; false when it holds none.
bool boxNumber(const QLineEdit *box, double &v) {
    bool ok = false;
    v = MainModule::clean_SqlStr_bound(box->text()).toDouble(&ok);
    return ok && std::isfinite(v);
}

} // namespace

imageChiCunSet::imageChiCunSet(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("图片尺寸设置"));
    setFixedSize(300, 170);

    Label3 = new QLabel(QStringLiteral("背景图尺寸设置"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(20, 12, 200, 22);
    Label1 = new QLabel(QStringLiteral("宽度"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 48, 40, 24);
    Label2 = new QLabel(QStringLiteral("高度"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 84, 40, 24);
    for (int i = 0; i < 2; ++i) {
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setGeometry(64, 48 + i * 36, 120, 24);
    }
    // The position of a caption is the index that Command1_Click receives, so the order here and
    // the cases there must change together.
    const QString captions[] = {QStringLiteral("确定"), QStringLiteral("+"), QStringLiteral("-"),
                                QStringLiteral("+"), QStringLiteral("-")};
    for (int i = 0; i < 5; ++i) {
        Command1[i] = new QPushButton(captions[i], this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    Command1[0]->setGeometry(200, 128, 80, 28);
    Command1[1]->setGeometry(192, 48, 40, 24);
    Command1[2]->setGeometry(238, 48, 40, 24);
    Command1[3]->setGeometry(192, 84, 40, 24);
    Command1[4]->setGeometry(238, 84, 40, 24);
}

// Writes six decimals and strips the tail: 7200 becomes "7200.000000", then "7200.", then "7200".
// The decimal point stops the loop, so zeros of the whole number stay. A tiny negative such as
// -0.0000001 ends as "-0" and is given as "0".
QString imageChiCunSet::numberText(double v) {
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

void imageChiCunSet::prepare(const PictureControl &objimage, const QString &mbmc) {
    m_image = objimage;
    m_mbmc = mbmc;
    // Without a size callback this is an invalid QSizeF of -1 by -1; if no stored size replaces
    // it, the boxes show "-1", which store_and_apply refuses.
    const QSizeF now = m_image.size ? m_image.size() : QSizeF();
    // Without a stored size (or a template row) the boxes show the picture's own.
    QString width = numberText(now.width()), height = numberText(now.height());
    // A failed query is reported, but the boxes are still filled, with the picture's own size.
    try {
        platform::RecordSet rs = MainModule::db().query(
            QStringLiteral("select 图片宽度,图片高度,序号,模板名称 from KD_快递单模板 where 模板名称 = ?"), {mbmc});
        if (!rs.empty()) {
            if (!rs.isNull(0, QStringLiteral("图片宽度")))
                width = numberText(rs.value(0, QStringLiteral("图片宽度")).toDouble());
            if (!rs.isNull(0, QStringLiteral("图片高度")))
                height = numberText(rs.value(0, QStringLiteral("图片高度")).toDouble());
        }
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("Form_Load"), describe(e));
    }
    Text1[0]->setText(width);
    Text1[1]->setText(height);
}

void imageChiCunSet::jk(QWidget *objform, const PictureControl &objimage, const QString &mbmc) {
    prepare(objimage, mbmc);
    if (objform)
        setParent(objform, windowFlags() | Qt::Dialog);
    platform::showModal(this);
}

bool imageChiCunSet::store_and_apply() {
    double width = 0, height = 0;
    // Both boxes are checked before the first update, so one bad box keeps the other from being
    // stored too.
    if (!boxNumber(Text1[0], width) || !boxNumber(Text1[1], height) || width <= 0 || height <= 0) {
        platform::msgbox(QStringLiteral("宽度和高度必须是大于0的数字"), platform::MsgIcon::Exclamation,
                         platform::MsgButtons::Ok, QStringLiteral("提示"));
        return false;
    }
    try {
        platform::Database &db = MainModule::db();
        db.exec(QStringLiteral("update KD_快递单模板 set 图片宽度=? where 模板名称=?"), {width, m_mbmc});
        db.exec(QStringLiteral("update KD_快递单模板 set 图片高度=? where 模板名称=?"), {height, m_mbmc});
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("Command1_Click"), describe(e));
        return false;
    }
    // An empty std::function would throw when called, so a caller may leave resize unset.
    if (m_image.resize)
        m_image.resize(QSizeF(float(width), float(height)));
    return true;
}

void imageChiCunSet::Command1_Click(int index) {
    if (index == 0) {
        if (store_and_apply())
            accept();
        return;
    }
    if (index < 1 || index > 4)
        return;
    // Buttons 1 and 2 work on the width, 3 and 4 on the height; the odd ones add 100, the even
    // ones take 100 away.
    QLineEdit *box = Text1[index <= 2 ? 0 : 1];
    double v = 0;
    const double step = (index == 1 || index == 3) ? 100 : -100;
    if (!boxNumber(box, v)) {
        store_and_apply(); // says what is wrong, stores nothing
        return;
    }
    // 150 goes down to 50, but 100 stays as it is because the result would be 0.
    if (v + step <= 0)
        return; // a step that would leave no picture is not made
    box->setText(numberText(v + step));
    store_and_apply();
}
