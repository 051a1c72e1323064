#include "core/PdfPageLinks.h"

#include <QAbstractListModel>
#include <QMetaEnum>
#include <QPdfDocument>
#include <QPdfLink>
#include <QPointF>
#include <QRectF>

// Qt 6.4 finds a page's links in its link model, which that version ships (and exports) but
// does not yet publish a header for. The declaration below names only exported symbols: the
// constructor, destructor and the functions called here, and the class's meta-object, from
// which the roles are read by name (the compiler sees this declaration, not the library's,
// so nothing else of the class may be called through it). A library without those roles
// yields no links instead of wrong ones. The spare room covers the class's private members.
QT_BEGIN_NAMESPACE
class QPdfLinkModel : public QAbstractListModel {
public:
    explicit QPdfLinkModel(QObject *parent = nullptr);
    ~QPdfLinkModel() override;
    int rowCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setDocument(QPdfDocument *document);
    void setPage(int page);
    static const QMetaObject staticMetaObject;

private:
    alignas(16) unsigned char fSpare[256];
};
QT_END_NAMESPACE

namespace {

// The value of the link model's Role enumerator with one of these names (any case), or -1.
int RoleNamed(std::initializer_list<const char *> names)
{
    const QMetaObject &meta = QPdfLinkModel::staticMetaObject;
    const int enumIndex = meta.indexOfEnumerator("Role");
    if (enumIndex < 0)
        return -1;
    const QMetaEnum roles = meta.enumerator(enumIndex);
    for (const char *name : names) {
        for (int i = 0; i < roles.keyCount(); ++i) {
            if (qstricmp(roles.key(i), name) == 0)
                return roles.value(i);
        }
    }
    return -1;
}

QRectF RectOf(const QVariant &value)
{
    if (value.canConvert<QRectF>())
        return value.toRectF();
    return {};
}

} // namespace

QList<TPdfPageLink> PdfPageLinks(QPdfDocument *document, int page)
{
    QList<TPdfPageLink> links;
    if (!document || document->status() != QPdfDocument::Status::Ready || page < 0 || page >= document->pageCount())
        return links;

    const int linkRole = RoleNamed({"Link"});
    const int rectRole = RoleNamed({"Rectangle", "Rect"});
    const int urlRole = RoleNamed({"Url"});
    const int pageRole = RoleNamed({"Page"});
    if (linkRole < 0 && (rectRole < 0 || (urlRole < 0 && pageRole < 0)))
        return links;

    QPdfLinkModel model;
    model.setDocument(document);
    model.setPage(page);
    const QAbstractItemModel &items = model;
    const int count = model.rowCount(QModelIndex());
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = items.index(row, 0);
        TPdfPageLink link;
        if (linkRole >= 0 && model.data(index, linkRole).canConvert<QPdfLink>()) {
            const QPdfLink pdfLink = model.data(index, linkRole).value<QPdfLink>();
            const QList<QRectF> rects = pdfLink.rectangles();
            for (const QRectF &r : rects)
                link.Rect = link.Rect.isNull() ? r : link.Rect.united(r);
            link.Url = pdfLink.url();
            link.Page = pdfLink.url().isEmpty() ? pdfLink.page() : -1;
        } else {
            if (rectRole >= 0)
                link.Rect = RectOf(model.data(index, rectRole));
            if (urlRole >= 0)
                link.Url = model.data(index, urlRole).toUrl();
            if (pageRole >= 0 && link.Url.isEmpty()) {
                bool ok = false;
                const int target = model.data(index, pageRole).toInt(&ok);
                link.Page = ok ? target : -1;
            }
        }
        if (!link.Rect.isEmpty())
            links.append(link);
    }
    return links;
}
