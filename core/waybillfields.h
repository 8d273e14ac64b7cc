#pragma once
// The waybill as other windows fill it: the address books and the address
// recognition. Boxes are found by their tag (the waybill column name,
// "收件人姓名"); a box that the template's layout hides is left alone unless
// a caller means it (writeHiddenTag). The
// waybill window implements this; a picker gets it from its opener window.
#include <QString>

#include <optional>

class QObject;

namespace core {

class WaybillFields {
public:
    // The waybill window's own name: the opener name a picker is handed.
    static inline const QString kWindowName = QStringLiteral("KuaiDiDan");

    // Whether the box or tick box with this tag is shown in the layout.
    virtual bool isTagShown(const QString &tag) const = 0;
    // Writes text to the box with this tag while it is shown; false when
    // nothing was written.
    virtual bool writeTag(const QString &tag, const QString &text) = 0;
    // The text of the box with this tag, shown or not; nullopt when the
    // waybill has no such box.
    virtual std::optional<QString> tagText(const QString &tag) const = 0;
    // Writes text to the box with this tag even while the layout hides it;
    // false when there is no such box.
    virtual bool writeHiddenTag(const QString &tag, const QString &text) = 0;

protected:
    ~WaybillFields() = default;
};

// The interface of a window that offers it, else nullptr.
WaybillFields *waybillFieldsOf(QObject *window);

} // namespace core
