#pragma once

#include "ui/uFrameBase.h"
#include "ui/MainWindowFrames.h"

#include <QDate>

#include <functional>
#include <memory>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class TdmShows;
class TframeMatrix;
class TframeSchedule;

enum class TOneDayType { odtMatrix, odtSchedule };

// The day view: the shows of one business day, picked with "Vandaag", the previous and next
// day, a date picker or a refresh, shown as the matrix or the schedule. It loads into a shows
// module of its own (the global `dmShowsOneDay` while it lives), apart from the programme list.
class TframeOneDay : public TframeBase, public IOneDayFrame {
    Q_OBJECT
public:
    explicit TframeOneDay(QWidget *parent = nullptr);
    ~TframeOneDay() override;

    QWidget *Widget() override { return this; }

    TframeMatrix *fFrameMatrix = nullptr;      // with HasMatrixInSaleScreen
    TframeSchedule *fFrameSchedule = nullptr;  // with HasScheduleView
    TOneDayType fCurrentOneDayType = TOneDayType::odtMatrix;

    QWidget *ToolbarDay = nullptr;
    QPushButton *btnToday = nullptr;   // "Vandaag"
    QToolButton *btnPrevious = nullptr;
    QToolButton *btnNext = nullptr;
    QDateEdit *cmbToday = nullptr;
    QToolButton *btnRefresh = nullptr;
    QWidget *ToolbarDayLine2 = nullptr;  // the refresh and the slider when the toolbar has no room for them
    QWidget *LayoutFrame = nullptr;
    QLabel *lblNothingFound = nullptr;  // "Niets gevonden."

    // The business day shown (its shows run from 03:00 that day to 03:00 the next).
    QDate SelectedDate() const { return fDate; }
    void SetSelectedDate(const QDate &date);
    TdmShows *Shows() const { return fShows.get(); }

    void CreateViews();
    void FreeViews();
    // Back to the business day of now.
    void Reset() override;
    void Load(std::function<void()> OnFinished);
    void ReloadAndBind();
    void Bind(TOneDayType OneDayType);
    // IOneDayFrame: loads the day and binds it as matrix (true) or schedule (false).
    void Load(bool asMatrix) override;
    void RefreshShow(int showId) override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The refresh and the schedule's slider stand beside the day buttons while there is room,
    // else on a second line under them.
    void PlaceDayControls();
    void TodayClick();
    void StepDays(int days);
    void DatePicked(const QDate &date);

    std::unique_ptr<TdmShows> fShows;
    QDate fDate;
    QHBoxLayout *fToolbarLayout = nullptr;
    bool fTrackbarMoved = false;
    int fLoadGeneration = 0;
};
