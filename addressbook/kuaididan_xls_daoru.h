#pragma once
// The recipient import of the batch list: rows of a spreadsheet or CSV file
// become rows of KD_批量_收件人 in the state "未打印", with their routing
// mark taken from the address. It also saves the shipped sample workbook.
#include "addressbook/bookimport.h"

class KuaiDiDan_xls_DaoRu : public SheetImportWindow {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("KuaiDiDan_xls_DaoRu");
    static inline const QString kSample = QStringLiteral("导入表格示例(自发货).xls");

    explicit KuaiDiDan_xls_DaoRu(QWidget *parent = nullptr);

    QPushButton *PushButton2[2]; // "下载Excel示例" and the small button beside it

    // The routing-mark setting kept for the import in hand.
    QString DaTouBiCS;

    bool DaoRuDB2() override;
    // The import into the waybill work table with the chosen sender and
    // template. Nothing in the window starts it.
    bool DaoRuDB();
    // Saves the shipped sample workbook under a name the user chooses.
    void saveSample();
};
