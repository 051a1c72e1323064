/*
 * Shows the general information of one show's event, read from the GetEvent resource. The constant
 * InfoRows table drives both steps: the constructor builds one caption and value label pair per
 * entry, in order, and stores them in fRows, and ShowValues later fills fRows by the same index.
 * LoadData sends the show id and calls ShowValues from the reply. fRows and InfoRows must
 * therefore stay the same length and order. The calculated vpn field joins three length columns
 * for display.
 */
#include "sales/uFormEventInfo.h"

#include "ui/TLComponents.h"
#include "core/TableDesignHelpers.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmMain.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using namespace tabledesign;
using F = FieldType;

// Chooses how valueText formats a field: as a string, as a date only, or as a time only.
enum class TValueKind { Text, Date, Time };

// Caption is the label text and also the key that ValueLabel searches by; Field names a column of
// eventDesign.
struct TInfoRow {
    const char *Caption;
    const char *Field;
    TValueKind Kind;
};

// The rows in the order the cashier reads them.
const TInfoRow InfoRows[] = {
    {"Titel:", "title", TValueKind::Text},
    {"Subtitel:", "subTitle", TValueKind::Text},
    {"Datum:", "datumOpvoering", TValueKind::Date},
    {"Datum voorverkoop:", "datumVoorverkoop", TValueKind::Date},
    {"Start:", "tijdstart", TValueKind::Time},
    {"Eind:", "tijdEind", TValueKind::Time},
    {"Open:", "tijdDeurOpen", TValueKind::Time},
    {"Gesloten:", "TijdDeurGesloten", TValueKind::Time},
    {"Locatie:", "locationname", TValueKind::Text},
    {"V/P/N:", "vpn", TValueKind::Text},
    {"Kijkwijzer:", "watchAdvice", TValueKind::Text},
    {"Genre:", "genrename", TValueKind::Text},
    {"SubGenres:", "subGenres", TValueKind::Text},
    {"Regisseur:", "director", TValueKind::Text},
    {"Uitvoerder:", "performer", TValueKind::Text},
    {"Duur:", "duration", TValueKind::Text},
    {"Land herkomst:", "countryOfOrigin", TValueKind::Text},
    {"Pauze:", "pause", TValueKind::Text},
    {"Gesproken:", "spokenLanguage", TValueKind::Text},
    {"Ondertitels:", "subtitleLanguage", TValueKind::Text},
};

// Twenty string fields of 255 characters, the calculated vpn, and six DateTime fields, read from
// the showEvent element, with showId as the only parameter.
TRestTableDesign eventDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("GetEvent");
    d.Params = {header("showId")};
    d.RootElement = QStringLiteral("showEvent");
    for (const char *name : {"id", "title", "subTitle", "genrename", "locationname", "replaceBaseText", "isFree", "text",
                             "performer", "duration", "countryOfOrigin", "director", "lengthPreShow", "pause",
                             "lengthAfterShow", "spokenLanguage", "subtitleLanguage", "subGenres", "watchAdvice", "memo"})
        d.Fields.append(field(name, F::String, 255));
    // vpn has no server value; the calc-fields handler fills it for each record.
    d.Fields.append(calculated("vpn", F::String, 250));
    for (const char *name : {"tijdstart", "TijdDeurGesloten", "tijdDeurOpen", "tijdEind", "datumVoorverkoop", "datumOpvoering"})
        d.Fields.append(field(name, F::DateTime));
    return d;
}

// Text fields come back as they are stored. A missing or invalid date-time gives an empty string
// rather than a formatted invalid value.
QString valueText(const MemTable &table, const TInfoRow &row)
{
    const QString name = QString::fromLatin1(row.Field);
    if (row.Kind == TValueKind::Text)
        return table.asString(name);
    const QDateTime when = table.asDateTime(name);
    if (!when.isValid())
        return {};
    // Date rows drop the clock time and Time rows drop the date; a start at 09:05 reads "9:05".
    return row.Kind == TValueKind::Date ? when.toString(QStringLiteral("d-M-yyyy")) : when.toString(QStringLiteral("H:mm"));
}

} // namespace

TFrmEventInfo::TFrmEventInfo(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("TFrmEventInfo"));
    SetCaption(QStringLiteral("Algemene informatie"));
    // Only OK is offered; the dialog changes nothing.
    btnNo->hide();

    TableEventInfo = new TVXRestFDMemTable(QStringLiteral("TableEventInfo"), this);
    TableEventInfo->setObjectName(QStringLiteral("TableEventInfo"));
    // The client is null without dmMain; LoadData sets it later if it is still missing.
    TableEventInfo->Configure(eventDesign(), dmMain ? dmMain->RESTClientMain : nullptr);
    // The three parts are joined without trimming, so three empty fields give " /  / ".
    TableEventInfo->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("vpn"), VpnText(record.asString(QStringLiteral("lengthPreShow")),
                                                       record.asString(QStringLiteral("pause")),
                                                       record.asString(QStringLiteral("lengthAfterShow"))));
    });

    // The rows and the text scroll as one: a screen too low for the dialog (the window's
    // minimum size) keeps every row whole.
    auto *content = new QVBoxLayout(LayoutContent);
    ScrollBoxText = new QScrollArea(LayoutContent);
    ScrollBoxText->setObjectName(QStringLiteral("ScrollBoxText"));
    ScrollBoxText->setWidgetResizable(true);
    ScrollBoxText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto *scrolled = new QWidget();
    auto *column = new QVBoxLayout(scrolled);
    auto *rows = new QGridLayout();
    rows->setColumnMinimumWidth(0, 150);
    int line = 0;
    for (const TInfoRow &row : InfoRows) {
        auto *caption = new QLabel(QString::fromUtf8(row.Caption), scrolled);
        auto *value = new QLabel(scrolled);
        // Each value label is named after its field, for example "lbl_title".
        value->setObjectName(QStringLiteral("lbl_") + QString::fromLatin1(row.Field));
        // Plain text, so markup in server data is shown as typed and not rendered.
        value->setTextFormat(Qt::PlainText);
        rows->addWidget(caption, line, 0);
        rows->addWidget(value, line, 1);
        // The caption's exact text, colon included, is the key ValueLabel compares against.
        fRows.append({caption->text(), value});
        ++line;
    }
    // The value column takes all the extra width, and the caption column keeps at least 150.
    rows->setColumnStretch(1, 1);
    column->addLayout(rows);
    lblText = new QLabel(scrolled);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    lblText->setTextFormat(Qt::PlainText);
    lblText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblText->setContentsMargins(10, 10, 10, 10);
    // The free text gets the remaining height below the rows.
    column->addWidget(lblText, 1);
    ScrollBoxText->setWidget(scrolled);
    content->addWidget(ScrollBoxText, 1);
    resize(620, 700);
}

QString TFrmEventInfo::VpnText(const QString &lengthPreShow, const QString &pause, const QString &lengthAfterShow)
{
    return lengthPreShow + QStringLiteral(" / ") + pause + QStringLiteral(" / ") + lengthAfterShow;
}

// Linear search that returns the first pair whose caption matches exactly, or null when there is
// none.
QLabel *TFrmEventInfo::ValueLabel(const QString &caption) const
{
    for (const auto &[text, label] : fRows)
        if (text == caption)
            return label;
    return nullptr;
}

void TFrmEventInfo::LoadData()
{
    if (!TableEventInfo->RestRequest().Client && dmMain)
        TableEventInfo->RestRequest().Client = dmMain->RESTClientMain;
    // The show id is sent as a decimal string.
    TableEventInfo->RestRequestParams().SetValue(QStringLiteral("showId"), QString::number(CurrentShowId));
    QPointer<TFrmEventInfo> self(this);
    TableEventInfo->RestRequestExecuteAsync(
        [self](const TServerResult &) {
            if (!self)
                return;
            self->ShowValues();
            // The base LoadData runs only after the labels are filled.
            self->TDialogBase::LoadData();
        },
        true);
}

void TFrmEventInfo::ShowValues()
{
    // A failed request leaves the table closed, so every label stays empty.
    const bool hasRecord = TableEventInfo->isActive() && !TableEventInfo->isEmpty();
    // index walks fRows in step with InfoRows, relying on both being built in the same order.
    int index = 0;
    for (const TInfoRow &row : InfoRows) {
        fRows[index].second->setText(hasRecord ? valueText(*TableEventInfo, row) : QString());
        ++index;
    }
    // The event's free text goes into the wrapping label below the rows.
    lblText->setText(hasRecord ? TableEventInfo->asString(QStringLiteral("text")) : QString());
}
