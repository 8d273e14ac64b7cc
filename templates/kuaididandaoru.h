#pragma once
// Import of a new template from local files (picture, report layout, layout
// CSV), and the modify mode that replaces those files of an existing one.
// Everything one button does is one transaction: a failure leaves no
// half-made template behind.
#include <QDialog>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class KuaiDiDanGeShi;

class KuaiDiDanDaoRu : public QDialog {
    Q_OBJECT
public:
    explicit KuaiDiDanDaoRu(QWidget *parent = nullptr);

    QLineEdit *Text1[4];
    QComboBox *Combo1_0;
    QPushButton *Command1[3];
    QLineEdit *Text2;
    QPushButton *PushButton[3];
    QProgressBar *ProgressBar1;
    QLabel *Label_BiaoTi;

    // The management window whose list is reloaded after every successful import.
    QPointer<KuaiDiDanGeShi> geShi;

    // Modify mode for one template, shown modal over aa. The template is the
    // one listed under that key and name: one deleted elsewhere meanwhile is
    // not modified, whichever template has its key now.
    void jk1(QWidget *aa, const QString &xh, const QString &mbmc, const QString &company);
    void prepare_jk1(const QString &xh, const QString &mbmc, const QString &company);
    bool isModifyMode() const;

    void Command1_Click(int index);
    void PushButton_Click(int index);

    // Reads a layout CSV into KD_界面设置 under mbmc; each line is stored on
    // its own. True when the end of the file was reached.
    bool JieXiBuJuCsv(const QString &path, const QString &mbmc);

private:
    void Form_Load();
    void importTemplate();
    void modifyTemplate();
    // The layout lines under mbmc with this window's bar, log and boxes.
    void storeLayoutLines(const QStringList &lines, const QString &mbmc, const QString &doneMessage = {});
    bool readLayout(const QString &path, QStringList &lines);
    // The files given (empty ones are skipped) can be stored: a readable
    // picture, a report layout that loads, layout lines that parse (into
    // lines). False after saying why.
    bool checkFiles(const QString &picture, const QString &report, const QString &layout, QStringList &lines);
    void setBusy(bool busy);

    QString m_loadedName; // the name of the template modified, as listed
};
