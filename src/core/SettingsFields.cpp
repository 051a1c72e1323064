/*
 * Declares every till setting once, with its name, type, size and default, and builds the settings
 * MemTable's fields from that list. The list is built on first use and kept for the life of the
 * process. DefineSettingsFields walks it in order, adds each field, and sets a default only where
 * one is given.
 */
#include "core/SettingsFields.h"

#include "platform/MemTable.h"

namespace {

// size is the text length; the other kinds pass 0 because their storage does not depend on it.
TSettingField text(const char *name, int size, QVariant defaultValue = {})
{
    return {QString::fromLatin1(name), FieldType::String, size, std::move(defaultValue)};
}

TSettingField integer(const char *name, QVariant defaultValue = {})
{
    return {QString::fromLatin1(name), FieldType::Integer, 0, std::move(defaultValue)};
}

TSettingField boolean(const char *name, QVariant defaultValue = {})
{
    return {QString::fromLatin1(name), FieldType::Boolean, 0, std::move(defaultValue)};
}

TSettingField floating(const char *name, QVariant defaultValue = {})
{
    return {QString::fromLatin1(name), FieldType::Float, 0, std::move(defaultValue)};
}

QList<TSettingField> buildFields()
{
    // The order here is the order in which DefineSettingsFields adds the fields to the table.
    // Omitting the default leaves it as an empty QVariant, so no default is set for that field.
    return {
        text("MemberName", 250),
        text("MemberPassword", 250),
        text("UserName", 250),
        text("UserTillora", 250),
        text("UserChosenTheme", 250),
        integer("PrinterHorecaTypeId", 0),
        integer("PrinterTicketTypeId", 0),
        text("PrinterIpAddress", 250, QString()),
        text("PrinterIpPort", 50, QStringLiteral("9100")),
        text("PrinterTicketName", 500),
        text("PrinterHorecaName", 500),
        boolean("CapacityViewMaximized"),
        integer("SplitterMainSize"),
        integer("SplitterSummarySize", 300),
        text("PIN_COM_Port", 50),
        // The serial PIN terminal's waits: its reply byte, the answer's first byte (while the
        // cardholder types) and the gap between the answer's bytes.
        integer("PinAckTimeoutMs", 5000),
        integer("PinAnswerTimeoutMs", 180000),
        integer("PinInterByteTimeoutMs", 2000),
        // The cloud terminal's wait for the answer to a payment.
        integer("PinTerminalTimeoutMs", 130000),
        integer("MinPerTickSize", 30),
        integer("ShopDisplayMode", 0),
        boolean("HasShownPrintWizard", false),
        floating("ScalingRoommap", 1.0),
        integer("RoommapTypeIndexSelection", 0),
        integer("CategoryViewMode", 1),
        integer("ShowListHoursInPast", 12),
        boolean("VisitorLoadShowSummaryUndocked", false),
        integer("CameraPreferredWidth"),
        integer("CameraPreferredHeight"),
        floating("CameraPreferredFPS"),
        integer("TableAreaIdLastSelected"),
        text("LastSuccesRestBaseUrl", 10000),
        boolean("TableChecksAllAccounts", true),
        integer("TableChecksAllSortIndex"),
        boolean("UseLAN", false),
        text("LAN_SERVER_SELECTED", 50),
        text("LAN_SERVER_ADDRESS_1", 250),
        text("LAN_SERVER_ADDRESS_2", 250),
        text("LAN_SERVER_ADDRESS_3", 250),
        text("LAN_SERVER_NAME_1", 250),
        text("LAN_SERVER_NAME_2", 250),
        text("LAN_SERVER_NAME_3", 250),
        text("ExternalPinUID", 250),
    };
}

} // namespace

const QList<TSettingField> &SettingsFields()
{
    // A function-local static, so the list is built once, on the first call, and then shared.
    static const QList<TSettingField> fields = buildFields();
    return fields;
}

void DefineSettingsFields(MemTable &table)
{
    // Existing fields are cleared first, so calling this again on the same table does not add
    // every field twice.
    table.clearFields();
    for (const TSettingField &field : SettingsFields()) {
        table.addField(field.Name, field.Type, field.Size);
        // A null default means "none given"; such fields keep whatever default the table itself
        // applies.
        if (!field.Default.isNull())
            table.setFieldDefault(field.Name, field.Default);
    }
}
