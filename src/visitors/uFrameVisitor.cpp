// The visitor tab: construction and layout. The form rules are in uFrameVisitorForm.cpp, the
// save, the address look-up and the history in uFrameVisitorSave.cpp, the camera side in
// uFrameVisitorCamera.cpp.

#include "visitors/uFrameVisitor.h"

#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"
#include "visitors/VisitorCamera.h"
#include "visitors/uDmVisitorEdit.h"
#include "visitors/uFrameAssociation.h"
#include "visitors/uFrameHierarchy.h"
#include "visitors/uFrameVisitorWalletsAndPasses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The fields every form context carries (photo, education and gender2 are carried, not used).
const char *const ContextFields[] = {
    "gender", "initials", "firstName", "lastNamePrefix", "lastName", "streetName", "houseNumber", "postalCode",
    "city", "phoneNumber", "mobilePhoneNumber", "password", "newsletter", "characteristics", "interests", "photo",
    "education", "dateOfBirth", "notes", "bankAccount", "organisation", "email", "gender2",
};

// Creates an empty line edit whose object name comes from a Latin-1 literal, so the widget can be
// found by that name.
QLineEdit *lineEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

// ---- TVisitorDateEdit ----------------------------------------------------------------------

TVisitorDateEdit::TVisitorDateEdit(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Edit = new QDateEdit(this);
    Edit->setObjectName(QStringLiteral("dateBirthEdit"));
    // Two-digit day and month, for example 05-03 rather than 5-3.
    Edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    Edit->setCalendarPopup(true);
    // The lowest date stands for "no date" and shows the hint.
    Edit->setMinimumDate(QDate(1900, 1, 1));
    Edit->setSpecialValueText(QStringLiteral("Datum invoeren"));
    // The hint would make the row wider than the form at the window's minimum; a date fits.
    Edit->setMinimumWidth(120);
    layout->addWidget(Edit, 1);
    btnClear = new QToolButton(this);
    btnClear->setObjectName(QStringLiteral("btnClearDate"));
    btnClear->setText(QStringLiteral("×"));
    btnClear->setToolTip(QStringLiteral("Datum wissen"));
    layout->addWidget(btnClear);
    connect(btnClear, &QToolButton::clicked, this, &TVisitorDateEdit::Clear);
    // Run at construction so the box starts empty, showing the hint instead of QDateEdit's default
    // date.
    Clear();
}

bool TVisitorDateEdit::IsEmpty() const
{
    // Empty means the box sits on its minimum date. As a result, the minimum date itself can never
    // be held as a real date.
    return Edit->date() == Edit->minimumDate();
}

QDate TVisitorDateEdit::Date() const
{
    // An empty box gives an invalid QDate, so callers can test isValid.
    return IsEmpty() ? QDate() : Edit->date();
}

void TVisitorDateEdit::SetDate(const QDate &date)
{
    // An invalid date, or one on or before the minimum, clears the box. An earlier date therefore
    // shows as empty rather than being clamped to the minimum.
    if (!date.isValid() || date <= Edit->minimumDate())
        Clear();
    else
        Edit->setDate(date);
}

void TVisitorDateEdit::Clear()
{
    Edit->setDate(Edit->minimumDate());
}

// ---- TFrameVisitor -------------------------------------------------------------------------

TFrameVisitor::TFrameVisitor(QWidget *parent)
    : TframeBase(parent)
{
    setObjectName(QStringLiteral("FrameVisitor"));
    // A 1×1 image, so the preview picture is never a null image.
    fPreviewPicture = QImage(1, 1, QImage::Format_RGB32);
    fModule = new TdmVisitorEdit(this);
    // CreateContextTables runs first. CreateLayout has to run before the event filters below,
    // which reach FieldList and RightColumn.
    CreateContextTables();
    CreateLayout();
    CreateCamera();
    // These filters watch the contents of the two column parts for layout requests; see
    // eventFilter.
    for (QScrollArea *part : {FieldList, static_cast<QScrollArea *>(RightColumn)})
        part->widget()->installEventFilter(this);
}

bool TFrameVisitor::eventFilter(QObject *watched, QEvent *event)
{
    // A part's content grew or shrank (a visitor's passes loaded): one below the other, the
    // part takes its new height.
    if (event->type() == QEvent::LayoutRequest
        && (watched == FieldList->widget() || watched == static_cast<QScrollArea *>(RightColumn)->widget()))
        ScheduleColumns();
    return TframeBase::eventFilter(watched, event);
}

// Merges many requests in one event-loop pass into a single UpdateColumns. The flag blocks new
// timers until the zero-delay timer fires, so eleven text changes during one load give one
// re-layout. The timer's context object is this frame.
void TFrameVisitor::ScheduleColumns()
{
    if (fColumnsPending)
        return;
    fColumnsPending = true;
    QTimer::singleShot(0, this, [this] {
        fColumnsPending = false;
        UpdateColumns();
    });
}

void TFrameVisitor::resizeEvent(QResizeEvent *event)
{
    TframeBase::resizeEvent(event);
    // A resize updates the columns at once instead of through ScheduleColumns, so they follow the
    // new width without waiting for the event loop.
    UpdateColumns();
}

void TFrameVisitor::UpdateColumns()
{
    // Below NarrowWidth the two halves stack one below the other; the same flag sets the per-part
    // heights and scroll bars further down.
    const bool narrow = width() < NarrowWidth;
    fColumns->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // A text field that would show only part of its text beside its caption has the caption
    // over it and the row's whole width: an address the cashier reads back to the guest reads
    // whole at the window's least size. Decided by the width the fields' column has, so the
    // rows' order of lines never changes the column's own width.
    if (layout())
        layout()->activate();
    const QMargins content = FieldList->widget()->layout()->contentsMargins();
    // The usable width of a row is the viewport width less the content's left and right margins.
    const int rowWidth = FieldList->viewport()->width() - content.left() - content.right();
    for (const TTextRow &row : std::as_const(fTextRows)) {
        // An empty field is measured by its placeholder, so the hint also has to fit beside the
        // caption.
        const QString text = row.Field->text().isEmpty() ? row.Field->placeholderText() : row.Field->text();
        // Beside needs the caption's minimum width plus the spacing plus the width for the text.
        // For example, a 132 caption, spacing 6 and a 200 text need 338, so a 300-wide row puts
        // the caption above the field.
        const int besideNeeds = row.Caption->minimumWidth() + row.Layout->spacing() + FieldWidthForText(row.Field, text);
        const auto direction = rowWidth < besideNeeds ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        // The direction is set only when it differs, because setting it invalidates the layout,
        // and the resulting layout request would start another pass through eventFilter.
        if (row.Layout->direction() != direction)
            row.Layout->setDirection(direction);
    }
    // Applied at once so that adjustSize and sizeHint below see the new row directions.
    FieldList->widget()->layout()->activate();
    // One below the other, each part is as high as its content and the tab scrolls as one.
    for (QScrollArea *part : {FieldList, static_cast<QScrollArea *>(RightColumn)}) {
        part->widget()->adjustSize();
        // When stacked, each part is as tall as its content and has no scroll bar of its own,
        // leaving scrolling to Scroller. Side by side, the minimum is cleared and each part
        // scrolls on its own.
        part->setMinimumHeight(narrow ? part->widget()->sizeHint().height() : 0);
        part->setVerticalScrollBarPolicy(narrow ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    }
}

TFrameVisitor::~TFrameVisitor()
{
    // The camera is closed only if CreateCamera created one.
    if (fCamera)
        fCamera->Close();
}

void TFrameVisitor::CreateContextTables()
{
    // Every context table gets the same string columns from ContextFields, 250 characters for
    // gender2 and 255 for the rest.
    auto contextTable = [this](const QString &name, const QString &root) {
        auto *table = new MemTable(name, this);
        table->setObjectName(name);
        for (const char *field : ContextFields)
            table->addField(QString::fromLatin1(field), FieldType::String, qstrcmp(field, "gender2") == 0 ? 250 : 255);
        // An empty root gives a table with no adapter, so tableActiveTabVisitor is not fed from
        // the preload answer here.
        if (!root.isEmpty()) {
            auto *adapter = new TVXRESTResponseDataSetAdapter(this);
            adapter->RootElement = root;
            adapter->Dataset = table;
            fContextAdapters.append(adapter);
        }
        return table;
    };
    // Each of the three form contexts is read from its own element of the preload answer.
    tableVisitorQuick = contextTable(QStringLiteral("tableVisitorQuick"), QStringLiteral("visitorFormContexts.tilloraSnel"));
    tableVisitorNormal =
        contextTable(QStringLiteral("tableVisitorNormal"), QStringLiteral("visitorFormContexts.tilloraNormal"));
    tableVisitorPass = contextTable(QStringLiteral("tableVisitorPass"), QStringLiteral("visitorFormContexts.tilloraPas"));
    tableActiveTabVisitor = contextTable(QStringLiteral("tableActiveTabVisitor"), QString());
    // Attaches the adapters at once, so contexts already loaded fill the tables without waiting
    // for the next answer.
    RefreshContexts();
}

void TFrameVisitor::RefreshContexts()
{
    // The contexts come with "PreLoad"; pointed at its table, each refills with every answer.
    for (TVXRESTResponseDataSetAdapter *adapter : fContextAdapters) {
        // Re-pointed only when the adapter is not already on the preload table, so a repeat call
        // does not attach it again. Without dmMain nothing happens.
        if (dmMain && adapter->VXRestFDMemTable() != dmMain->TablePreload)
            adapter->SetVXRestFDMemTable(dmMain->TablePreload);
        // Fills now only when the last answer is valid JSON; otherwise the table keeps what it
        // holds.
        if (dmMain && dmMain->TablePreload->RestResponse().JsonIsValid())
            adapter->UpdateDataSet();
    }
}

void TFrameVisitor::CreateLayout()
{
    // The form and the right-hand half stand side by side; in a narrow tab (the window at its
    // minimum) they stand one below the other and the whole tab scrolls.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Scroller = new QScrollArea(this);
    Scroller->setObjectName(QStringLiteral("Scroller"));
    Scroller->setWidgetResizable(true);
    Scroller->setFrameShape(QFrame::NoFrame);
    Scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(Scroller);
    auto *content = new QWidget(Scroller);
    Scroller->setWidget(content);
    fColumns = new QBoxLayout(QBoxLayout::LeftToRight, content);
    fColumns->setContentsMargins(0, 0, 0, 0);
    fColumns->setSpacing(10);

    auto *left = new QWidget(content);
    left->setObjectName(QStringLiteral("LeftColumn"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);

    ValidationBox = new QWidget(left);
    ValidationBox->setObjectName(QStringLiteral("ValidationBox"));
    // Lets the stylesheet's background and rounded border paint on this plain QWidget.
    ValidationBox->setAttribute(Qt::WA_StyledBackground);
    ValidationBox->setStyleSheet(QStringLiteral("#ValidationBox { background: #C62828; border-radius: 4px; }"
                                                "#ValidationBox QLabel, #ValidationBox QToolButton { color: white; }"));
    auto *validationLayout = new QHBoxLayout(ValidationBox);
    lblValidation = new QLabel(ValidationBox);
    lblValidation->setObjectName(QStringLiteral("lblValidation"));
    lblValidation->setWordWrap(true);
    validationLayout->addWidget(lblValidation, 1);
    btnCloseValidation = new QToolButton(ValidationBox);
    btnCloseValidation->setObjectName(QStringLiteral("btnCloseValidation"));
    btnCloseValidation->setText(QStringLiteral("×"));
    validationLayout->addWidget(btnCloseValidation, 0, Qt::AlignTop);
    // Closing only hides the box; the text stays in lblValidation until it is replaced.
    connect(btnCloseValidation, &QToolButton::clicked, ValidationBox, &QWidget::hide);
    ValidationBox->hide();
    leftLayout->addWidget(ValidationBox);

    TabControl = new QTabBar(left);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->addTab(QStringLiteral("Snel"));
    TabControl->addTab(QStringLiteral("Normaal"));
    TabControl->addTab(QStringLiteral("Passen"));
    TabControl->setExpanding(false);
    // Three short names: they fit the narrow tab beside each other.
    TabControl->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 6px 12px; min-width: 0px; }"));
    leftLayout->addWidget(TabControl);
    leftLayout->addWidget(CreateFieldList(), 1);

    auto *bar = new TTLButtonBottomBar(left);
    btnHistory = new TTLButton(QStringLiteral("Geschiedenis"), TTLButtonType::btNormalButton, bar);
    btnHistory->setObjectName(QStringLiteral("btnHistory"));
    bar->AddControl(btnHistory);
    bar->AddStretch();
    btnSave = new TTLButton(QStringLiteral("Opslaan"), TTLButtonType::btNormalButton, bar);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    bar->AddControl(btnSave);
    leftLayout->addWidget(bar);

    // The right-hand half: the pass photo on top (passes form only), then the wallets and
    // passes and the pickers.
    auto *right = new QWidget(content);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(CreatePhotoColumn());
    rightLayout->addWidget(CreateRightColumn(), 1);
    // Equal stretch, so the two halves share the width evenly side by side.
    fColumns->addWidget(left, 1);
    fColumns->addWidget(right, 1);

    connect(TabControl, &QTabBar::currentChanged, this, [this] { TabChanged(); });
    connect(btnSave, &QToolButton::clicked, this, [this] { SaveClick(); });
    connect(btnHistory, &QToolButton::clicked, this, [this] { HistoryClick(); });
    connect(btnWoman, &QToolButton::clicked, this, [this] { ShowGender(false); });
    connect(btnMan, &QToolButton::clicked, this, [this] { ShowGender(true); });
    // Leaving the house-number field or pressing Enter in it runs HouseNumberLeft.
    connect(edtHousenumber, &QLineEdit::editingFinished, this, [this] { HouseNumberLeft(); });
    // Picking an entry moves the genders table's cursor to the row whose id is stored on that
    // entry, and only when the table is open.
    connect(cbGender2, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (dmMain && dmMain->tableGenders->isActive())
            dmMain->tableGenders->locate(QStringLiteral("id"), cbGender2->itemData(index));
    });
}

// Puts a caption and a control side by side in a new row of the field list and records the row.
// Line edits join fTextRows for the width check in UpdateColumns. Rows with a context field, or
// that can be required, join fRows.
QWidget *TFrameVisitor::AddRow(const QString &label, QWidget *control, const QString &contextField, bool canBeRequired)
{
    auto *row = new QWidget(FieldList->widget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *caption = new QLabel(label, row);
    // This 132 minimum is the caption part of the width a row needs in UpdateColumns.
    caption->setMinimumWidth(132);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    // The control is moved into the row, whatever parent it was created with.
    control->setParent(row);
    layout->addWidget(control, 1);
    FieldList->widget()->layout()->addWidget(row);
    if (auto *field = qobject_cast<QLineEdit *>(control)) {
        fTextRows.append({layout, caption, field});
        // A longer text may need the field's whole row: the rows are fitted again once.
        connect(field, &QLineEdit::textChanged, this, &TFrameVisitor::ScheduleColumns);
    }
    // Only a row that can be required stores its caption on the control and its control in fRows;
    // for other rows the control slot is null.
    if (canBeRequired)
        control->setProperty("requiredLabel", label);
    // The number and updated rows have neither a context field nor can be required, so they stay
    // out of fRows.
    if (!contextField.isEmpty() || canBeRequired)
        fRows.append({contextField, row, caption, canBeRequired ? control : nullptr});
    return row;
}

QWidget *TFrameVisitor::CreateFieldList()
{
    FieldList = new QScrollArea(Scroller->widget());
    FieldList->setObjectName(QStringLiteral("FieldList"));
    FieldList->setWidgetResizable(true);
    FieldList->setFrameShape(QFrame::NoFrame);
    FieldList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(FieldList);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(2);
    FieldList->setWidget(content);

    lblNumber = new QLabel(content);
    lblNumber->setObjectName(QStringLiteral("lblNumber"));
    fNumberRow = AddRow(QStringLiteral("Nummer"), lblNumber, QString(), false);
    lblUpdated = new QLabel(content);
    lblUpdated->setObjectName(QStringLiteral("lblUpdated"));
    fUpdatedRow = AddRow(QStringLiteral("Geupdate"), lblUpdated, QString(), false);

    edtEmail = lineEdit("edtEmail", content);
    AddRow(QStringLiteral("E-mail"), edtEmail, QStringLiteral("email"), true);
    swMailingList = new QCheckBox(content);
    swMailingList->setObjectName(QStringLiteral("swMailingList"));
    AddRow(QStringLiteral("Wil e-mail"), swMailingList, QStringLiteral("newsletter"), false);

    auto *genderButtons = new QWidget(content);
    auto *genderLayout = new QHBoxLayout(genderButtons);
    genderLayout->setContentsMargins(0, 0, 0, 0);
    genderLayout->setSpacing(0);
    // Of a width of their own (not a plain size): narrow enough for the form at the window's
    // minimum, their short captions whole.
    btnWoman = new TTLButton(QStringLiteral("Vrouw"), TTLButtonType::tlPlainType, genderButtons);
    btnWoman->setObjectName(QStringLiteral("btnWoman"));
    btnMan = new TTLButton(QStringLiteral("Man"), TTLButtonType::tlPlainType, genderButtons);
    btnMan->setObjectName(QStringLiteral("btnMan"));
    for (TTLButton *button : {btnWoman, btnMan}) {
        button->setFixedSize(90, 40);
        button->setCheckable(true);
        // As checkable auto-exclusive buttons, the two act like radio buttons: ticking one unticks
        // the other.
        button->setAutoExclusive(true);
        genderLayout->addWidget(button);
    }
    genderLayout->addStretch();
    // The buttons and the combo both map to the same context field, gender.
    fGenderButtonsRow = AddRow(QStringLiteral("Geslacht"), genderButtons, QStringLiteral("gender"), false);
    cbGender2 = new QComboBox(content);
    cbGender2->setObjectName(QStringLiteral("cbGender2"));
    fGenderComboRow = AddRow(QStringLiteral("Geslacht"), cbGender2, QStringLiteral("gender"), false);

    struct TextRow {
        QLineEdit **edit;
        const char *name;
        const char *label;
        const char *context;
    };
    // Each entry ties a member pointer to its object name, caption and context field; every one of
    // these rows can be required.
    const TextRow textRows[] = {
        {&edtOrganisation, "edtOrganisation", "Organisatie", "organisation"},
        {&edtInitials, "edtInitials", "Voorletters", "initials"},
        {&edtFirstname, "edtFirstname", "Voornaam", "firstName"},
        {&edtInfix, "edtInfix", "Tussenvoegsels", "lastNamePrefix"},
        {&edtLastname, "edtLastname", "Achternaam", "lastName"},
        {&edtStreet, "edtStreet", "Straatnaam", "streetName"},
        {&edtHousenumber, "edtHousenumber", "Huisnummer", "houseNumber"},
        {&edtZipcode, "edtZipcode", "Postcode", "postalCode"},
        {&edtCity, "edtCity", "Plaats", "city"},
        {&edtPhone, "edtPhone", "Telefoon", "phoneNumber"},
        {&edtMobile, "edtMobile", "Telefoon mobiel", "mobilePhoneNumber"},
    };
    for (const TextRow &r : textRows) {
        *r.edit = lineEdit(r.name, content);
        AddRow(QString::fromUtf8(r.label), *r.edit, QString::fromLatin1(r.context), true);
    }
    dateBirth = new TVisitorDateEdit(content);
    dateBirth->setObjectName(QStringLiteral("dateBirth"));
    AddRow(QStringLiteral("Geboortedatum"), dateBirth, QStringLiteral("dateOfBirth"), true);
    edtPassword = lineEdit("edtPassword", content);
    // What is typed here is the visitor's new web password: masked, and never filled in.
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setPlaceholderText(QStringLiteral("Nieuw wachtwoord"));
    // The password row cannot be required, so it has no requiredLabel and no control in fRows.
    AddRow(QStringLiteral("Wachtwoord"), edtPassword, QStringLiteral("password"), false);
    edtBankAccount = lineEdit("edtBankAccount", content);
    AddRow(QStringLiteral("Bankrekening"), edtBankAccount, QStringLiteral("bankAccount"), true);
    memoNotes = new QPlainTextEdit(content);
    memoNotes->setObjectName(QStringLiteral("memoNotes"));
    memoNotes->setFixedHeight(80);
    AddRow(QStringLiteral("Memo"), memoNotes, QStringLiteral("notes"), false);
    // The stretch keeps the rows packed at the top of the list.
    layout->addStretch();
    return FieldList;
}

QWidget *TFrameVisitor::CreateRightColumn()
{
    auto *scroll = NewVerticalScrollArea(Scroller->widget(), QStringLiteral("RightColumn"));
    // Kept as the scroll area itself; the constructor and eventFilter reach its content through
    // widget().
    RightColumn = scroll;
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);

    // The wallets and passes come first in the right column, above both pickers.
    fFrameWalletsAndPasses = new TFrameVisitorWalletsAndPasses(content);
    layout->addWidget(fFrameWalletsAndPasses);

    GenresContainer = new QWidget(content);
    GenresContainer->setObjectName(QStringLiteral("GenresContainer"));
    auto *genresLayout = new QVBoxLayout(GenresContainer);
    genresLayout->setContentsMargins(0, 0, 0, 0);
    // Interests use the flat check-box grid, and characteristics use the parent-filtered list
    // below.
    fFrmGenres = new TfrmAssociation(GenresContainer);
    fFrmGenres->lblTitle->setText(QStringLiteral("Belangstellingen / Genres"));
    genresLayout->addWidget(fFrmGenres);
    layout->addWidget(GenresContainer);

    CharacteristicsContainer = new QWidget(content);
    CharacteristicsContainer->setObjectName(QStringLiteral("CharacteristicsContainer"));
    auto *characteristicsLayout = new QVBoxLayout(CharacteristicsContainer);
    characteristicsLayout->setContentsMargins(0, 0, 0, 0);
    fFrmCharacteristics = new TframeHierarchy(CharacteristicsContainer);
    fFrmCharacteristics->lblTitle->setText(QStringLiteral("Bezoekerskenmerken"));
    characteristicsLayout->addWidget(fFrmCharacteristics);
    layout->addWidget(CharacteristicsContainer);
    // The stretch keeps the three parts at the top when the column is taller than they are.
    layout->addStretch();
    return scroll;
}
