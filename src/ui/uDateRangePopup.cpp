/*
 * Two calendars side by side choose a period: a choice in one moves the other so that "to" never
 * lies before "from" and, with a maximum, never more than that many days after it. Each choice
 * passes through DateRangeAfterFromChoice or DateRangeAfterToChoice and goes back into both
 * calendars through ApplyRange, whose fUpdating flag keeps the calendars' own selection signals
 * from correcting the range a second time. ShowInPopup comes first: it resets the range to the
 * last month when asked, keeps the callbacks and the popup, and places the popup under its anchor.
 * OK and Cancel hide that popup, then call the callback kept for them.
 */
#include "ui/uDateRangePopup.h"

#include "ui/WidgetHelpers.h"

#include "ui/TLCalendar.h"
#include "ui/TLComponents.h"
#include "platform/Clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TDateRange DateRangeAfterFromChoice(QDate from, QDate to, int maxDaysDifference)
{
    // A "to" before the newly chosen "from" takes the "from" date: 10 March chosen while "to"
    // stands on 5 March gives 10 March up to 10 March.
    if (from > to)
        to = from;
    // With a maximum of 7, "from" 1 March and "to" 20 March lie 19 days apart, so "to" becomes 8
    // March; a maximum of 0 or below sets no limit at all.
    if (maxDaysDifference >= 1 && from.daysTo(to) > maxDaysDifference)
        to = from.addDays(maxDaysDifference);
    return {from, to};
}

TDateRange DateRangeAfterToChoice(QDate from, QDate to, int maxDaysDifference)
{
    // The mirror of the "from" rule: the chosen "to" pulls "from" along, to the same day when
    // "from" lay after it.
    if (to < from)
        from = to;
    // With a maximum of 7, "to" 20 March and "from" 1 March give "from" 13 March, seven days back.
    if (maxDaysDifference >= 1 && from.daysTo(to) > maxDaysDifference)
        from = to.addDays(-maxDaysDifference);
    return {from, to};
}

QString DateRangeText(QDate from, QDate to)
{
    const QString format = QStringLiteral("d-M-yy");
    return from.toString(format) + QStringLiteral(" ") + QStringLiteral(" / ") + to.toString(format);
}

TControlDateRange::TControlDateRange(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TControlDateRange"));
    // The frame starts at 428 by 297 and never shrinks below it, room for both calendars;
    // ShowInPopup may still grow it to its size hint.
    resize(428, 297);
    setMinimumSize(428, 297);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *calendars = new QHBoxLayout;
    auto *from = new TStyledCalendarWithHolidayDays(this);
    auto *to = new TStyledCalendarWithHolidayDays(this);
    TCalendarModelHelper::SetShowWeekends(from, true);
    TCalendarModelHelper::SetShowWeekends(to, true);
    CalendarFrom = from;
    CalendarTo = to;
    CalendarFrom->setObjectName(QStringLiteral("CalendarFrom"));
    CalendarTo->setObjectName(QStringLiteral("CalendarTo"));
    for (QCalendarWidget *calendar : {CalendarFrom, CalendarTo}) {
        // Both calendars get Dutch month and day names, weeks starting on Monday and no
        // week-number column.
        calendar->setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendars->addWidget(calendar);
    }
    layout->addLayout(calendars, 1);

    auto *bottom = new QHBoxLayout;
    lblDateRangeExplain = new QLabel(this);
    lblDateRangeExplain->setObjectName(QStringLiteral("lblDateRangeExplain"));
    lblDateRangeExplain->setProperty("role", QStringLiteral("hint"));
    // The explanation takes the bottom row's stretch, which pushes both buttons to the row's right
    // end.
    bottom->addWidget(lblDateRangeExplain, 1);
    btnDateRangeCancel = new TTLButton(QStringLiteral("Annuleren"), TTLButtonType::btNormalButton, this);
    btnDateRangeCancel->setObjectName(QStringLiteral("btnDateRangeCancel"));
    btnDateRangeOk = new TTLButton(QStringLiteral("Ok"), TTLButtonType::btNormalButton, this);
    btnDateRangeOk->setObjectName(QStringLiteral("btnDateRangeOk"));
    bottom->addWidget(btnDateRangeCancel);
    bottom->addWidget(btnDateRangeOk);
    layout->addLayout(bottom);

    // These fire for every selection change, including the ones ApplyRange makes itself; fUpdating
    // tells the two apart.
    connect(CalendarFrom, &QCalendarWidget::selectionChanged, this, &TControlDateRange::FromChosen);
    connect(CalendarTo, &QCalendarWidget::selectionChanged, this, &TControlDateRange::ToChosen);
    connect(btnDateRangeOk, &QAbstractButton::clicked, this, &TControlDateRange::OkClicked);
    connect(btnDateRangeCancel, &QAbstractButton::clicked, this, &TControlDateRange::CancelClicked);
}

QDate TControlDateRange::FromDate() const
{
    return CalendarFrom->selectedDate();
}

QDate TControlDateRange::ToDate() const
{
    return CalendarTo->selectedDate();
}

void TControlDateRange::SetRange(QDate from, QDate to)
{
    ApplyRange({from, to});
}

void TControlDateRange::ApplyRange(const TDateRange &range)
{
    // Any selection change raised by the two calls below is ignored while the flag is set, so
    // setting "to" after "from" does not run the "to" rule over a range the "from" rule just made.
    fUpdating = true;
    CalendarFrom->setSelectedDate(range.From);
    CalendarTo->setSelectedDate(range.To);
    fUpdating = false;
}

void TControlDateRange::FromChosen()
{
    // Reads both calendars as the cashier left them and writes the corrected range back into both.
    if (!fUpdating)
        ApplyRange(DateRangeAfterFromChoice(FromDate(), ToDate(), MaxDaysDifference));
}

void TControlDateRange::ToChosen()
{
    if (!fUpdating)
        ApplyRange(DateRangeAfterToChoice(FromDate(), ToDate(), MaxDaysDifference));
}

void TControlDateRange::UpdateExplanation()
{
    // Without a limit the label is emptied, so a limit from an earlier showing does not stay in
    // sight.
    lblDateRangeExplain->setText(MaxDaysDifference >= 1 ? QStringLiteral("Maximaal %1 dagen").arg(MaxDaysDifference)
                                                        : QString());
}

void TControlDateRange::ShowInPopup(QWidget *popup, const QWidget *anchor, TOnOkay onOkay, std::function<void()> onCancel)
{
    // Each showing starts again at a month ago up to today, forgetting the range chosen before;
    // with the flag cleared the calendars keep their dates.
    if (UseDefaultLastMonth) {
        const QDate today = Clock::today();
        ApplyRange({today.addMonths(-1), today});
    }
    UpdateExplanation();
    OnOkay = std::move(onOkay);
    OnCancel = std::move(onCancel);
    HotPopup = popup;
    // Without a popup the callbacks are still kept but nothing is shown, and ClosePopup has
    // nothing to hide.
    if (!popup)
        return;
    // The frame moves into the popup once; a popup without a layout first gets a vertical one
    // without margins so the frame fills it.
    if (parentWidget() != popup) {
        setParent(popup);
        if (!popup->layout()) {
            auto *layout = new QVBoxLayout(popup);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        popup->layout()->addWidget(this);
    }
    // Its own size, or what the style's fonts need when that is more; under its anchor and
    // wholly on the screen, however near the screen's edge the anchor stands.
    show();
    const QSize wanted = size().expandedTo(minimumSize()).expandedTo(sizeHint());
    if (!popup->layout())
        resize(wanted);
    if (anchor) {
        const QScreen *screen = anchor->screen();
        // Without a screen the bounds are only the wanted size at the origin, all the room
        // PlaceUnder then has.
        const QRect bounds = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), wanted);
        popup->setGeometry(PlaceUnder(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), wanted, bounds));
    } else {
        popup->resize(wanted);
    }
    popup->show();
    popup->raise();
}

void TControlDateRange::ClosePopup()
{
    if (HotPopup)
        HotPopup->hide();
}

void TControlDateRange::OkClicked()
{
    // The popup is hidden before the callback, which gets the DateRangeText of the range and both
    // dates as the calendars hold them.
    ClosePopup();
    if (OnOkay)
        OnOkay(DateRangeText(FromDate(), ToDate()), FromDate(), ToDate());
}

void TControlDateRange::CancelClicked()
{
    ClosePopup();
    if (OnCancel)
        OnCancel();
}
