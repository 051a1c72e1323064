#include "core/OrderLineLocalFields.h"

#include "platform/MemTable.h"

namespace {

const QString IdField = QStringLiteral("OrderItemId");

bool isBlank(const QVariant &value)
{
    return value.isNull() || value.toString().isEmpty() || (value.typeId() != QMetaType::QString && value.toLongLong() == 0);
}

} // namespace

const QStringList &TOrderLineLocalFields::OwnFields()
{
    static const QStringList fields = {
        QStringLiteral("IsChecked"),
        QStringLiteral("InternalCardOk"),
        QStringLiteral("InternalCardMessage"),
        QStringLiteral("InternalCardIsComplete"),
        QStringLiteral("InternalCardAmountPerUnit"),
        QStringLiteral("InternalCardChargeUnknown"),
        QStringLiteral("InterSolveChosenVoucherTitle"),
        QStringLiteral("CancelExternalType"),
    };
    return fields;
}

const QStringList &TOrderLineLocalFields::SharedFields()
{
    static const QStringList fields = {
        QStringLiteral("ExternalRef1"),
        QStringLiteral("ExternalRef2"),
        QStringLiteral("ExternalType"),
    };
    return fields;
}

void TOrderLineLocalFields::Take(const MemTable &lines)
{
    m_byId.clear();
    if (!lines.isActive() || lines.fieldIndex(IdField) < 0)
        return;
    MemTable all;
    all.cloneCursor(const_cast<MemTable &>(lines));
    for (int row = 0; row < all.recordCount(); ++row) {
        const qint64 id = all.valueAt(row, IdField).toLongLong();
        if (id == 0)
            continue;
        QVariantHash values;
        for (const QStringList *names : {&OwnFields(), &SharedFields()}) {
            for (const QString &name : *names) {
                if (all.hasField(name))
                    values.insert(name, all.valueAt(row, name));
            }
        }
        m_byId.insert(id, values);
    }
}

int TOrderLineLocalFields::Restore(MemTable &lines) const
{
    if (m_byId.isEmpty() || !lines.isActive() || lines.fieldIndex(IdField) < 0)
        return 0;
    MemTable all;
    all.cloneCursor(lines);
    int restored = 0;
    for (int row = 0; row < all.recordCount(); ++row) {
        const auto found = m_byId.constFind(all.valueAt(row, IdField).toLongLong());
        if (found == m_byId.constEnd())
            continue;
        QVariantHash changes;
        for (auto it = found->constBegin(); it != found->constEnd(); ++it) {
            const QVariant now = all.valueAt(row, it.key());
            const bool own = OwnFields().contains(it.key());
            if (own ? now != it.value() : (isBlank(now) && !isBlank(it.value())))
                changes.insert(it.key(), it.value());
        }
        if (changes.isEmpty())
            continue;
        all.setRecNo(row + 1);
        all.edit();
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
            all.setValue(it.key(), it.value());
        all.post();
        ++restored;
    }
    return restored;
}
