#pragma once

// A stand-alone column header: a row of items that sort (click), filter (their filter
// button), size (the splitters at their edges) and reorder (dragging), ending in a filler item
// that takes the remaining width.

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class TTLHeader;

enum class THeaderSortOrder { sohNone, sohAscending, sohDescending };

// One column of a TTLHeader. A click cycles its sort none, ascending, descending, none.
class TTLHeaderItem : public QPushButton {
    Q_OBJECT
public:
    static constexpr int MinimalWidth = 50;
    static constexpr int SplitterWidth = 3;
    static constexpr int FilterButtonWidth = 25;
    static constexpr int DragThreshold = 3;

    explicit TTLHeaderItem(const QString &text = {}, TTLHeader *header = nullptr);

    TTLHeader *Header() const { return m_header; }
    int Index() const;   // among the header's items, -1 for the filler

    THeaderSortOrder SortOrder() const { return m_sortOrder; }
    void setSortOrder(THeaderSortOrder order);

    bool ShowFilter() const { return m_showFilter; }
    void setShowFilter(bool show);
    QToolButton *FilterButton() const { return m_filterButton; }

    // The field whose sort this item stands for, and a control that follows the item's width.
    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString &name) { m_fieldName = name; }
    QWidget *AssociatedControl() const { return m_associated; }
    void setAssociatedControl(QWidget *control);

    // The item's text margin at the right: room for the filter button when it has one.
    int RightMargin() const { return m_showFilter ? 30 : 4; }

    virtual bool IsLastItem() const { return false; }

    // The splitters at the item's edges (null for the filler).
    QWidget *LeftSplitter() const { return m_leftSplitter; }
    QWidget *RightSplitter() const { return m_rightSplitter; }

Q_SIGNALS:
    void FilterClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TTLHeader;
    friend class TLastItem;
    void UpdateGlyph();
    void PlaceChildren();
    void UpdateItemStyle();

    QPointer<TTLHeader> m_header;
    THeaderSortOrder m_sortOrder = THeaderSortOrder::sohNone;
    bool m_showFilter = false;
    QString m_fieldName;
    QPointer<QWidget> m_associated;
    QString m_cornerStyle;   // the rounded corner this item draws for its header
    QLabel *m_sortGlyph = nullptr;
    QToolButton *m_filterButton = nullptr;
    QWidget *m_leftSplitter = nullptr;
    QWidget *m_rightSplitter = nullptr;

    // Mouse state of a click, a drag or a splitter resize.
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dragging = false;
    int m_dragTargetIndex = -1;
    QWidget *m_activeSplitter = nullptr;
    int m_splitterStartX = 0;
    int m_splitterStartWidth = 0;
};

// The filler at the end of a header: 50 wide at least, takes the remaining width, neither
// sorts nor drags nor sizes.
class TLastItem : public TTLHeaderItem {
    Q_OBJECT
public:
    explicit TLastItem(TTLHeader *header);
    bool IsLastItem() const override { return true; }
};

class TTLHeader : public QWidget {
    Q_OBJECT
public:
    static const QString CannotDeleteLastItemText;   // "You cannot delete a column by default"

    explicit TTLHeader(QWidget *parent = nullptr);
    ~TTLHeader() override;

    TTLHeaderItem *AddItem(const QString &text, int width = 100);
    // Refuses the filler (error: CannotDeleteLastItemText).
    bool RemoveItem(TTLHeaderItem *item, QString *error = nullptr);
    // Items only; the filler is not counted.
    int Count() const { return int(m_items.size()); }
    TTLHeaderItem *GetHeaderItem(int index) const;
    TLastItem *LastItem() const { return m_lastItem; }
    int IndexOf(const TTLHeaderItem *item) const;
    void MoveItem(TTLHeaderItem *item, int newIndex);

    bool Sizing() const { return m_sizing; }
    void setSizing(bool on) { m_sizing = on; }
    bool DragReorder() const { return m_dragReorder; }
    void setDragReorder(bool on) { m_dragReorder = on; }
    bool SortingEnabled() const { return m_sortingEnabled; }
    void setSortingEnabled(bool on) { m_sortingEnabled = on; }
    int CornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(int radius);

    // The glyphs: 0 ascending, 1 descending, 2 filter.
    void setImages(const QList<QIcon> &images);
    QIcon Image(int index) const { return m_images.value(index); }

    // While loading, sort changes do not reach OnHeaderSortUpdate.
    void setLoading(bool loading) { m_loading = loading; }
    bool Loading() const { return m_loading; }

    // A click on an item with its sort already changed: with Ctrl the item joins the sorted
    // items, without it becomes the only one (the others go back to none).
    void UpdateSortOrder(TTLHeaderItem *item, bool withCtrl);
    // "name;date DESC;": each sorted item with a field name, in the order they were sorted.
    QString BuildSortOrderString() const;
    QList<TTLHeaderItem *> SortedItems() const;

    // Places the items left to right by their widths; the filler takes what is left.
    void RealignItems();

Q_SIGNALS:
    void OnRealignItem(TTLHeaderItem *item, int oldIndex, int newIndex);
    void OnResizeItem(TTLHeaderItem *item);
    void OnItemClick(TTLHeaderItem *item);
    void OnHeaderItemResized(TTLHeaderItem *item);
    void OnHeaderSortUpdate(const QString &sortOrder);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TTLHeaderItem;
    void ApplyCorners();
    // The index a dragged item lands on when released at x (header coordinates).
    int IndexAtX(int x, const TTLHeaderItem *dragged) const;

    QList<TTLHeaderItem *> m_items;
    QList<QPointer<TTLHeaderItem>> m_sorted;
    TLastItem *m_lastItem = nullptr;
    QList<QIcon> m_images;
    bool m_sizing = true;
    bool m_dragReorder = true;
    bool m_sortingEnabled = true;
    bool m_loading = false;
    int m_cornerRadius = 0;
};
