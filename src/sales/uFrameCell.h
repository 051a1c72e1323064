#pragma once

#include "core/Helpers.h"
#include "ui/WidgetHelpers.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class MemTable;
class QToolButton;

// One show as a tile of the day view (matrix and schedule): title, times, break lengths and
// counts, coloured by its time and sales state. A click picks the show; the small buttons
// read its memo, open its document or its room map.
class TfrmCell : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCell(QWidget *parent = nullptr);

    bool fIsMouseDown = false;
    TAlphaColor fForegroundColor = 0xFF000000;
    int ShowId = 0;
    int Capacity = 0;  // free places
    int Reserved = 0;
    QString Location;
    QString Memo;
    QDateTime StartTime;
    QDateTime EndTime;
    std::function<void(TfrmCell *)> OnCellClick;
    std::function<void(TfrmCell *)> OnCellMouseDown;

    TElidedLabel *lblTitle = nullptr;
    TElidedLabel *lblTime = nullptr;
    TElidedLabel *lblVpn = nullptr;
    TElidedLabel *lblCapacity = nullptr;
    QToolButton *_btnRoommap = nullptr;
    QToolButton *_btnNoteFile = nullptr;
    QToolButton *_btnNote = nullptr;

    // Takes the show fields above from the current row of the shows table.
    void ReadShow(const MemTable &shows);
    // Fills the texts and buttons from the current row of the shows table; the fields above
    // are set before.
    void Bind(const MemTable &shows);
    void SetColors();
    void SetTextColors();

    // The tile's pressed state (the picked show of the view).
    bool IsPressed() const { return fPressed; }
    void SetPressed(bool pressed);
    QString StyleName() const { return fStyleName; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void MakeCurrent();
    void CellClick();
    void NoteClick();
    void NoteFileClick();
    void RoommapClick();
    void PlaceControls();

    bool fPressed = false;
    QString fStyleName;
    TAlphaColor fBackgroundColor = 0xFFFFFFFF;
};

// The picked tile of a view. Pressing another tile lifts the previous one at once; the click
// makes the new tile the picked one and gives the previous its own colours back.
void ReleasePickedCell(const QPointer<TfrmCell> &picked, TfrmCell *cell);
void PickCell(QPointer<TfrmCell> &picked, TfrmCell *cell);
