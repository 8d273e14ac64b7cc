#pragma once
// The batch address recognition window: pasted text, one recipient per line,
// becomes rows of the batch recipient table KD_批量_收件人 in the state
// "未打印", for the batch printing of the waybill window.
#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class KuaiDiDanPLSBDZ : public QDialog {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("KuaiDiDanPLSBDZ");

    explicit KuaiDiDanPLSBDZ(QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *PushButton1;     // 开始识别
    QPlainTextEdit *Text1;        // the paste box
    QFrame *Frame5;               // busy panel, shown during a run
    QProgressBar *ProgressBar2;   // on it: the line in hand

    // A run over the paste box, its line breaks taken as CR LF.
    void PushButton1_Click();
    // A run over text: lines end at CR LF and at "@@"; every non-empty line
    // becomes one row, all or nothing, stored before the next line is
    // recognised; a failing line ends the run ("操作失败"), the earlier
    // lines stay. Shows the count when all lines are stored. Closing the
    // window stops the run after the line in hand, silently (the window
    // handles its events between groups of lines). Returns the lines stored.
    int run(const QString &text);

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    bool m_closed = false;
};
