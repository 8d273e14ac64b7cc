/*
 * Shows a picture stretched over a whole window, from two sources. KuaiDiDanPicShow reads the
 * template row of xh when it is first shown and decodes the picture from the field's bytes;
 * PictureShowMax loads its file while being constructed. Both build their label with
 * stretchedPicture and let resizeEvent refit it through fill.
 */
#include "templates/kuaididanpicshow.h"

#include "core/mainmodule.h"
#include "platform/paths.h"
#include "platform/picture.h"

#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>

namespace {
QLabel *stretchedPicture(QWidget *owner) {
    auto *l = new QLabel(owner);
    l->setObjectName(QStringLiteral("Image1"));
    // The pixmap follows the label's size in both directions, without keeping its proportions.
    l->setScaledContents(true);
    l->move(0, 0);
    return l;
}

// The picture keeps its top edge and fills the rest of the window.
void fill(QWidget *w, QLabel *image) {
    if (w->isMinimized())
        return;
    const int top = image->y();
    // qMax keeps the height from going negative when the window is lower than the label's top
    // edge.
    image->setGeometry(0, top, w->width(), qMax(0, w->height() - top));
}
} // namespace

KuaiDiDanPicShow::KuaiDiDanPicShow(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("KuaiDiDanPicShow"));
    setWindowTitle(QStringLiteral("快递单底片预览"));
    Image1 = stretchedPicture(this);
    resize(800, 500);
}

void KuaiDiDanPicShow::Form_Load() {
    // done does not reset this, so one window object loads one template; another template needs a
    // new object.
    m_loaded = true;
    Image1->setScaledContents(true);
    try {
        m_rs = MainModule::db().query(QStringLiteral("select * from KD_快递单模板 where 序号 =?"), {xh});
    } catch (const std::exception &) {
        m_rs = {};
    }
    if (!m_rs.empty())
        ShowPic();
}

void KuaiDiDanPicShow::ShowPic() {
    // The picture is read from the field's bytes; no shared scratch file.
    try {
        if (m_rs.empty())
            return;
        const QImage pic = platform::picture::fromBytes(m_rs.value(0, QStringLiteral("图片")).toByteArray());
        if (!pic.isNull())
            Image1->setPixmap(QPixmap::fromImage(pic));
    } catch (const std::exception &) {
    }
    // Releases the row with its picture bytes, also after an exception. A further call then
    // returns at the empty check.
    m_rs = {};
}

void KuaiDiDanPicShow::showEvent(QShowEvent *e) {
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(e);
}

void KuaiDiDanPicShow::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    fill(this, Image1);
}

void KuaiDiDanPicShow::done(int r) {
    m_rs = {};
    xh = 0;
    QDialog::done(r);
}

PictureShowMax::PictureShowMax(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PictureShowMax"));
    setWindowTitle(QStringLiteral("放大图片"));
    Image1 = stretchedPicture(this);
    // Read once, here: the file must be in place before the window is constructed.
    const QImage pic = platform::picture::fromFile(platform::programPath(QStringLiteral("tmp.jpg")));
    if (!pic.isNull())
        Image1->setPixmap(QPixmap::fromImage(pic));
    resize(900, 600);
}

void PictureShowMax::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    fill(this, Image1);
}
