// The card scan dialog: its screen, the lines, OK and Cancel, removing a line, the automatic
// OK and the voucher choice. The card requests are in uFormScanUnitcardsCards.cpp.

#include "visitors/uFormScanUnitcards.h"

#include "core/Helpers.h"
#include "core/SteppableTimer.h"
#include "core/VeltrixRest.h"
#include "core/uTranslatorHelp.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "ui/TLComponents.h"
#include "visitors/AutoOkCountdown.h"
#include "visitors/uDmGiftcardAndWallets.h"
#include "visitors/uFormScanUnitcardsGrid.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

// The caller sets this before the commit; ContinueOk runs it once OK is confirmed.
std::function<void()> OnScanUnitCardsDone;

namespace {

// The value can be selected with the mouse, so the cashier can copy it.
QLabel *selectableValueLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Each caption and label pair becomes one form row. Each label is reparented into the page, so it
// may be created with another parent first.
QWidget *cardPage(const char *name, const QList<QPair<const char *, QLabel *>> &rows, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    auto *form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(16);
    for (const auto &[caption, label] : rows) {
        label->setParent(page);
        form->addRow(QString::fromUtf8(caption), label);
    }
    return page;
}

} // namespace

TfrmScanUnitCards::TfrmScanUnitCards(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmScanUnitCards"));
    // The loaded card tables belong to the last card dialog; the card types stay for the login.
    if (dmCards) {
        dmCards->CloseAllTables(false);
        dmCards->TableInterSolveVouchers->open();
    }
    // The clone follows the main order lines through cloneCursor, but its filter and index are set
    // only here.
    TableOrderDetailsClone = new MemTable(QStringLiteral("TableOrderDetailsClone"), this);
    if (dmMain)
        TableOrderDetailsClone->cloneCursor(*dmMain->TableOrderDetails);
    // OrderItemId:D sorts the lines by descending OrderItemId, which is the order that first() and
    // Advance walk through.
    TableOrderDetailsClone->setIndexFieldNames(QStringLiteral("OrderItemId:D"));
    // fLines holds the clone by reference, so the clone, which the dialog owns, must outlive it.
    fLines = std::make_unique<TScanUnitCardsLines>(*TableOrderDetailsClone);

    AutoOk = new TAutoOkCountdown(this);
    BuildLayout();
    // The card panel stays hidden until a card is shown.
    HideCardPanel();
    btnAutoOk->hide();
    lblSignal->hide();

    connect(AutoOk, &TAutoOkCountdown::Changed, this, [this] { btnAutoOk->setText(AutoOk->ButtonText()); });
    connect(AutoOk, &TAutoOkCountdown::Stopped, this, [this] { btnAutoOk->hide(); });
    connect(AutoOk, &TAutoOkCountdown::Finished, this, [this] {
        btnAutoOk->hide();
        // The clock confirms only what the cashier could confirm.
        if (btnYes->isEnabled())
            DoOk();
    });
    connect(btnAutoOk, &QAbstractButton::clicked, this, &TfrmScanUnitCards::StopAutoOk);
    // Cancel may be refused; the base would close whatever DoCancel decided.
    disconnect(btnNo, &QAbstractButton::clicked, this, nullptr);
    connect(btnNo, &QAbstractButton::clicked, this, &TfrmScanUnitCards::CancelClicked);
    // The commit stops only through Cancel, which checks what is registered first.
    btnClose->hide();
}

TfrmScanUnitCards::~TfrmScanUnitCards()
{
    if (dmCards)
        dmCards->CloseAllTables(false);
}

void TfrmScanUnitCards::BuildLayout()
{
    auto *content = new QVBoxLayout(LayoutContent);
    content->setContentsMargins(12, 8, 12, 8);
    content->setSpacing(8);

    LayoutCard = new QWidget(LayoutContent);
    LayoutCard->setObjectName(QStringLiteral("LayoutCard"));
    auto *card = new QHBoxLayout(LayoutCard);
    card->setContentsMargins(0, 0, 0, 0);
    PagesCard = new QStackedWidget(LayoutCard);
    PagesCard->setObjectName(QStringLiteral("PagesCard"));
    PageUnitCard = BuildUnitPage();
    PageCineville = BuildCinevillePage();
    PageInterSolve = BuildInterSolvePage();
    for (QWidget *page : {PageUnitCard, PageCineville, PageInterSolve})
        PagesCard->addWidget(page);
    card->addWidget(PagesCard, 1);
    imgCard = new QLabel(LayoutCard);
    imgCard->setObjectName(QStringLiteral("imgCard"));
    imgCard->setFixedSize(160, 120);
    imgCard->setAlignment(Qt::AlignCenter);
    card->addWidget(imgCard);
    content->addWidget(LayoutCard);

    lblSignal = new QLabel(LayoutContent);
    lblSignal->setObjectName(QStringLiteral("lblSignal"));
    lblSignal->setWordWrap(true);
    lblSignal->setStyleSheet(QStringLiteral("color: #c0392b; font-weight: bold;"));
    content->addWidget(lblSignal);

    GridLines = new TScanUnitCardsGrid(LayoutContent);
    content->addWidget(GridLines, 1);
    // While a request runs (fBusy), button clicks are ignored, so the same line cannot be acted on
    // twice at once.
    connect(GridLines->Delegate(), &TScanUnitCardsDelegate::ButtonClicked, this, [this](TScanColumn column, int row) {
        if (fBusy)
            return;
        if (column == TScanColumn::Remove)
            RemoveLine(row);
        else
            ActionClicked(row);
    });
    connect(GridLines->Delegate(), &TScanUnitCardsDelegate::CodeEntered, this, [this](int row) {
        // Grid rows start at 0 and record numbers at 1, so row 0 is record 1; a row the table does
        // not hold ends the entry without a check.
        if (fBusy || !TableOrderDetailsClone->setRecNo(row + 1))
            return;
        ValidateCard(true);
    });
    connect(GridLines->Delegate(), &TScanUnitCardsDelegate::VoucherChosen, this, &TfrmScanUnitCards::VoucherChosen);
    // The delegate fetches the voucher list through this callback each time it needs it.
    GridLines->Delegate()->Vouchers = [this] { return CardVouchers(); };

    // Shows the countdown text in the bottom bar; clicking it stops the countdown.
    btnAutoOk = new TTLButton(QString(), TTLButtonType::btNormalButton, TLButtonBottomBar1);
    btnAutoOk->setObjectName(QStringLiteral("btnAutoOk"));
    btnAutoOk->setMinimumWidth(170);
    TLButtonBottomBar1->AddControl(btnAutoOk);
}

QWidget *TfrmScanUnitCards::BuildUnitPage()
{
    lblUnitName = selectableValueLabel("lblUnitName", this);
    lblUnitBirthDate = selectableValueLabel("lblUnitBirthDate", this);
    lblUnitDescription = selectableValueLabel("lblUnitDescription", this);
    lblUnitsLeft = selectableValueLabel("lblUnitsLeft", this);
    lblUnitActivated = selectableValueLabel("lblUnitActivated", this);
    lblUnitRechargeable = selectableValueLabel("lblUnitRechargeable", this);
    lblUnitValidUntil = selectableValueLabel("lblUnitValidUntil", this);
    return cardPage("PageUnitCard",
                    {{"Naam", lblUnitName},
                     {"Geb. datum", lblUnitBirthDate},
                     {"Pas beschrijving", lblUnitDescription},
                     {"Huidige aantal strippen", lblUnitsLeft},
                     {"Is geactiveerd", lblUnitActivated},
                     {"Is herlaadbaar", lblUnitRechargeable},
                     {"Datum t/m geldig", lblUnitValidUntil}},
                    this);
}

QWidget *TfrmScanUnitCards::BuildCinevillePage()
{
    lblCinevilleName = selectableValueLabel("lblCinevilleName", this);
    lblCinevilleBirthDate = selectableValueLabel("lblCinevilleBirthDate", this);
    return cardPage("PageCineville", {{"Naam", lblCinevilleName}, {"Geb. datum", lblCinevilleBirthDate}}, this);
}

QWidget *TfrmScanUnitCards::BuildInterSolvePage()
{
    lblInterSolveName = selectableValueLabel("lblInterSolveName", this);
    lblInterSolveUsable = selectableValueLabel("lblInterSolveUsable", this);
    lblInterSolveActivated = selectableValueLabel("lblInterSolveActivated", this);
    return cardPage("PageInterSolve",
                    {{"Naam", lblInterSolveName},
                     {"Is bruikbaar", lblInterSolveUsable},
                     {"Is geactiveerd", lblInterSolveActivated}},
                    this);
}

// These three InterSolve kinds count; Cineville and the unit card do not.
bool TfrmScanUnitCards::IsInterSolve() const
{
    return GiftCardKind == TGiftCardKind::InterSolveCoupon || GiftCardKind == TGiftCardKind::InterSolveGiftCardMusea
        || GiftCardKind == TGiftCardKind::InterSolveBGL;
}

void TfrmScanUnitCards::ApplyColumns()
{
    // Example of fit: least 90, header hint 80, caption 70 px wide and a cell text 60 px wide give
    // max(90, 80, 70+24, 60+28) = 94.
    QHeaderView *header = GridLines->horizontalHeader();
    const QFontMetrics cellMetrics(GridLines->font());
    const QFontMetrics captionMetrics(header->font());
    // Wide enough for the caption (in the header's font), the cell texts and a button's frame.
    auto fit = [&](TScanColumn column, const QStringList &texts, int least) {
        // The header's own hint knows the style sheet's font and padding of its sections.
        int width = qMax(least, header->sectionSizeHint(int(column)));
        width = qMax(width, captionMetrics.horizontalAdvance(
                                GridModel->headerData(int(column), Qt::Horizontal).toString()) + 24);
        for (const QString &text : texts)
            width = qMax(width, cellMetrics.horizontalAdvance(text) + 28);
        return width;
    };
    const QList<QPair<TScanColumn, int>> widths = {
        {TScanColumn::Remove, fit(TScanColumn::Remove, {QStringLiteral("Verwijder")}, 90)},
        {TScanColumn::Action, fit(TScanColumn::Action, {Translate(TLangRes::Redeem), Translate(TLangRes::UnRedeem)}, 150)},
        {TScanColumn::Code, fit(TScanColumn::Code, {QStringLiteral("MUSEUM-NIEUW-0001")}, 150)},
        {TScanColumn::TicketType, fit(TScanColumn::TicketType, {}, 130)},
        {TScanColumn::Voucher, fit(TScanColumn::Voucher, {}, 150)},
        {TScanColumn::Start, fit(TScanColumn::Start, {QStringLiteral("wo 30 sep 20:15")}, 110)},
        {TScanColumn::Title, fit(TScanColumn::Title, {}, 150)},
        {TScanColumn::Ok, fit(TScanColumn::Ok, {}, 40)},
        {TScanColumn::Message, fit(TScanColumn::Message, {}, 220)}};
    for (const auto &[column, width] : widths)
        header->resizeSection(int(column), width);
    // The ticket type column shows only for the InterSolve kinds, and the voucher column only for
    // the InterSolve coupon.
    GridLines->setColumnHidden(int(TScanColumn::TicketType), !IsInterSolve());
    GridLines->setColumnHidden(int(TScanColumn::Voucher), GiftCardKind != TGiftCardKind::InterSolveCoupon);
    // The Message column is the last entry of widths, so its width becomes the grid's least
    // message width.
    GridLines->SetLeastMessageWidth(widths.last().second);
}

void TfrmScanUnitCards::CustomShow(TGiftCardKind kind, quint8 externalType, const QString &caption)
{
    SetCaption(caption);
    // As large as the host allows, never larger than the host.
    if (const QWidget *host = parentWidget())
        resize(qMin(1400, host->width() - 24), qMin(680, host->height() - 24));
    GiftCardKind = kind;
    ExternalType = externalType;
    // Reset on each show, so removals from an earlier show do not trigger the partial-pickup
    // question.
    fShowWarningForPartialTakeTicket = false;
    fInterSolveGiftCardMuseaCardToBeActivated.clear();
    if (kind == TGiftCardKind::Cineville)
        PagesCard->setCurrentWidget(PageCineville);
    else if (kind == TGiftCardKind::VeltrixWalletAsUnit)
        PagesCard->setCurrentWidget(PageUnitCard);
    else
        PagesCard->setCurrentWidget(PageInterSolve);
    // For BGL cards only the name value label is hidden.
    lblInterSolveName->setVisible(kind != TGiftCardKind::InterSolveBGL);

    // Each CustomShow builds a new model for the kind and hands it to the grid; the widths are set
    // after the model, because they read its header captions.
    GridModel = new TScanUnitCardsModel(TableOrderDetailsClone, kind, this);
    GridModel->OnCodeEdited = [this](int row) { CodeEdited(row); };
    GridLines->setModel(GridModel);
    ApplyColumns();

    TableOrderDetailsClone->setFilterText(dmCards ? dmCards->GetFilter(kind) : QString());
    TableOrderDetailsClone->setFiltered(true);
    // first() puts the cursor on the first line, so FocusCode opens that line's code cell.
    TableOrderDetailsClone->first();
    lblSignal->hide();
    show();
    // SetOkEnabled(false) also stops any countdown.
    SetOkEnabled(false);
    FocusCode();
}

void TfrmScanUnitCards::LoadData()
{
    // A unit card's units come from its card type: without the member's card types every
    // card would read as unknown.
    if (GiftCardKind == TGiftCardKind::VeltrixWalletAsUnit && dmCards
        && DataSetIsEmpty(dmCards->TableAvailableCardTypes) && !fCardTypesAsked) {
        // The types are asked for once: if the answer brings none, the second LoadData goes on to
        // the base load instead of asking again.
        fCardTypesAsked = true;
        QPointer<TfrmScanUnitCards> self(this);
        // Only the fact that an answer came matters; the repeated LoadData checks the card type
        // table itself.
        dmCards->GetGiftCardTypes(TGiftCardKind::VeltrixWalletAsWallet, [self](const TServerResult &) {
            if (self)
                self->LoadData();
        });
        return;
    }
    TDialogBase::LoadData();
    // The base enables OK when the dialog first shows: here OK waits for the cards.
    SetOkEnabled(false);
    FocusCode();
}

void TfrmScanUnitCards::SetOkEnabled(bool enabled)
{
    btnYes->setEnabled(enabled);
    // Turning OK off always stops the countdown, so the clock never confirms a state that is no
    // longer valid.
    if (!enabled)
        StopAutoOk();
}

void TfrmScanUnitCards::UpdateOk()
{
    // OK turns on only when every line is validated.
    SetOkEnabled(fLines->AllValidated());
}

void TfrmScanUnitCards::StartAutoOk()
{
    // The countdown starts only while OK is enabled.
    if (!btnYes->isEnabled())
        return;
    AutoOk->Start();
    btnAutoOk->setText(AutoOk->ButtonText());
    btnAutoOk->show();
}

void TfrmScanUnitCards::StopAutoOk()
{
    AutoOk->Stop();
    btnAutoOk->hide();
}

void TfrmScanUnitCards::Advance(bool autoAdvance)
{
    if (!autoAdvance)
        return;
    // Past the last line the countdown starts; otherwise the next line's code cell gets the focus.
    TableOrderDetailsClone->next();
    if (TableOrderDetailsClone->eof())
        StartAutoOk();
    else
        FocusCode();
}

void TfrmScanUnitCards::FocusCode()
{
    const int recNo = TableOrderDetailsClone->recNo();
    // A record number of 0 or less means there is no current line to edit.
    if (recNo > 0)
        GridLines->EditCode(recNo - 1);
}

int TfrmScanUnitCards::CurrentOrderItemId() const
{
    // 0 for an empty table, which LocateLine treats as not found.
    return TableOrderDetailsClone->isEmpty() ? 0 : TableOrderDetailsClone->asInteger(QStringLiteral("OrderItemId"));
}

bool TfrmScanUnitCards::LocateLine(int orderItemId)
{
    // Used after a request, when the lines may have been reloaded; the line is found again by its
    // OrderItemId.
    return orderItemId > 0 && fLines->Locate(orderItemId);
}

void TfrmScanUnitCards::CodeEdited(int row)
{
    // A unit card was checked for the code it had; a new code needs a new check.
    if (GiftCardKind != TGiftCardKind::VeltrixWalletAsUnit || !TableOrderDetailsClone->setRecNo(row + 1)
        || !fLines->CurrentValidated())
        return;
    TableOrderDetailsClone->edit();
    // Clearing InternalCardOk makes the line need a new check; only a validated unit card line
    // gets here.
    TableOrderDetailsClone->setValue(QStringLiteral("InternalCardOk"), false);
    TableOrderDetailsClone->post();
    SetOkEnabled(false);
}

void TfrmScanUnitCards::ShowSignal(const QString &text)
{
    lblSignal->setText(text);
    // Empty text hides the bar, and SignalText then returns an empty string.
    lblSignal->setVisible(!text.isEmpty());
}

QString TfrmScanUnitCards::SignalText() const
{
    return lblSignal->isVisible() ? lblSignal->text() : QString();
}

void TfrmScanUnitCards::HideCardPanel()
{
    LayoutCard->hide();
    imgCard->hide();
    imgCard->clear();
    ++fPictureGeneration;
}

void TfrmScanUnitCards::SetBusy(bool busy)
{
    // fBusy blocks the grid's buttons, code entries and voucher choices while a request runs.
    fBusy = busy;
    if (busy)
        ShowBusyMask(false, QString());
    else
        HideBusyMask();
}

void TfrmScanUnitCards::LineFailed(const QString &labelText, const QString &lineText)
{
    ShowSignal(labelText);
    fLines->MarkFailed(lineText);
    SetOkEnabled(false);
}

void TfrmScanUnitCards::LineValidated(const QString &reference, bool cardOk)
{
    // The AmountPerUnit of the looked-up card, or 0 when no card info is loaded.
    const int amountPerUnit = dmCards && !DataSetIsEmpty(dmCards->TableCardInfo)
                                  ? dmCards->TableCardInfo->asInteger(QStringLiteral("AmountPerUnit"))
                                  : 0;
    // The signal text shown at this moment goes into the line as its message.
    fLines->MarkValidated(SignalText(), amountPerUnit, cardOk, reference, ExternalType);
    UpdateOk();
}

void TfrmScanUnitCards::RefreshActionCaption()
{
    // The header shows both actions joined by a slash, and only the Action column's caption is
    // told to repaint.
    GridModel->ActionCaption = Translate(TLangRes::Redeem) + u'/' + Translate(TLangRes::UnRedeem);
    Q_EMIT GridModel->headerDataChanged(Qt::Horizontal, int(TScanColumn::Action), int(TScanColumn::Action));
}

void TfrmScanUnitCards::ActionClicked(int row)
{
    if (!TableOrderDetailsClone->setRecNo(row + 1))
        return;
    // A pending code edit is committed first, so the action works on the code as typed.
    GridLines->CommitPendingEdit();
    // A validated line is deregistered with its code; a line not yet validated is checked.
    if (fLines->CurrentValidated())
        UnRegisterVisit(fLines->CurrentCode());
    else
        ValidateCard(false);
}

void TfrmScanUnitCards::RemoveLine(int row)
{
    GridLines->CommitPendingEdit();
    if (!TableOrderDetailsClone->setRecNo(row + 1))
        return;
    // Only unit card lines may be removed while validated; a line of any other kind must be
    // deregistered first.
    if (GiftCardKind != TGiftCardKind::VeltrixWalletAsUnit && fLines->CurrentValidated()) {
        ShowSimpleMessage(QStringLiteral("U dient eerst de kaart af te melden voordat u het kan verwijderen."));
        return;
    }
    fLines->RemoveCurrent();
    // Records the removal, so DoOk asks the cashier before committing.
    fShowWarningForPartialTakeTicket = true;
    UpdateOk();
    // Tells other screens that the card and the totals changed.
    TMsg::Send(TBindCardMessage{});
    TMsg::Send(TBindTotalsMessage{});
}

void TfrmScanUnitCards::VoucherChosen(int row, const TScanVoucherChoice &voucher)
{
    if (fBusy || !dmMain || !TableOrderDetailsClone->setRecNo(row + 1))
        return;
    const QString voucherId = voucher.VoucherId.trimmed();
    // An empty choice, or the voucher the line already has, does nothing.
    if (voucherId.isEmpty()
        || voucherId == TableOrderDetailsClone->asString(QStringLiteral("IntersolveIssuedVoucherId")).trimmed())
        return;
    // The line's values are read now, because the cursor can move while the request runs.
    const int orderItemId = CurrentOrderItemId();
    const int showId = TableOrderDetailsClone->asInteger(QStringLiteral("ShowId"));
    const int rankId = TableOrderDetailsClone->asInteger(QStringLiteral("RankId"));
    const int ticketTypeId = TableOrderDetailsClone->asInteger(QStringLiteral("TicketTypeId"));
    SetBusy(true);
    QPointer<TfrmScanUnitCards> self(this);
    dmMain->GetTicketTypesOnly(showId, ticketTypeId, rankId, [self, orderItemId, showId, rankId, voucherId, voucher] {
        if (!self || !dmMain)
            return;
        MemTable types;
        // A failed answer leaves another show's types behind: those are no answer here.
        if (dmMain->TableTicketTypesOnly->isActive() && dmMain->TicketTypesOnlyShowId == showId)
            types.cloneCursor(*dmMain->TableTicketTypesOnly);
        // Looks for a ticket type with the line's rank and the chosen voucher; the result is -1
        // when none matches or no fitting table came back.
        const int found = types.isActive() ? types.findRow({QStringLiteral("RankId"), QStringLiteral("IntersolveIssuedVoucherId")},
                                                           {rankId, voucherId})
                                           : -1;
        // The choice also fails if the line can no longer be found by its OrderItemId.
        if (found < 0 || !self->LocateLine(orderItemId)) {
            self->SetBusy(false);
            self->GridLines->CommitPendingEdit();
            self->ShowSimpleMessage(QStringLiteral("Dit voucher nummer: ") + voucherId
                                    + QStringLiteral(" is niet gekoppeld aan een kaartsoort in Veltrix."));
            return;
        }
        MemTable &line = *self->TableOrderDetailsClone;
        // The code is read before the update, because the reload that follows replaces the line.
        const QString code = line.asString(QStringLiteral("ExternalRef1"));
        const QString title = voucher.Title;
        dmMain->UpdateTicketTypeInOrder(
            line.asInteger(QStringLiteral("OrderId")), orderItemId, types.valueAt(found, QStringLiteral("TicketTypeId")).toInt(),
            types.valueAt(found, QStringLiteral("SalePrice")).value<Currency>(),
            types.valueAt(found, QStringLiteral("BookingPrice")).value<Currency>(),
            qint16(line.asInteger(QStringLiteral("ExternalType"))), code, line.asString(QStringLiteral("ExternalRef2")),
            true, [self, orderItemId, code, title] {
                if (!self)
                    return;
                // The lines came back from the server: the code and the voucher go into the
                // reloaded line.
                if (self->LocateLine(orderItemId)) {
                    self->fLines->SetCode(code);
                    self->fLines->SetVoucherTitle(title);
                }
                self->SetBusy(false);
                self->FocusCode();
            });
    });
}

void TfrmScanUnitCards::DoOk()
{
    GridLines->CommitPendingEdit();
    // With no line removed, OK commits at once.
    if (!fShowWarningForPartialTakeTicket) {
        ContinueOk();
        return;
    }
    // For a paid order or a reservation, removed cards stay in the transaction and the pickup
    // becomes partial; otherwise they leave the transaction.
    const bool partial = dmMain && (dmMain->OrderIsPayed() || dmMain->OrderIsReservation());
    const QString question = partial
        ? QStringLiteral("De verwijderde kaarten worden niet verwijderd uit de transactie. Dit wordt een deelafhaling.")
        : QStringLiteral("De verwijderde kaarten worden ook verwijderd uit deze transactie. Weet u het zeker?");
    QPointer<TfrmScanUnitCards> self(this);
    // Yes continues the commit; No does nothing, so the dialog stays open.
    ShowTextMessage(question, QStringLiteral("Er zijn kaarten verwijderd."), false, false, true,
                    [self] {
                        if (self)
                            self->ContinueOk();
                    },
                    [] {});
}

void TfrmScanUnitCards::ContinueOk()
{
    StopAutoOk();
    // Hidden before the continuation runs, because the continuation may open the next dialog.
    hide();
    // The continuation runs the commit's checks again; it may open the next dialog.
    const std::function<void()> done = OnScanUnitCardsDone;
    if (done)
        done();
    close();
}

void TfrmScanUnitCards::CancelClicked()
{
    DoCancel();
}

void TfrmScanUnitCards::DoCancel()
{
    StopAutoOk();
    GridLines->CommitPendingEdit();
    // For every kind but the unit card, Cancel is refused while any card is registered.
    if (GiftCardKind != TGiftCardKind::VeltrixWalletAsUnit && fLines->AnyValidated()) {
        ShowSimpleMessage(
            QStringLiteral("U dient eerst al aangemelde kaarten af te melden voordat u verder kan gaan."));
        return;
    }
    hide();
    // The lines are reset only after the check has passed.
    fLines->ResetAllForCancel();
    close();
}
