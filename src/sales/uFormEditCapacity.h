#pragma once

#include "ui/uFormDialogBase.h"

class MemTable;
class TTLGrid;
class TTLGridNavigator;
class TVXRestFDMemTable;

// "Capaciteiten wijzigen": the capacity scheme of the current show, per rank and capacity
// group the places and the internet places, edited in a grid and saved as a whole.
class TfrmEditCapacity : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmEditCapacity(QWidget *parent = nullptr);

    bool vCapIsLoading = false;

    TVXRestFDMemTable *TableGetCapacities = nullptr;
    TVXRestFDMemTable *TableSetCapacities = nullptr;
    MemTable *TableRanks = nullptr;           // the show's ranks, by SortOrder
    MemTable *TableCapacityGroups = nullptr;  // the show's capacity groups
    TTLGrid *wwGridCapacities = nullptr;
    TTLGridNavigator *Navigator = nullptr;

    // True once the scheme arrived whole; until then nothing may be saved.
    bool SchemeLoaded() const { return fSchemeLoaded; }

    void LoadData() override;
    void DoOk() override;
    void CalcTotals();

private:
    void BindGrid();
    void PostPendingEdit();

    bool fSchemeLoaded = false;
    bool fSaving = false;
};
