#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPdfDocument;

// The characters of one PDF page with their boxes (page points, top-left origin), indexed as
// the PDF engine indexes them, for picking text under the mouse and highlighting a range.
class TPdfPageText {
public:
    // Reads the page's characters (0-based page); an unloaded document gives an empty page.
    void Load(QPdfDocument *document, int page);
    void Clear();

    bool IsLoaded() const { return fLoaded; }
    int Page() const { return fPage; }
    int CharCount() const { return int(fText.size()); }
    QChar CharAt(int index) const;
    // The characters from `first` to `last`, both included, in either order.
    QString TextOf(int first, int last) const;
    QString Text() const { return fText; }

    // The character whose box holds the point, grown by `tolerance` points; the nearest one
    // when several do; -1 when none.
    int CharIndexAt(QPointF point, qreal tolerance = 2.0) const;
    QRectF CharBox(int index) const;
    // The boxes of the characters from `first` to `last` (both included, either order).
    QList<QRectF> BoxesOf(int first, int last) const;

private:
    bool fLoaded = false;
    int fPage = -1;
    QString fText;
    QList<QRectF> fBoxes;
};

// The word around a character for a double click: from the character, the range grows left
// and right over the ASCII letters and digits only, so a hyphen, a blank or an accented letter
// ends it. A character that is no letter or digit is a word of its own. Returns {first, last}.
struct TTextRange {
    int First = -1;
    int Last = -1;
    friend bool operator==(const TTextRange &, const TTextRange &) = default;
};
TTextRange WordRangeAt(const QString &text, int index);
