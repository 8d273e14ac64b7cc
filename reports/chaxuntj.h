#pragma once
// The query window ChaXunTJ "第一步：设置查询条件": the conditions by which
// delivery notes are chosen, and the three conditions built from them for the
// statement of account, the delivery-note list's filter and the grouped
// statistics. It writes nothing to the database.
//
// Faces, set by the opener before the modal show (no routine of the window):
//   statistics  width 11580 twips, Frame2 shown, Frame3 hidden, Combo_0 "本年"
//   statement   width 8160 twips, Frame2 hidden, Frame3 shown, Combo_0 "本月"
//   list filter width 8160 twips, Frame2 hidden, Frame3 shown, Command_6 shown,
//               Command_1 hidden
// Controls are named as the pickers write them: Text_0 … Text_12, Combo_0 …
// Combo_5, Command_0 … Command_6, SSCommand2_0 … SSCommand2_11.
//
// Receivers, found by object name:
//   SongHuoDanList  Q_INVOKABLE bool loadData(const QString &sql, const QVariantList &params)
//                   on the list window that opened the filter (the opener,
//                   else the program's one list window); with none open, a
//                   list created through the window registry, loaded and
//                   shown modal after this window has closed
//   DuiZhangDan     created through the window registry; Q_INVOKABLE
//                   void setShiJian(const QDate &from, const QDate &to) and
//                   void setWhere(const QString &where, const QVariantList &params)
//                   are called before it is shown maximised and modal.
#include <QDialog>
#include <QVariantList>

#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace reports {

// A WHERE text beginning " WHERE 1=1", one AND term per filled condition,
// every value a bound parameter.
struct Condition {
    QString where;
    QVariantList params;
};

class ChaXunTJ : public QDialog {
    Q_OBJECT
public:
    explicit ChaXunTJ(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("ChaXunTJ");

    std::array<QLineEdit *, 13> text{}; // 2 and 4 exist hidden, as pick targets only
    std::array<QComboBox *, 6> Combo{};
    std::array<QPushButton *, 7> Command{};
    std::array<QPushButton *, 12> SSCommand2{}; // 10 and 11 stay hidden
    QFrame *Frame1;                             // the condition panel
    QFrame *Frame2;                             // the statistics group
    QFrame *Frame3;                             // the statement group

    void clear_text();
    void init_combo();
    void select_kehu();
    void select_chanpin();
    bool check_dzd();
    bool check_list();
    Condition get_where_dzd() const;
    Condition get_where_list() const;
    Condition get_where_tj() const;
    // The delivery-note list's filter: each matching note once, newest first.
    Condition get_list_sql() const;

    void Command_Click(int index);
    void SSCommand2_Click(int index);
    // The two delivery-date boxes (Combo 0) or creation-date boxes (Combo 1)
    // filled by a preset.
    void applyPreset(int combo);

    static QString stateNotVoided() { return QStringLiteral("已作废"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Target { Statement, List, Statistics };
    Condition build(Target target) const;
    bool checkDates();
    void fillList(QComboBox *combo, const QString &sql, const QString &column);
};

} // namespace reports
