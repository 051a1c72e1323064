#pragma once

#include "ui/MainWindowFrames.h"
#include "ui/uFrameBase.h"
#include "visitors/VisitorEditRules.h"

#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>

class MemTable;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QScrollArea;
class QTabBar;
class QToolButton;
class TCameraView;
class TFrameVisitorWalletsAndPasses;
class TTLButton;
class TVXRESTResponseDataSetAdapter;
class TVisitorCamera;
class TdmVisitorEdit;
class TfrmAssociation;
class TframeHierarchy;
class ICameraBackend;

// A date that can also be empty: the clear button empties it, and an empty one shows the
// hint "Datum invoeren".
class TVisitorDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit TVisitorDateEdit(QWidget *parent = nullptr);
    QDateEdit *Edit = nullptr;
    QToolButton *btnClear = nullptr;
    bool IsEmpty() const;
    QDate Date() const;          // invalid when empty
    void SetDate(const QDate &date);
    void Clear();
};

// The visitor tab: shows and edits the loaded visitor, or a new one, on up to three entry
// forms (quick, normal, passes) whose rows the member's form contexts show, hide or require;
// saves it, looks the address up by postal code, takes the pass photo with the camera and
// shows the visitor's wallets and passes, interests and characteristics.
class TFrameVisitor : public TframeBase, public IVisitorFrame {
    Q_OBJECT
public:
    explicit TFrameVisitor(QWidget *parent = nullptr);
    ~TFrameVisitor() override;

    QWidget *Widget() override { return this; }
    void InitMember() override;
    void Bind() override;
    void CloseCamera(bool Direct) override;
    void SetActiveTabToFirst() override;
    // Sends the visitor, and the photo when one was taken. OnFinished(failed); nothing to
    // save is no failure, and then no visitor id comes back either.
    void VisitorUpdate(std::function<void(bool failed, int visitorId)> OnFinished);

    // Where the camera comes from; the tests hand in a still-image source. Null: the
    // system's camera through Qt Multimedia.
    static void SetCameraBackendFactory(std::function<ICameraBackend *(QObject *parent)> factory);

    // --- form contexts
    MemTable *tableVisitorQuick = nullptr;
    MemTable *tableVisitorNormal = nullptr;
    MemTable *tableVisitorPass = nullptr;
    MemTable *tableActiveTabVisitor = nullptr;

    // --- left column
    QTabBar *TabControl = nullptr;             // "Snel", "Normaal", "Passen"
    QWidget *ValidationBox = nullptr;
    QLabel *lblValidation = nullptr;
    QToolButton *btnCloseValidation = nullptr;
    QScrollArea *FieldList = nullptr;
    QLabel *lblNumber = nullptr;
    QLabel *lblUpdated = nullptr;
    QLineEdit *edtEmail = nullptr;
    QCheckBox *swMailingList = nullptr;
    TTLButton *btnWoman = nullptr;
    TTLButton *btnMan = nullptr;
    QComboBox *cbGender2 = nullptr;
    QLineEdit *edtOrganisation = nullptr;
    QLineEdit *edtInitials = nullptr;
    QLineEdit *edtFirstname = nullptr;
    QLineEdit *edtInfix = nullptr;
    QLineEdit *edtLastname = nullptr;
    QLineEdit *edtStreet = nullptr;
    QLineEdit *edtHousenumber = nullptr;
    QLineEdit *edtZipcode = nullptr;
    QLineEdit *edtCity = nullptr;
    QLineEdit *edtPhone = nullptr;
    QLineEdit *edtMobile = nullptr;
    TVisitorDateEdit *dateBirth = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLineEdit *edtBankAccount = nullptr;
    QPlainTextEdit *memoNotes = nullptr;
    TTLButton *btnSave = nullptr;              // "Opslaan"
    TTLButton *btnHistory = nullptr;           // "Geschiedenis"

    // --- right column
    QWidget *RightColumn = nullptr;
    QWidget *PhotoColumn = nullptr;
    QWidget *GenresContainer = nullptr;
    QWidget *CharacteristicsContainer = nullptr;
    TFrameVisitorWalletsAndPasses *fFrameWalletsAndPasses = nullptr;
    TfrmAssociation *fFrmGenres = nullptr;
    TframeHierarchy *fFrmCharacteristics = nullptr;

    // --- camera (photo column)
    TCameraView *CameraView = nullptr;
    QLabel *lblCameraState = nullptr;          // "no camera" and the like
    QLabel *lblResolution = nullptr;
    QToolButton *btnCameraSettings = nullptr;
    QListWidget *lstCameraSettings = nullptr;
    TTLButton *btnTakePhoto = nullptr;         // "Maak foto"
    QLabel *PreviewThumb = nullptr;
    TVisitorCamera *Camera() const { return fCamera; }

    TdmVisitorEdit *Module() const { return fModule; }
    TVisitorTab ActiveTab() const;
    // Below this width the form and the right-hand half stand one below the other.
    static constexpr int NarrowWidth = 900;
    QScrollArea *Scroller = nullptr;
    // The visible row of a form context field and whether its control is required now.
    QWidget *RowOf(const QString &contextField) const;
    bool IsRequired(const QWidget *edit) const;
    // The photo the next save uploads (1 x 1: none).
    const QImage &PreviewPicture() const { return fPreviewPicture; }
    QString ValidationText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateColumns();

    struct TVisitorRow {
        QString ContextField;
        QWidget *Row = nullptr;
        QLabel *Label = nullptr;
        QWidget *Edit = nullptr;     // a control that can be required; null for the others
    };

    void CreateLayout();
    QWidget *CreateFieldList();
    QWidget *CreateRightColumn();
    QWidget *CreatePhotoColumn();
    QWidget *AddRow(const QString &label, QWidget *control, const QString &contextField, bool canBeRequired);
    void CreateContextTables();
    void RefreshContexts();

    void ApplyVisitorTabs();
    void TabChanged();
    void BuildForm();
    void ApplyFieldContext(const TVisitorRow &row);
    QString ContextCode(const QString &contextField) const;
    bool RowVisibleByContext(const QString &contextField) const;
    void BindPickersAndPasses();
    void PrepareVisitorRecord();
    void LoadControls();
    void ShowGender(bool man);
    void PositionGenders(int genderId);
    bool ValidateRequiredFields(QString *message);
    void SaveClick();
    void HistoryClick();
    void HouseNumberLeft();
    TVisitorUpdateInput InputFromForm() const;
    void WriteRecord();
    void StoreAssignedId(int visitorId);
    QString PickedIds(bool pickerInUse, const QString &picked, const QString &storedField) const;
    void ClearPhotoPreview();

    // camera side
    void CreateCamera();
    void SetupCameraHUD();
    void RequestCameraAndStart();
    void ShowCameraSettings();
    void CameraSettingChosen(int row);
    void TakePhoto();
    void UpdatePhotoLayout();

    TdmVisitorEdit *fModule = nullptr;
    QList<TVisitorRow> fRows;
    // The rows of a caption and a text field, whose caption stands over the field where the
    // field would not show its text whole beside it.
    struct TTextRow {
        QBoxLayout *Layout;
        QLabel *Caption;
        QLineEdit *Field;
    };
    QList<TTextRow> fTextRows;
    bool fColumnsPending = false;
    // The columns fitted again once the events of now are handled.
    void ScheduleColumns();
    QWidget *fGenderButtonsRow = nullptr;
    QWidget *fGenderComboRow = nullptr;
    QWidget *fNumberRow = nullptr;
    QWidget *fUpdatedRow = nullptr;
    QList<QWidget *> fRequiredFields;
    QBoxLayout *fColumns = nullptr;
    QList<TVXRESTResponseDataSetAdapter *> fContextAdapters;
    int fWalletLastLoadedVisitorId = -1;
    // Raised by every Bind: an answer that comes for an earlier visitor changes nothing.
    int fBindGeneration = 0;
    // The pickers were bound to the visitor shown now (a hidden picker keeps the stored ids).
    bool fInterestsBound = false;
    bool fCharacteristicsBound = false;
    bool fSaving = false;
    QImage fPreviewPicture;

    TVisitorCamera *fCamera = nullptr;
    bool fPhotoTargetHiddenUntilStart = false;
};
