#pragma once
// A program folder with the shared connection, the administrator signed in,
// a fixed clock and a delivery-note model opened as the window opens it.
#include "core/dates.h"
#include "core/mainmodule.h"
#include "delivery/songhuodanmodel.h"
#include "tests/common/testenv.h"

#include <memory>

class NoteTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        MainModule::CaoZuoYuan_ID = QStringLiteral("1");
        MainModule::CaoZuoYuan_MC = QStringLiteral("系统管理员");
        clock = std::make_unique<core::dates::FixedClock>(QDateTime(QDate(2027, 3, 5), QTime(9, 30, 0)));
        note.Form_Load();
        boxes->calls.clear();
    }
    void TearDown() override {
        clock.reset();
        HomeTest::TearDown();
    }

    static platform::Database &db() { return MainModule::db(); }
    static void setParam(const QString &name, const QString &value) {
        db().exec(QStringLiteral("delete from DT_单据参数 where 参数名称 = ?"), {name});
        db().exec(QStringLiteral("insert into DT_单据参数 (参数名称, 参数值) values (?, ?)"), {name, value});
    }
    // Types one cell as a user does: enter it, then the editor's text.
    static void type(delivery::SongHuoDanModel &m, int row, int col, const QString &text) {
        m.MS1_EnterCell(row, col);
        m.Text3_Change(text);
    }
    void type(int row, int col, const QString &text) { type(note, row, col, text); }
    // Types a line's code, name, unit, quantity and price (the amount follows).
    static void typeLine(delivery::SongHuoDanModel &m, int row, const QString &name, const QString &quantity,
                         const QString &price, const QString &code = QStringLiteral("P1"),
                         const QString &unit = QStringLiteral("个")) {
        type(m, row, delivery::LineGrid::ChanPinBianHao, code);
        type(m, row, delivery::LineGrid::ChanPinMingCheng, name);
        type(m, row, delivery::LineGrid::DanWei, unit);
        type(m, row, delivery::LineGrid::ShuLiang, quantity);
        type(m, row, delivery::LineGrid::DanJia, price);
    }
    void typeLine(int row, const QString &name, const QString &quantity, const QString &price,
                  const QString &code = QStringLiteral("P1"), const QString &unit = QStringLiteral("个")) {
        typeLine(note, row, name, quantity, price, code, unit);
    }
    QStringList column(const QString &sql, const QVariantList &params = {}) {
        QStringList out;
        for (const auto &r : db().query(sql, params).rows)
            out << (r[0].isNull() ? QStringLiteral("<null>") : r[0].toString());
        return out;
    }
    // The buffer as "序号/行号/产品名称" rows of the note in the number box.
    QStringList buffer(const delivery::SongHuoDanModel &m) {
        return column(QStringLiteral("select 序号 || '/' || 行号 || '/' || ifnull(产品名称, '') from T_开单_明细_temp "
                                     "where 送货单号 = ? order by 序号"),
                      {m.Text1[0].trimmed()});
    }
    QStringList buffer() { return buffer(note); }

    std::unique_ptr<core::dates::FixedClock> clock;
    delivery::SongHuoDanModel note;
};

// A second program on the same program folder: a connection of its own, and
// so an edit buffer of its own, and its own signed-in operator. Whatever
// `run` runs uses them as that program's shared connection and operator.
class OtherProgram {
public:
    explicit OtherProgram(const QString &dbFile, const QString &operatorName = QStringLiteral("李四"))
        : m_conn(testenv::openDb(dbFile)), m_operator(operatorName) {}
    template <typename F>
    auto run(F f) {
        struct Swap {
            OtherProgram &p;
            explicit Swap(OtherProgram &o) : p(o) { flip(); }
            ~Swap() { flip(); }
            void flip() {
                std::swap(MainModule::conn, p.m_conn);
                std::swap(MainModule::CaoZuoYuan_MC, p.m_operator);
            }
        } swap(*this);
        return f();
    }

private:
    std::unique_ptr<platform::Database> m_conn;
    QString m_operator;
};
