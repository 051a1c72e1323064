/*
 * Extends QCalendarWidget with highlighted weekend and event days and with picking a range of days
 * by dragging. The settings live as dynamic properties on the calendar and are read and written
 * through TCalendarModelHelper. Changing one of them reaches event(), which calls RefreshDays to
 * make the highlighted days' text backgrounds transparent and repaint. paintCell draws a rounded
 * square per highlight colour under the day's text. A filter on the grid's viewport maps mouse
 * positions to dates through FirstShownDate: a press selects one day, a left-button drag extends
 * it, and the result is stored as the events and reported by RangePicked.
 */
#include "ui/TLCalendar.h"

#include <QDynamicPropertyChangeEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>

#include <algorithm>

const char *const TStyledCalendarWithHolidayDays::ShowWeekendsKey = "ShowWeekends";
const char *const TStyledCalendarWithHolidayDays::WeekendsColorKey = "WeekendsColor";
const char *const TStyledCalendarWithHolidayDays::ShowEventsKey = "ShowEvents";
const char *const TStyledCalendarWithHolidayDays::EventsColorKey = "EventsColor";
const char *const TStyledCalendarWithHolidayDays::EventsKey = "Events";

namespace {

// The grid has six rows of seven days, so 42 consecutive dates are shown, starting at
// FirstShownDate.
constexpr int DaysShown = 42;   // six weeks

// Returns the property only when it converts to a valid colour; a missing or invalid value gives
// the fallback.
QColor storedColor(const QCalendarWidget *calendar, const char *key, const QColor &fallback)
{
    const QVariant value = calendar->property(key);
    if (value.canConvert<QColor>()) {
        const QColor color = value.value<QColor>();
        if (color.isValid())
            return color;
    }
    return fallback;
}

// These are the property names whose change must redraw the highlights; other dynamic properties
// trigger no refresh.
bool isDataKey(const QByteArray &name)
{
    using C = TStyledCalendarWithHolidayDays;
    return name == C::ShowWeekendsKey || name == C::WeekendsColorKey || name == C::ShowEventsKey
        || name == C::EventsColorKey || name == C::EventsKey;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TCalendarModelHelper
// ---------------------------------------------------------------------------------------

namespace TCalendarModelHelper {

bool GetShowWeekends(const QCalendarWidget *calendar)
{
    // An unset property gives an invalid QVariant whose toBool is false, so weekends and events
    // start hidden.
    return calendar->property(TStyledCalendarWithHolidayDays::ShowWeekendsKey).toBool();
}

void SetShowWeekends(QCalendarWidget *calendar, bool show)
{
    calendar->setProperty(TStyledCalendarWithHolidayDays::ShowWeekendsKey, show);
}

QColor GetWeekendsColor(const QCalendarWidget *calendar)
{
    return storedColor(calendar, TStyledCalendarWithHolidayDays::WeekendsColorKey,
                       TStyledCalendarWithHolidayDays::DefaultWeekendsColor());
}

bool GetShowEvents(const QCalendarWidget *calendar)
{
    return calendar->property(TStyledCalendarWithHolidayDays::ShowEventsKey).toBool();
}

void SetShowEvents(QCalendarWidget *calendar, bool show)
{
    calendar->setProperty(TStyledCalendarWithHolidayDays::ShowEventsKey, show);
}

QColor GetEventsColor(const QCalendarWidget *calendar)
{
    return storedColor(calendar, TStyledCalendarWithHolidayDays::EventsColorKey,
                       TStyledCalendarWithHolidayDays::DefaultEventsColor());
}

QList<QDate> GetEvents(const QCalendarWidget *calendar)
{
    const QVariant value = calendar->property(TStyledCalendarWithHolidayDays::EventsKey);
    // Accepts the list as SetEvents stores it, or a QVariantList whose items are converted to
    // dates with invalid ones dropped; any other type gives no days.
    if (value.metaType() == QMetaType::fromType<QList<QDate>>())
        return value.value<QList<QDate>>();
    QList<QDate> days;
    if (value.metaType() == QMetaType::fromType<QVariantList>())
        for (const QVariant &item : value.toList()) {
            const QDate day = item.toDate();
            if (day.isValid())
                days.append(day);
        }
    return days;
}

void SetEvents(QCalendarWidget *calendar, const QList<QDate> &days)
{
    calendar->setProperty(TStyledCalendarWithHolidayDays::EventsKey, QVariant::fromValue(days));
}

bool GetEventsRange(const QCalendarWidget *calendar, QDate &first, QDate &last)
{
    const QList<QDate> days = GetEvents(calendar);
    if (days.isEmpty())
        return false;
    // A drag to an earlier day lists the days counting down: the range is still earliest to latest.
    const auto [earliest, latest] = std::minmax_element(days.cbegin(), days.cend());
    first = *earliest;
    last = *latest;
    return true;
}

} // namespace TCalendarModelHelper

// ---------------------------------------------------------------------------------------
// TStyledCalendarWithHolidayDays
// ---------------------------------------------------------------------------------------

TStyledCalendarWithHolidayDays::TStyledCalendarWithHolidayDays(QWidget *parent)
    : QCalendarWidget(parent)
{
    // This is the calendar's internal day table, found by its Qt object name. Without it, mouse
    // picking, FirstShownDate and the viewport repaint are all skipped.
    m_view = findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    if (m_view) {
        m_view->viewport()->installEventFilter(this);
        m_view->viewport()->setMouseTracking(true);
    }
    // A new month shifts which dates are visible, so the transparent backgrounds must be
    // recomputed.
    connect(this, &QCalendarWidget::currentPageChanged, this, [this]() { RefreshDays(); });
    RefreshDays();
}

QList<int> TStyledCalendarWithHolidayDays::WeekendDaysOfMonth(int year, int month)
{
    const QDate first(year, month, 1);
    const int weekday = first.dayOfWeek();   // Monday 1 .. Sunday 7
    const int days = first.daysInMonth();
    QList<int> weekend;
    // Saturday of week w is day 7w - weekday + 7 and Sunday one later. E.g. a month starting on a
    // Wednesday (3) gives 4, 5, 11, 12 … 25, 26. Weeks 0 to 4 reach day 35, past any month's end.
    for (int week = 0; week <= 4; ++week)
        for (int day : {7 * week - weekday + 7, 7 * week - weekday + 8})   // Saturday, Sunday
            if (day >= 1 && day <= days)
                weekend.append(day);
    std::sort(weekend.begin(), weekend.end());
    return weekend;
}

QList<QColor> TStyledCalendarWithHolidayDays::HighlightsOf(QDate date) const
{
    QList<QColor> highlights;
    if (!date.isValid())
        return highlights;
    // Weekends count only for dates in the shown month, so neighbouring months' days stay plain;
    // events apply to any date.
    if (TCalendarModelHelper::GetShowWeekends(this) && date.year() == yearShown() && date.month() == monthShown()
        && WeekendDaysOfMonth(date.year(), date.month()).contains(date.day()))
        highlights.append(TCalendarModelHelper::GetWeekendsColor(this));
    if (TCalendarModelHelper::GetShowEvents(this) && TCalendarModelHelper::GetEvents(this).contains(date))
        highlights.append(TCalendarModelHelper::GetEventsColor(this));
    return highlights;
}

std::optional<QColor> TStyledCalendarWithHolidayDays::HighlightOf(QDate date) const
{
    const QList<QColor> highlights = HighlightsOf(date);
    if (highlights.isEmpty())
        return std::nullopt;
    // With both highlights the events colour is last, so it wins.
    return highlights.last();
}

void TStyledCalendarWithHolidayDays::RefreshDays()
{
    // A highlighted day's own background must not cover the highlight drawn behind its text.
    for (const QDate &date : std::as_const(m_clearedDays))
        setDateTextFormat(date, QTextCharFormat());
    m_clearedDays.clear();
    // Only days that now have a highlight get a transparent background. The earlier set was reset
    // to the default format above, so a day that lost its highlight gets its normal look back.
    const QDate firstShown = FirstShownDate();
    // An invalid first date (no view or model) skips the loop.
    for (int i = 0; firstShown.isValid() && i < DaysShown; ++i) {
        const QDate date = firstShown.addDays(i);
        if (HighlightsOf(date).isEmpty())
            continue;
        QTextCharFormat format = dateTextFormat(date);
        format.setBackground(Qt::transparent);
        setDateTextFormat(date, format);
        m_clearedDays.append(date);
    }
    if (m_view)
        m_view->viewport()->update();
}

void TStyledCalendarWithHolidayDays::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    const QList<QColor> highlights = HighlightsOf(date);
    if (!highlights.isEmpty()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        // Each highlight is inset by 3 pixels, rounded by 5 and painted over the previous one, so
        // the last colour shows on top.
        const QRectF area = QRectF(rect).adjusted(3, 3, -3, -3);
        for (const QColor &color : highlights) {
            painter->setBrush(color);
            painter->drawRoundedRect(area, 5, 5);
        }
        painter->restore();
    }
    // The base class then draws the day's text over the highlight; the transparent background set
    // in RefreshDays keeps it from covering the highlight.
    QCalendarWidget::paintCell(painter, rect, date);
}

bool TStyledCalendarWithHolidayDays::event(QEvent *event)
{
    // setProperty with one of the data keys arrives here as a dynamic property change, so the
    // helper setters refresh the calendar without calling it directly.
    if (event->type() == QEvent::DynamicPropertyChange
        && isDataKey(static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName()))
        RefreshDays();
    return QCalendarWidget::event(event);
}

int TStyledCalendarWithHolidayDays::FirstDayRow() const
{
    // Row 0 holds the day names unless the horizontal header is off; FirstDayColumn treats column
    // 0 and the week numbers the same way.
    return horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
}

int TStyledCalendarWithHolidayDays::FirstDayColumn() const
{
    return verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
}

QDate TStyledCalendarWithHolidayDays::FirstShownDate() const
{
    if (!m_view || !m_view->model())
        return {};
    // The grid shows six weeks of consecutive days; the first "1" in it is the shown month's
    // first day (at most thirteen days of the month before come first).
    const QAbstractItemModel *model = m_view->model();
    // E.g. when grid cell 3 shows 1, the grid starts three days before the first of the shown
    // month.
    for (int i = 0; i < 14; ++i) {
        const QModelIndex index = model->index(FirstDayRow() + i / 7, FirstDayColumn() + i % 7);
        if (index.data(Qt::DisplayRole).toInt() == 1)
            return QDate(yearShown(), monthShown(), 1).addDays(-i);
    }
    return {};
}

QDate TStyledCalendarWithHolidayDays::DateAt(const QPoint &viewportPos) const
{
    if (!m_view)
        return {};
    const QModelIndex index = m_view->indexAt(viewportPos);
    const int row = index.row() - FirstDayRow();
    const int column = index.column() - FirstDayColumn();
    // Header cells give a negative row or column and are no day.
    if (!index.isValid() || row < 0 || column < 0 || column > 6)
        return {};
    const QDate firstShown = FirstShownDate();
    // Row 2, column 3 is 17 days after the first shown date.
    return firstShown.isValid() ? firstShown.addDays(row * 7 + column) : QDate();
}

QRect TStyledCalendarWithHolidayDays::DayRect(QDate date) const
{
    const QDate firstShown = FirstShownDate();
    if (!m_view || !firstShown.isValid())
        return {};
    // Dates outside the 42 shown give an empty rect; offset 17 maps to row 2, column 3 of the
    // days.
    const qint64 offset = firstShown.daysTo(date);
    if (offset < 0 || offset >= DaysShown)
        return {};
    const QModelIndex index
        = m_view->model()->index(FirstDayRow() + int(offset / 7), FirstDayColumn() + int(offset % 7));
    return m_view->visualRect(index);
}

bool TStyledCalendarWithHolidayDays::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses and moves on the day grid are seen, and they still go on to the base class, so
    // Qt's own date selection runs as well.
    if (m_view && watched == m_view->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                DayMouseDown(DateAt(mouse->position().toPoint()));
        } else if (event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->buttons() & Qt::LeftButton)
                DayMouseMove(DateAt(mouse->position().toPoint()));
        }
    }
    return QCalendarWidget::eventFilter(watched, event);
}

void TStyledCalendarWithHolidayDays::DayMouseDown(QDate date)
{
    if (!date.isValid())
        return;
    // A press starts a new range: the start day is kept and the events shrink to that single day.
    fStartDateSelected = date;
    fCurrentDateSelected = date;
    TCalendarModelHelper::SetEvents(this, {date});
    Q_EMIT RangePicked(date, date);
}

void TStyledCalendarWithHolidayDays::DayMouseMove(QDate date)
{
    // Moves off the grid, before any press, or within the same day are ignored, so the list is
    // only rebuilt when the drag enters a new day.
    if (!date.isValid() || !fStartDateSelected.isValid() || date == fCurrentDateSelected)
        return;
    fCurrentDateSelected = date;
    // From the start day to this one, counting down when it lies before the start day.
    const qint64 span = fStartDateSelected.daysTo(date);
    const int step = span >= 0 ? 1 : -1;
    QList<QDate> days;
    for (qint64 k = 0; k <= std::abs(span); ++k)
        days.append(fStartDateSelected.addDays(k * step));
    TCalendarModelHelper::SetEvents(this, days);
    Q_EMIT RangePicked(std::min(fStartDateSelected, date), std::max(fStartDateSelected, date));
}
