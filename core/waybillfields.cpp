/*
 * Finds the waybill interface of a window by a run-time cast, which gives nullptr for a null
 * window too.
 */
#include "core/waybillfields.h"

#include <QObject>

namespace core {
WaybillFields *waybillFieldsOf(QObject *window) { return dynamic_cast<WaybillFields *>(window); }
} // namespace core
