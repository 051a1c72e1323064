#pragma once

// The till's calendar: highlights weekends and marked days ("events") behind the day numbers
// and picks a range of days by dragging over them.
//
// It reads named values that any code may set on the calendar as dynamic properties; a change
// of any of them redraws the days:
//   "ShowWeekends"  bool            highlight Saturdays and Sundays of the shown month (false)
//   "WeekendsColor" QColor          the weekend highlight (ARGB 7FFEB1AF)
//   "ShowEvents"    bool            highlight the days of "Events" (false)
//   "EventsColor"   QColor          the event highlight (ARGB 7F32CD32)
//   "Events"        QList<QDate>    the marked days, also the days a drag picks (none)
// TCalendarModelHelper gives typed access to them.

#include <QCalendarWidget>
#include <QColor>
#include <QDate>
#include <QList>

#include <optional>

class QTableView;

class TStyledCalendarWithHolidayDays : public QCalendarWidget {
    Q_OBJECT
public:
    static const char *const ShowWeekendsKey;
    static const char *const WeekendsColorKey;
    static const char *const ShowEventsKey;
    static const char *const EventsColorKey;
    static const char *const EventsKey;
    static QColor DefaultWeekendsColor() { return QColor::fromRgba(0x7FFEB1AFu); }
    static QColor DefaultEventsColor() { return QColor::fromRgba(0x7F32CD32u); }

    explicit TStyledCalendarWithHolidayDays(QWidget *parent = nullptr);

    // The highlight a day gets now, none when it has none. Days of the neighbouring months that
    // the grid shows carry event highlights, not weekend ones.
    std::optional<QColor> HighlightOf(QDate date) const;
    // The weekend days of a month, as the highlight marks them (day numbers).
    static QList<int> WeekendDaysOfMonth(int year, int month);

    // The day under a point of the day grid (coordinates of DayView()'s viewport); invalid
    // outside the days.
    QDate DateAt(const QPoint &viewportPos) const;
    // The rectangle of a shown day in DayView()'s viewport; empty when not shown.
    QRect DayRect(QDate date) const;
    QTableView *DayView() const { return m_view; }

    QDate StartDateSelected() const { return fStartDateSelected; }
    QDate CurrentDateSelected() const { return fCurrentDateSelected; }

Q_SIGNALS:
    // "Events" changed through a press or a drag over the days.
    void RangePicked(QDate first, QDate last);

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Every highlight of a day, bottom first (a weekend day can also be an event day).
    QList<QColor> HighlightsOf(QDate date) const;
    void RefreshDays();
    void DayMouseDown(QDate date);
    void DayMouseMove(QDate date);
    QDate FirstShownDate() const;
    int FirstDayRow() const;
    int FirstDayColumn() const;

    QTableView *m_view = nullptr;
    QDate fStartDateSelected;
    QDate fCurrentDateSelected;
    QList<QDate> m_clearedDays;   // days whose own background was made transparent
};

// Typed access to a calendar's named values (on any QCalendarWidget).
namespace TCalendarModelHelper {
bool GetShowWeekends(const QCalendarWidget *calendar);
void SetShowWeekends(QCalendarWidget *calendar, bool show);
QColor GetWeekendsColor(const QCalendarWidget *calendar);
bool GetShowEvents(const QCalendarWidget *calendar);
void SetShowEvents(QCalendarWidget *calendar, bool show);
QColor GetEventsColor(const QCalendarWidget *calendar);
// Reads a QList<QDate>, or a list of QDate / QDateTime values; empty when absent.
QList<QDate> GetEvents(const QCalendarWidget *calendar);
void SetEvents(QCalendarWidget *calendar, const QList<QDate> &days);
// The first and last day of "Events" (earliest and latest); false when it holds none.
bool GetEventsRange(const QCalendarWidget *calendar, QDate &first, QDate &last);
} // namespace TCalendarModelHelper
