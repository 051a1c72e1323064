#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QLabel;
class TTLButton;

struct TDateRange {
    QDate From;
    QDate To;
    friend bool operator==(const TDateRange &, const TDateRange &) = default;
};

// The range after the cashier chose a "from" date: "to" never lies before it, and with a
// maximum (1 or more days) never further than that many days after it.
TDateRange DateRangeAfterFromChoice(QDate from, QDate to, int maxDaysDifference);
// The same after a "to" choice: "from" follows it.
TDateRange DateRangeAfterToChoice(QDate from, QDate to, int maxDaysDifference);
// "1-1-25  / 29-1-25": each date as d-M-yy, "from" followed by a blank, then " / ".
QString DateRangeText(QDate from, QDate to);

// Two calendars side by side in a popup: the cashier picks a period ("from" and "to") for the
// history and cash book lists.
class TControlDateRange : public QWidget {
    Q_OBJECT
public:
    using TOnOkay = std::function<void(const QString &text, QDate from, QDate to)>;

    explicit TControlDateRange(QWidget *parent = nullptr);

    QCalendarWidget *CalendarFrom = nullptr;
    QCalendarWidget *CalendarTo = nullptr;
    TTLButton *btnDateRangeCancel = nullptr; // "Annuleren"
    TTLButton *btnDateRangeOk = nullptr;     // "Ok"
    QLabel *lblDateRangeExplain = nullptr;
    QPointer<QWidget> HotPopup;

    TOnOkay OnOkay;
    std::function<void()> OnCancel;
    // Start with the last month (a month ago up to today) when shown.
    bool UseDefaultLastMonth = true;
    // The longest period in days; below 1 means no limit.
    int MaxDaysDifference = -1;

    QDate FromDate() const;
    QDate ToDate() const;
    void SetRange(QDate from, QDate to);

    // Puts the frame into `popup` (typically a Qt::Popup frame), sizes the popup to the frame
    // and shows it under `anchor` (the control that opens it), wholly on the anchor's screen.
    void ShowInPopup(QWidget *popup, const QWidget *anchor, TOnOkay onOkay, std::function<void()> onCancel);

private:
    void FromChosen();
    void ToChosen();
    void ApplyRange(const TDateRange &range);
    void OkClicked();
    void CancelClicked();
    void ClosePopup();
    void UpdateExplanation();

    bool fUpdating = false;
};
