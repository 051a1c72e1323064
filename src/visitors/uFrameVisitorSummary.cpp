/*
 * Builds the visitor panel shown beside a transaction, which switches between a full view and a
 * narrow docked bar. SetVisitorSummaryModus is the entry point: it hides the content when the mode
 * is none, no visitor is loaded or the user's role bars visitor data, and otherwise calls
 * ShowDocked or ShowFull. The full view shows a round profile picture, name, e-mail, organisation,
 * place and the visitor's wallets and passes. The docked view shows only the open and close
 * buttons above a turned label. The picture arrives asynchronously, and fPictureRequest counts
 * requests so only the latest answer is shown. The buttons report back through the OnDockVisitor,
 * OnUndockVisitor and OnRemoveVisitor callbacks set by the owner.
 */
#include "visitors/uFrameVisitorSummary.h"

#include "core/Helpers.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "ui/PaintedText.h"
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"
#include "ui/uFormBase.h"
#include "visitors/VisitorSummaryRules.h"
#include "visitors/uFormVisitorOrderHistory.h"
#include "visitors/uFrameVisitorWalletsAndPasses.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

// The docked bar's line, written bottom to top, wrapped across the bar's width. Where the bar
// is too short for it, it is written on one line cut with "…", and read whole in its hint.
class TVisitorSummaryVerticalLabel : public QWidget, public IPaintsTexts {
public:
    explicit TVisitorSummaryVerticalLabel(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("lblVertical"));
    }
    void setText(const QString &text)
    {
        // The hint always holds the whole line, so a cut text can still be read in full.
        m_text = text;
        setToolTip(text);
        update();
    }
    QString text() const { return m_text; }

    QList<TPaintedText> PaintedTexts() const override
    {
        // An empty label reports no painted text at all.
        if (m_text.isEmpty())
            return {};
        // The cut flag is reported along with the text, so a reader of painted texts knows the
        // line shows elided.
        return {{m_text, font(), rect(), Shown().Cut, toolTip()}};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        // Moving the origin to the bottom-left corner and turning by -90 degrees makes the x axis
        // run upward, so the text reads from bottom to top.
        painter.translate(0, height());
        painter.rotate(-90);
        const TShown shown = Shown();
        painter.drawText(TurnedRect(), shown.Flags, shown.Text);
    }

private:
    struct TShown {
        QString Text;
        int Flags = 0;
        bool Cut = false;
    };
    // The rect the text is laid out in, in the turned painter's coordinates.
    QRect TurnedRect() const { return QRect(0, 0, height(), width()); }
    // The line as it is written: wrapped when its lines fit the bar, else cut on one line.
    TShown Shown() const
    {
        // Example: a bar 34 wide and 300 high gives a room 300 long and 34 high for the text.
        const QRect room = TurnedRect();
        constexpr int wrapped = Qt::AlignCenter | Qt::TextWordWrap;
        // Measures the text wrapped at word boundaries inside the room; wrapped text that still
        // overflows either side does not fit.
        const QRect needed = fontMetrics().boundingRect(room, wrapped, m_text);
        if (needed.width() <= room.width() && needed.height() <= room.height())
            return {m_text, wrapped, false};
        // The fallback keeps a single line, cut at the right end to the room's length.
        return {fontMetrics().elidedText(m_text, Qt::ElideRight, room.width()), Qt::AlignCenter, true};
    }

    QString m_text;
};

namespace {

TTLButton *summaryButton(const char *name, const QString &text, const QString &hint, QWidget *parent)
{
    // Every summary button is 40 high and stretches across the column's width.
    auto *button = new TTLButton(text, TTLButtonType::tlPlainType, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    // The hint doubles as the accessible name, which gives the sign-only docked buttons a readable
    // name.
    button->setAccessibleName(hint);
    button->setFixedHeight(40);
    FreeWidth(button);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QLabel *infoLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    // Plain text, so characters in visitor data are shown as typed and never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The picture cut to a circle inside a white ring 5 wide.
QPixmap circularPicture(const QImage &image, int size)
{
    QPixmap result(size, size);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    // The circle is inset by 2.5 so the ring's 5-wide pen, centred on that path, ends exactly at
    // the pixmap's edge.
    circle.addEllipse(QRectF(2.5, 2.5, size - 5, size - 5));
    painter.setClipPath(circle);
    // The image is stretched to the full square and cut by the clip. The placeholder passes a null
    // image, which leaves only the ring on a transparent ground.
    painter.drawImage(QRect(0, 0, size, size), image);
    painter.setClipping(false);
    painter.setPen(QPen(Qt::white, 5));
    painter.drawEllipse(QRectF(2.5, 2.5, size - 5, size - 5));
    return result;
}

QString visitorText(const char *field)
{
    // With no data module or no visitor row every field reads as empty.
    if (!dmMain || DataSetIsEmpty(dmMain->TableVisitor))
        return {};
    return dmMain->TableVisitor->asString(QString::fromLatin1(field));
}

} // namespace

TfrmVisitorSummary::TfrmVisitorSummary(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmVisitorSummary"));
    auto *outer = new QVBoxLayout(this);
    // No outer margin: the inner column alone sets the 3 by 5 spacing.
    outer->setContentsMargins(0, 0, 0, 0);
    LayoutContent = new QWidget(this);
    LayoutContent->setObjectName(QStringLiteral("LayoutContent"));
    outer->addWidget(LayoutContent);
    auto *column = new QVBoxLayout(LayoutContent);
    column->setContentsMargins(3, 5, 3, 5);

    btnRemove = summaryButton("btnRemove", QStringLiteral("Koppel bezoeker los"),
                              QStringLiteral("Koppel de bezoeker los van de transactie"), LayoutContent);
    btnDock = summaryButton("btnDock", QStringLiteral("Dock"), QStringLiteral("Dock"), LayoutContent);
    // The docked bar is 50 wide: its two buttons show a sign, their words are their hints.
    btnOpen = summaryButton("btnOpen", QStringLiteral("\u00ab"), QStringLiteral("Open"), LayoutContent);
    btnClose = summaryButton("btnClose", QStringLiteral("\u2715"), QStringLiteral("Sluiten"), LayoutContent);
    btnHistory = summaryButton("btnHistory", QStringLiteral("Bestel geschiedenis"),
                               QStringLiteral("Bestel geschiedenis"), LayoutContent);
    // All five buttons share the column; the mode decides which of them are visible.
    for (TTLButton *button : {btnRemove, btnDock, btnOpen, btnClose, btnHistory})
        column->addWidget(button);

    LayoutPicture = new QWidget(LayoutContent);
    LayoutPicture->setObjectName(QStringLiteral("LayoutPicture"));
    auto *pictureLayout = new QVBoxLayout(LayoutPicture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    CirclePicture = new QLabel(LayoutPicture);
    CirclePicture->setObjectName(QStringLiteral("CirclePicture"));
    CirclePicture->setAlignment(Qt::AlignCenter);
    PlaceholderPicture = new QLabel(LayoutPicture);
    PlaceholderPicture->setObjectName(QStringLiteral("PlaceholderPicture"));
    PlaceholderPicture->setAlignment(Qt::AlignCenter);
    PlaceholderPicture->setPixmap(circularPicture(QImage(), PictureSize));
    pictureLayout->addWidget(CirclePicture);
    pictureLayout->addWidget(PlaceholderPicture);
    column->addWidget(LayoutPicture);

    LayoutInfo = new QWidget(LayoutContent);
    LayoutInfo->setObjectName(QStringLiteral("LayoutInfo"));
    auto *info = new QVBoxLayout(LayoutInfo);
    info->setContentsMargins(0, 0, 0, 0);
    lblName = infoLabel("lblName", LayoutInfo);
    lblEmail = infoLabel("lblEmail", LayoutInfo);
    lblOrganisation = infoLabel("lblOrganisation", LayoutInfo);
    lblPlace = infoLabel("lblPlace", LayoutInfo);
    for (QLabel *label : {lblName, lblEmail, lblOrganisation, lblPlace})
        info->addWidget(label);
    column->addWidget(LayoutInfo);

    ScrollPasses = new QScrollArea(LayoutContent);
    ScrollPasses->setObjectName(QStringLiteral("ScrollPasses"));
    ScrollPasses->setWidgetResizable(true);
    ScrollPasses->setFrameShape(QFrame::NoFrame);
    fFrameWalletsAndPasses = new TFrameVisitorWalletsAndPasses(ScrollPasses);
    ScrollPasses->setWidget(fFrameWalletsAndPasses);
    // The passes area takes all spare height (stretch 1), so the trailing stretch of 0 gets none
    // while the passes are shown.
    column->addWidget(ScrollPasses, 1);
    column->addStretch(0);

    // Placed by hand: turned text has no place in a column layout.
    lblVertical = new TVisitorSummaryVerticalLabel(LayoutContent);
    lblVertical->hide();

    connect(btnDock, &QAbstractButton::clicked, this, [this] {
        if (OnDockVisitor)
            OnDockVisitor();
    });
    connect(btnOpen, &QAbstractButton::clicked, this, [this] {
        if (OnUndockVisitor)
            OnUndockVisitor();
    });
    connect(btnRemove, &QAbstractButton::clicked, this, &TfrmVisitorSummary::RemoveClick);
    // Close on the docked bar and remove in the full view do the same, including the transaction
    // check.
    connect(btnClose, &QAbstractButton::clicked, this, &TfrmVisitorSummary::RemoveClick);
    connect(btnHistory, &QAbstractButton::clicked, this, &TfrmVisitorSummary::HistoryClick);

    // Starts hidden until the owner chooses a mode.
    SetVisitorSummaryModus(TVisitorSummaryMode::vsmNone);
}

void TfrmVisitorSummary::SetVisitorSummaryModus(TVisitorSummaryMode mode)
{
    fVisitorSummaryModus = mode;
    // A user kept from visitor data sees the bar, never the visitor.
    const bool hidden = mode == TVisitorSummaryMode::vsmNone || !dmMain || dmMain->LoadedVisitorId() <= 0
                        || (OwnerForm && OwnerForm->IsInRole(TRolls::UserCannotAccessVisitorData));
    if (hidden) {
        lblVertical->hide();
        fHasImage = false;
        fLastVisitorLoaded = 0;
        // Bumping the counter makes a picture answer still on its way be dropped when it arrives.
        ++fPictureRequest;
        LayoutContent->hide();
        return;
    }
    if (mode == TVisitorSummaryMode::vsmDocked)
        ShowDocked();
    else
        ShowFull();
}

QString TfrmVisitorSummary::VerticalText() const
{
    return lblVertical->text();
}

void TfrmVisitorSummary::ShowDocked()
{
    // The docked bar keeps only the open and close buttons and the turned label.
    for (QWidget *w : {static_cast<QWidget *>(CirclePicture), static_cast<QWidget *>(PlaceholderPicture),
                       static_cast<QWidget *>(LayoutPicture), static_cast<QWidget *>(btnDock),
                       static_cast<QWidget *>(btnRemove), static_cast<QWidget *>(LayoutInfo),
                       static_cast<QWidget *>(ScrollPasses), static_cast<QWidget *>(btnHistory)})
        w->hide();
    btnOpen->show();
    // SetVisitorSummaryModus calls this only after it has checked dmMain and a loaded visitor, so
    // dmMain is not tested here.
    lblVertical->setText(VisitorDockedText(dmMain->GetNameComplete(), visitorText("Organisation"), visitorText("Email")));
    // The bar's narrow width decides the turned label's room: 100 long at least.
    const int buttonHeight = btnOpen->sizeHint().height();
    // Example: a DockedWidth of 50, a button hint of 40 and a height of 600 give a thickness of 34
    // at x 8, with a length of 400 starting at y 160. A height of 250 would give 50, so the floor
    // of 100 applies instead.
    const int length = std::max(100, height() - 5 * buttonHeight);
    const int thickness = std::max(20, DockedWidth - 16);
    lblVertical->setGeometry((DockedWidth - thickness) / 2, 4 * buttonHeight, thickness, length);
    lblVertical->show();
    lblVertical->raise();
    // The close button appears only when the visitor may be detached from the current order.
    btnClose->setVisible(CanRemoveVisitor());
    LayoutContent->show();
}

void TfrmVisitorSummary::ShowFull()
{
    // The picture area is 10 higher than the picture, leaving room around the circle.
    LayoutPicture->setFixedHeight(PictureSize + 10);
    LayoutPicture->show();
    // Both pictures stay hidden until the asynchronous answer picks one of them.
    LoadProfilePicture();
    LayoutInformation();
    lblVertical->hide();
    btnOpen->hide();
    btnDock->show();
    btnRemove->setVisible(CanRemoveVisitor());
    btnHistory->show();
    LayoutInfo->show();
    ScrollPasses->show();
    btnClose->hide();
    // The passes are bound again each time the full view is shown, so they match the visitor now
    // loaded.
    fFrameWalletsAndPasses->BindPasses();
    LayoutContent->show();
}

void TfrmVisitorSummary::LayoutInformation()
{
    const QString name = dmMain->GetNameComplete();
    lblName->setText(name);
    // Empty lines are hidden, so the information column closes up around them.
    lblName->setVisible(!name.trimmed().isEmpty());
    const QString email = visitorText("Email").trimmed();
    // An address has no blank to wrap at; it may break after its "@".
    lblEmail->setText(QString(email).replace(QLatin1Char('@'), QStringLiteral("@\u200b")));
    lblEmail->setToolTip(email);
    lblEmail->setVisible(!email.isEmpty());
    const QString organisation = visitorText("Organisation").trimmed();
    lblOrganisation->setText(organisation);
    lblOrganisation->setVisible(!organisation.isEmpty());
    // The text for the place comes from zipcode and city together, as composed by
    // VisitorPlaceText.
    const QString place = VisitorPlaceText(visitorText("Zipcode"), visitorText("City"));
    lblPlace->setText(place);
    lblPlace->setVisible(!place.trimmed().isEmpty());
}

bool TfrmVisitorSummary::CanRemoveVisitor() const
{
    // With no data module there is no order to protect, so removing is allowed.
    if (!dmMain)
        return true;
    return VisitorSummaryCanRemoveVisitor(DataSetIsEmpty(dmMain->TableOrder), dmMain->OrderStatus());
}

void TfrmVisitorSummary::RemoveClick()
{
    // Once the order has items, only a user with the role for editing tickets directly may detach
    // the visitor. Without an OwnerForm this check is skipped.
    if (dmMain && dmMain->HasOrderItems() && OwnerForm
        && !OwnerForm->IsInRole(TRolls::CanEditTicketTypeAndPriceDirectlyTillora)) {
        OwnerForm->ShowTextMessage(QStringLiteral("In een actieve transactie kan de bezoeker niet worden verwijderd "
                                                  "(Het recht om direct kaarten aan te passen)."));
        return;
    }
    if (OnRemoveVisitor)
        OnRemoveVisitor();
}

void TfrmVisitorSummary::HistoryClick()
{
    // A user barred from visitor data gets no history. The panel is only visible while a visitor
    // is loaded, so no visitor id is checked here.
    if (!OwnerForm || OwnerForm->IsInRole(TRolls::UserCannotAccessVisitorData))
        return;
    auto *dialog = TFormBase::CreateModalSubForm<TFormVisitorOrderHistory>(OwnerForm);
    dialog->SetCaption(QStringLiteral("Transactie geschiedenis"));
    dialog->show();
}

void TfrmVisitorSummary::LoadProfilePicture()
{
    CirclePicture->hide();
    PlaceholderPicture->hide();
    fHasImage = false;
    if (!dmMain)
        return;
    // The request number and visitor id are captured so a late answer can be matched against them.
    const int request = ++fPictureRequest;
    const int visitorId = dmMain->LoadedVisitorId();
    QPointer<TfrmVisitorSummary> self(this);
    dmMain->VisitorLoadImage([self, request, visitorId](bool received) {
        // Only the answer of the latest request, for the visitor it was asked for, shows.
        if (!self || request != self->fPictureRequest || !dmMain || dmMain->LoadedVisitorId() != visitorId)
            return;
        // Recorded even when no image came, since the visitor's answer has still arrived.
        self->fLastVisitorLoaded = visitorId;
        if (!received) {
            self->ShowPlaceholder();
            return;
        }
        // Bytes that do not decode into an image fall back to the placeholder, just as a missing
        // image does.
        const QImage image = LoadBitmapScaled(dmMain->VisitorImageBytes, PictureSize, PictureSize);
        if (image.isNull()) {
            self->ShowPlaceholder();
            return;
        }
        self->CirclePicture->setPixmap(circularPicture(image, PictureSize));
        self->CirclePicture->show();
        self->FadeIn(self->CirclePicture);
        self->fHasImage = true;
    });
}

void TfrmVisitorSummary::ShowPlaceholder()
{
    CirclePicture->hide();
    PlaceholderPicture->show();
    FadeIn(PlaceholderPicture);
}

void TfrmVisitorSummary::FadeIn(QWidget *widget)
{
    FadeInWidget(widget, 200, 0);
}
