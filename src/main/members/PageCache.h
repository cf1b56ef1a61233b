#pragma once

#include "platform/BvnError.h"

#include <QHash>
#include <QList>

// The pages of a long member list that a model holds: at most MaxPages pages of PageSize rows,
// the one used longest ago dropped first. The list itself stays in the database.
template <typename Row, int PageSize, int MaxPages>
class PageCache
{
public:
    struct Page {
        QList<Row> rows;
        quint64 used = 0;
    };

    // The row, reading its page through readPage(page) when it is not held. A read that fails
    // (another program may hold the file for a moment) leaves the cells empty until asked again.
    template <typename ReadPage>
    const Row *at(int row, ReadPage &&readPage)
    {
        const int page = row / PageSize;
        auto it = m_pages.find(page);
        if (it == m_pages.end()) {
            try {
                readPage(page);
            } catch (const BvnError &) {
                return nullptr;
            }
            it = m_pages.find(page);
            if (it == m_pages.end())
                return nullptr;
        }
        it->used = ++m_clock;
        const int inPage = row % PageSize;
        return inPage < it->rows.size() ? &it->rows.at(inPage) : nullptr;
    }

    void insert(int page, QList<Row> rows)
    {
        if (m_pages.size() >= MaxPages) {
            auto oldest = m_pages.begin();
            for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
                if (it->used < oldest->used)
                    oldest = it;
            m_pages.erase(oldest);
        }
        m_pages.insert(page, Page{std::move(rows), ++m_clock});
    }

    const Page *find(int page) const
    {
        auto it = m_pages.constFind(page);
        return it == m_pages.constEnd() ? nullptr : &*it;
    }
    void remove(int page) { m_pages.remove(page); }
    void clear() { m_pages.clear(); }
    int size() const { return int(m_pages.size()); }
    QHash<int, Page> &pages() { return m_pages; }

private:
    QHash<int, Page> m_pages;
    quint64 m_clock = 0;
};
