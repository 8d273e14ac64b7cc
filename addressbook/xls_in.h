#pragma once
// The address-book imports: rows of a spreadsheet or CSV file become new
// entries of the recipient book (ShouJianRen_xls_in) or of the sender book
// (FaJianRen_xls_in), keys after the largest one, 拼音码 from the name.
#include "addressbook/bookimport.h"

class AddressBookImport : public SheetImportWindow {
    Q_OBJECT
public:
    bool DaoRuDB2() override;

protected:
    AddressBookImport(const Kind &kind, const QString &table, bool yieldPerRow, QWidget *parent);

private:
    QString m_table;
    bool m_yield;
};

class ShouJianRen_xls_in : public AddressBookImport {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("ShouJianRen_xls_in");
    explicit ShouJianRen_xls_in(QWidget *parent = nullptr);
};

class FaJianRen_xls_in : public AddressBookImport {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FaJianRen_xls_in");
    explicit FaJianRen_xls_in(QWidget *parent = nullptr);
};
