#pragma once

// The till's own building blocks for the top and bottom bars of forms and dialogs: buttons
// whose size follows a size class, a top toolbar that sizes its buttons to the room it has
// and can fold its controls into a drop-down, the dialogs' bottom bar, and a layout and a
// panel that size themselves to their content.

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QToolButton>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
#include <QListWidget>

// Whether a control counts in its bar or elastic container: not hidden on purpose. A child
// whose window is not shown yet, or that a layout has just taken in, still counts.
bool IsShownControl(const QWidget *control);

// Size classes of a TTLButton. The order is the order of the size table; the tool sizes grow
// from btToolButtonSmall to btToolButtonXExtraLarge, which the toolbar relies on.
enum class TTLButtonType {
    btNormalButton,
    btLargeButton,
    btExtraLargeButton,
    btToolButtonSmall,
    btToolButtonMedium,
    btToolButtonLarge,
    btToolButtonExtraLarge,
    btToolButtonXExtraLarge,
    tlPlainType,
    tlImageAboveNormal
};

// A speed button whose width (and for some types height) follows its size class. A dimension
// the class leaves open keeps the button's current value. A button of the plain sizes (normal,
// large, extra large) is as wide as its size or its whole caption, whichever is more (at least
// that wide when its width expands with its layout; set the type after the policy). A caption
// wider than the room a button leaves it (a toolbar's size, a width set by its owner) is
// painted cut with "…", the whole caption in the hint (unless the button
// carries a hint of its own); text() stays the whole caption.
class TTLButton : public QToolButton {
    Q_OBJECT
public:
    explicit TTLButton(QWidget *parent = nullptr);
    explicit TTLButton(const QString &text, TTLButtonType type = TTLButtonType::btNormalButton,
                       QWidget *parent = nullptr);

    TTLButtonType TLButtonType() const { return fTLButtonType; }
    void setTLButtonType(TTLButtonType type);

    // The caption; the hint of a cut caption follows at once, also while the button is not
    // painted (hidden, off screen, in a folded toolbar). Through a QAbstractButton pointer the
    // hint follows at the next paint, resize or hover.
    void setText(const QString &text);

    // Off: a resize applies at once. On: the button fades in at its new width (0.4 s).
    bool UseAnimation() const { return fUseAnimation; }
    void setUseAnimation(bool on) { fUseAnimation = on; }

    // The width the last resize aimed at (120 at creation).
    qreal NewButtonWidth() const { return fNewButtonWidth; }

    // The size a type gives a button whose current size is `own` (the size table).
    static QSize SizeForType(TTLButtonType type, QSize own);

    // The width the caption has inside the button's frame, padding and icon.
    int CaptionRoom() const;
    bool IsCaptionElided() const;
    // The width at which the whole caption would fit.
    int CaptionFitWidth() const;
    // Room kept free at the right end of the button for a badge standing on it: the caption is
    // written in the middle of the rest, never under the badge, and a button of the plain sizes
    // grows by it.
    void SetCaptionReserve(int right);
    int CaptionReserve() const { return fCaptionReserve; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ResizeToType();
    void UpdateCaptionHint();
    bool TakesCaptionWidth() const;

    TTLButtonType fTLButtonType = TTLButtonType::btNormalButton;
    bool fUseAnimation = false;
    qreal fNewButtonWidth = 120;
    // The hint this button set for a cut caption; a hint of the owner's own is never touched.
    QString fCaptionHint;
    int fCaptionReserve = 0;
};

// The "X" at the right end inside a text field that clears it: the till's own button, 34 px
// square, so no touch size the style gives plain buttons makes it higher than its field.
TTLButton *AddClearButtonInside(QLineEdit *field, const QString &objectName);

// What the top and bottom bars share: a row of controls with inner margins of 10. Controls go
// in left to right; a stretch pushes the controls after it to the right.
class TTLBar : public QFrame {
    Q_OBJECT
public:
    explicit TTLBar(int height, QWidget *parent = nullptr);

    QHBoxLayout *ContentLayout() const { return fLayout; }
    void AddControl(QWidget *control, int stretch = 0, Qt::Alignment alignment = {});
    void AddStretch(int stretch = 1);
    void AddSpacing(int size);

protected:
    QHBoxLayout *fLayout = nullptr;
};

enum class TTLToolbarMode { TTLToolbarModeNormal, TTLToolbarModeResponsive };

// Where a control stood in the toolbar before the responsive mode moved it into the drop-down.
struct TResponsiveOriginal {
    QPointer<QWidget> Control;
    int OrgIndex = -1;          // position in the toolbar's row, -1 when it was not in it
    int OrgStretch = 0;
    Qt::Alignment OrgAlign;
    qreal OrgX = 0;
    qreal OrgWidth = 0;
    QSize OrgMinimumSize;
    QSize OrgMaximumSize;
    QSizePolicy OrgSizePolicy;
    bool OrgVisible = true;
};

// The top bar of forms and frames (50 high; the host puts it first in its vertical layout).
//
// With AutoSelectButtonType its TTLButtons take the largest tool size at which they all fit,
// kept between MinimalButtonType and MaximalButtonType. With UseResponsive, once its controls
// no longer fit they move into a drop-down list behind one button (ResponsiveModeText); they
// come back when the toolbar is wider again than the width that made them move.
//
// Each control counts with its preferred width plus one gap of the row's spacing (its share of
// the room between controls).
class TTLToolbar : public TTLBar {
    Q_OBJECT
public:
    explicit TTLToolbar(QWidget *parent = nullptr);
    ~TTLToolbar() override;

    bool IsElastic() const { return fIsElastic; }
    void setIsElastic(bool on);

    bool AutoSelectButtonType() const { return fAutoSelectButtonType; }
    void setAutoSelectButtonType(bool on);
    TTLButtonType MinimalButtonType() const { return fMinimalButtonType; }
    void setMinimalButtonType(TTLButtonType type);
    TTLButtonType MaximalButtonType() const { return fMaximalButtonType; }
    void setMaximalButtonType(TTLButtonType type);
    bool UseAnimation() const { return fUseAnimation; }
    void setUseAnimation(bool on) { fUseAnimation = on; }

    bool UseResponsive() const { return fUseResponsive; }
    void setUseResponsive(bool on);
    TTLToolbarMode ToolbarMode() const { return fToolbarMode; }
    void setToolbarMode(TTLToolbarMode mode);
    QString ResponsiveModeText() const { return fResponsiveModeText; }
    void setResponsiveModeText(const QString &text);
    qreal ResponsiveButtonMarginLeft() const { return fResponsiveButtonMarginLeft; }
    void setResponsiveButtonMarginLeft(qreal margin) { fResponsiveButtonMarginLeft = margin; }

    // The controls the responsive mode moves (by default every visible control of the row).
    void AddToResponsiveControls(const QList<QWidget *> &controls);
    void CloseResponsivePopUp();

    // The tool size at which the row's visible TTLButtons fit the given width, before the
    // minimal/maximal bounds; and the same kept within them.
    TTLButtonType SelectButtonType(int availableWidth) const;
    TTLButtonType BoundedButtonType(int availableWidth) const;
    // Room for controls: the width less the inner margins.
    int AvailableWidth() const;
    // What the row's visible controls need: each its preferred width plus one spacing.
    int ControlsTotalWidth() const;

    // For hosts and tests: the pieces of the responsive mode (null in normal mode).
    QToolButton *ResponsiveModeButton() const { return fResponsiveModeButton; }
    QFrame *ResponsivePopUp() const { return fPopup; }
    QListWidget *ResponsiveListBox() const { return fListBox; }
    qreal ResponsiveTriggerWidth() const { return fResponsiveTriggerWidth; }

    // Runs the button sizing and the responsive check now; also done on every resize.
    void DoRealign();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The drop-down's host changed its size: the open drop-down is placed within it again.
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void ApplyToolbarMode();
    void EnterResponsiveMode();
    void LeaveResponsiveMode();
    void ShowResponsivePopUp();
    QList<QWidget *> RowControls() const;
    void CaptureOriginal(TResponsiveOriginal &original) const;
    void ScheduleRealign();

    bool fIsElastic = false;
    bool fAutoSelectButtonType = false;
    TTLButtonType fMinimalButtonType = TTLButtonType::btToolButtonSmall;
    TTLButtonType fMaximalButtonType = TTLButtonType::btToolButtonMedium;
    bool fUseAnimation = false;
    bool fUseResponsive = false;
    TTLToolbarMode fToolbarMode = TTLToolbarMode::TTLToolbarModeNormal;
    QString fResponsiveModeText;
    qreal fResponsiveButtonMarginLeft = 0;

    bool fCustomRealigning = false;
    bool fRealignPending = false;
    QPointer<QFrame> fPopup;
    QPointer<QListWidget> fListBox;
    // The drop-down's height with all its rows (up to the most it shows at once).
    int fPopupFullHeight = 0;
    int fPopupWidth = 0;
    QPointer<QToolButton> fResponsiveModeButton;
    QPointer<QWidget> fResponsiveModeHolder;   // the mode button with its left margin
    QList<QMetaObject::Connection> fPopupConnections;
    qreal fResponsiveTriggerWidth = 0;
    QList<TResponsiveOriginal> fResponsiveControlListToMove;
    qreal fResponsiveMaxWidth = 0;
    qreal fResponsiveMaxLeft = 0;
};

// The bottom bar of dialogs (60 high; the host puts it last in its vertical layout).
class TTLButtonBottomBar : public TTLBar {
    Q_OBJECT
public:
    explicit TTLButtonBottomBar(QWidget *parent = nullptr);
};

// How the host holds an elastic control: a control held at the top or bottom gets its width
// from the host and sizes only its height to the content, one held at a side only its width.
enum class TElasticAlign { None, Top, Bottom, Left, Right };

// The size an elastic control takes: its visible children's bounding box (children with a
// layout: the layout's preferred size) grown by the control's contents margins. Only the
// dimensions that `align` leaves to the control change. A control without visible children
// keeps its margins only.
QSize ElasticContentSize(const QWidget *control);
void ElasticRealign(QWidget *control, TElasticAlign align);

// Keeps an elastic control sized to its content: watches the control's children and layout
// and re-runs ElasticRealign whenever they change, while the control is elastic.
class TElasticSupport : public QObject {
    Q_OBJECT
public:
    explicit TElasticSupport(QWidget *control);
    bool IsElastic() const { return fIsElastic; }
    void setIsElastic(bool on);
    TElasticAlign ElasticAlign() const { return fAlign; }
    void setElasticAlign(TElasticAlign align);
    void Realign();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_control;
    bool fIsElastic = false;
    bool fRealigning = false;
    TElasticAlign fAlign = TElasticAlign::None;
};

// A plain container that can size itself to its content.
class TElasticLayout : public QWidget {
    Q_OBJECT
public:
    explicit TElasticLayout(QWidget *parent = nullptr);
    bool IsElastic() const { return fElastic->IsElastic(); }
    void setIsElastic(bool on) { fElastic->setIsElastic(on); }
    TElasticAlign ElasticAlign() const { return fElastic->ElasticAlign(); }
    void setElasticAlign(TElasticAlign align) { fElastic->setElasticAlign(align); }
    void Realign() { fElastic->Realign(); }

private:
    TElasticSupport *fElastic;
};

// A styled panel that can size itself to its content.
class TElasticPanel : public QFrame {
    Q_OBJECT
public:
    explicit TElasticPanel(QWidget *parent = nullptr);
    bool IsElastic() const { return fElastic->IsElastic(); }
    void setIsElastic(bool on) { fElastic->setIsElastic(on); }
    TElasticAlign ElasticAlign() const { return fElastic->ElasticAlign(); }
    void setElasticAlign(TElasticAlign align) { fElastic->setElasticAlign(align); }
    void Realign() { fElastic->Realign(); }

private:
    TElasticSupport *fElastic;
};
