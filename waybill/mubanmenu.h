#pragma once
// The waybill window's template menu (常用模板列表): the frequent and the
// default templates grouped by courier, then the way to the template centre.
#include <QObject>
#include <QStringList>
#include <QVector>

class KuaiDiDan;
class QAction;
class QMenu;

class MuBanMenu : public QObject {
    Q_OBJECT
public:
    explicit MuBanMenu(KuaiDiDan *w);

    static inline const QString kMore = QStringLiteral("更多快递单模板>>>>>>>>>>>>>>");

    QMenu *menu;                  // "常用模板列表"
    QVector<QAction *> MuBanList; // item 0 exists with an empty caption and is never shown
    bool firstTime = true;
    int lastIndex = 0;

    // Replaces the items of the previous build with the current templates;
    // false, with the error box, when they cannot be read.
    bool build();
    // Captions of the items of the current build, item 1 first.
    QStringList captions() const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    KuaiDiDan *w;
};
