#include "core/jindutiao.h"

#include "core/historysearch.h"
#include "core/mainmodule.h"
#include "core/mod_ini.h"
#include "core/mod_log.h"
#include "core/windows.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QPointer<QWidget> g_mainWindow;

QWidget *createOrNull(const QString &name) {
    try {
        return core::windows::create(name);
    } catch (...) {
        return nullptr;
    }
}

bool songHuoDanBan() {
    try {
        return mod_ini::read_SongHuoDanBan();
    } catch (...) {
        return false;
    }
}
} // namespace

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

QWidget *JinDuTiao::showMainWindow(const QString &caption) {
    QWidget *main = createOrNull(QStringLiteral("MainForm"));
    if (!main)
        main = new QMainWindow;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->setWindowTitle(caption);
    g_mainWindow = main;
    main->show();
    return main;
}

void JinDuTiao::buildHidden(const QString &caption, const QString &window, QPointer<QWidget> &slot) {
    Label->setVisible(true);
    Label->setText(caption);
    repaint();
    // A window that is missing or fails to build is skipped.
    if (QWidget *w = createOrNull(window)) {
        w->setWindowState(Qt::WindowMinimized);
        w->show();
        w->hide();
        slot = w;
    }
}

bool JinDuTiao::indexStep() {
    namespace hs = core::historysearch;
    try {
        platform::Database &db = MainModule::db();
        const hs::Progress p = hs::progress(db);
        if (p.done == p.total) {
            m_indexDone = true;
            return false;
        }
        // The steps the waiting rows need, and two for rows another program
        // prints meanwhile: an index that stops advancing ends the build
        // here rather than holding the start-up for ever.
        if (m_indexStepsLeft < 0)
            m_indexStepsLeft = hs::stepsToCatchUp(db, indexStepRows) + 2;
        if (m_indexStepsLeft-- == 0) {
            Mod_log::write_Log(QStringLiteral("JinDuTiao"), QStringLiteral("indexStep"),
                               QStringLiteral("历史记录索引没有进展，还有 %1 行等待，本次启动不再建立").arg(p.total - p.done));
            m_indexDone = true;
            return false;
        }
        // Each step is its own transaction: a program closed between two
        // steps, or in one, goes on from the last step done at its next
        // start, which shows the share of the whole history done so far.
        Label->setVisible(true);
        Label->setText(QStringLiteral("正在建立历史记录索引 %1%，请稍等……").arg(p.done * 100 / p.total));
        repaint();
        hs::catchUp(db, indexStepRows);
        return true;
    } catch (const std::exception &e) {
        Mod_log::write_Log(QStringLiteral("JinDuTiao"), QStringLiteral("indexStep"), QString::fromUtf8(e.what()));
        m_indexDone = true;
        return false;
    }
}

void JinDuTiao::step() {
    if (!m_indexDone && indexStep())
        return;
    switch (m_counter) {
    case 0:
        buildHidden(QStringLiteral("正在构造软件窗体1，请稍等……"), QStringLiteral("SongHuoDanList"), m_songHuoDanList);
        m_counter = 1;
        break;
    case 1:
        buildHidden(QStringLiteral("正在构造软件窗体2，请稍等……"), QStringLiteral("ChanPin"), m_chanPin);
        m_counter = 2;
        break;
    case 2:
        if (songHuoDanBan()) {
            // Several clerks: the main window waits for a sign-in.
            g_mainWindow = nullptr;
            if (QWidget *login = createOrNull(QStringLiteral("DengLu"))) {
                login->setAttribute(Qt::WA_DeleteOnClose);
                login->show();
            } else {
                QCoreApplication::exit(1); // never the main window without a sign-in
            }
        } else {
            showMainWindow(QStringLiteral("墨鹭rozezez"));
        }
        Timer1->stop();
        close();
        break;
    default:
        close();
    }
}
