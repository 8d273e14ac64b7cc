#include "core/jindutiao.h"

#include "core/windows.h"

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QPointer<QWidget> g_mainWindow;
}

JinDuTiao::JinDuTiao(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("JinDuTiao"));
    setWindowTitle(QStringLiteral("加载进度条"));
    setWindowFlag(Qt::FramelessWindowHint);
    SSPanel = new QFrame(this);
    SSPanel->setObjectName(QStringLiteral("SSPanel"));
    SSPanel->setFrameShape(QFrame::Panel);
    SSPanel->setFrameShadow(QFrame::Raised);
    Label = new QLabel(SSPanel);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setFont(QFont(QStringLiteral("宋体"), 10));
    Label->setAlignment(Qt::AlignCenter);
    Label->setVisible(false);
    auto *inner = new QVBoxLayout(SSPanel);
    inner->addWidget(Label);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(SSPanel);
    resize(360, 80);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, &JinDuTiao::step);
    Timer1->start();
}

JinDuTiao::~JinDuTiao() {
    // The two list windows only live during start-up.
    delete m_songHuoDanList;
    delete m_chanPin;
}

QWidget *JinDuTiao::mainWindow() { return g_mainWindow; }

void JinDuTiao::buildHidden(const QString &caption, const QString &window, QPointer<QWidget> &slot) {
    Label->setVisible(true);
    Label->setText(caption);
    repaint();
    // A window that is missing or fails to build is skipped.
    try {
        QWidget *w = core::windows::create(window);
        if (w) {
            w->setWindowState(Qt::WindowMinimized);
            w->show();
            w->hide();
            slot = w;
        }
    } catch (...) {
    }
}

void JinDuTiao::step() {
    switch (m_counter) {
    case 0:
        buildHidden(QStringLiteral("正在构造软件窗体1，请稍等……"), QStringLiteral("SongHuoDanList"), m_songHuoDanList);
        m_counter = 1;
        break;
    case 1:
        buildHidden(QStringLiteral("正在构造软件窗体2，请稍等……"), QStringLiteral("ChanPin"), m_chanPin);
        m_counter = 2;
        break;
    case 2: {
        QWidget *main = nullptr;
        try {
            main = core::windows::create(QStringLiteral("MainForm"));
        } catch (...) {
        }
        if (!main)
            main = new QMainWindow;
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->setWindowTitle(QStringLiteral("墨鹭rozezez"));
        g_mainWindow = main;
        main->show();
        Timer1->stop();
        close();
        break;
    }
    default:
        close();
    }
}
