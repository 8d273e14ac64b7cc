#pragma once
// The batch panel of the waybill window: what every waybill of a batch shares
// (sender, custom fields, card number, ticks) is typed once into the window
// and stored as one common record of KD_批量_共通; the recipients are rows of
// KD_批量_收件人. "第二步：批量打印" saves the record and opens the batch
// printing window on it.
#include <QString>

class KuaiDiDan;

namespace piliang {

// Wires the panel's buttons of a new waybill window. The import and the
// address-recognition buttons stay disabled until their windows are registered.
void connectPanel(KuaiDiDan &w);

// A click on batch panel button index (0 "第二步：批量打印", 2 "批量识别淘宝地址").
void PushButton1_Click(KuaiDiDan &w, int index);

// Stores the common record of the window: inserts it at the first save
// (lbl共通编号 then shows its 序号), updates it afterwards. Only shown boxes
// and tick boxes that belong to the common record are written. All or
// nothing: on failure the record is untouched, the error is shown, a number
// given by this very save is taken back, and the result is false.
bool saveGongTongXX(KuaiDiDan &w);

// Whether a field tag belongs in the common record (recipient fields are
// filtered out by the caller).
bool is_gongtong_field(const QString &tag);

} // namespace piliang
