#include "core/uDataHelper.h"

#include "platform/MemTable.h"

namespace {

// Stops the bound controls for the walk and puts the cursor back afterwards.
class BookmarkScope {
public:
    explicit BookmarkScope(MemTable &dataSet)
        : m_dataSet(dataSet)
    {
        m_dataSet.disableControls();
        if (!m_dataSet.isActive())
            m_dataSet.open();
        m_bookmark = m_dataSet.bookmark();
    }

    ~BookmarkScope()
    {
        // A row the walk deleted cannot be returned to; the cursor then stays where it is.
        if (m_bookmark.isValid())
            m_dataSet.gotoBookmark(m_bookmark);
        m_dataSet.enableControls();
    }

    BookmarkScope(const BookmarkScope &) = delete;
    BookmarkScope &operator=(const BookmarkScope &) = delete;

private:
    MemTable &m_dataSet;
    Bookmark m_bookmark;
};

} // namespace

void DoWithBookmark(MemTable &dataSet, const std::function<void()> &proc)
{
    BookmarkScope scope(dataSet);
    if (proc)
        proc();
}

void ForEachRecord(MemTable &dataSet, const std::function<void()> &proc)
{
    BookmarkScope scope(dataSet);
    dataSet.first();
    while (!dataSet.eof()) {
        if (proc)
            proc();
        dataSet.next();
    }
}
