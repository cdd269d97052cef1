#pragma once

#include <QtCore/QByteArray>

#include <array>

namespace KdEmu {

// A controller's flash as its in-system programming loader sees it: 256-byte pages
// filled through two page buffers. NOR-like parts only clear bits when programming,
// so an unerased page reads back wrong; the others overwrite. The array is allocated
// on first use so idle consoles stay small. Not locked: its owner serialises access.
class PagedFlash {
public:
    static constexpr int kPageSize = 256;

    PagedFlash(int size, bool programClearsBitsOnly);

    int size() const { return m_size; }
    void writeBuffer(int buffer, int offset, const QByteArray &bytes);
    QByteArray readBuffer(int buffer, int offset, int count) const;
    QByteArray buffer(int buffer) const;
    bool programPage(int buffer, int page);
    bool loadPage(int page, int buffer);
    void erase(int offset, int length);
    QByteArray read(int offset, int length) const;
    bool programmed() const { return m_programmedPages > 0; }
    int programmedPages() const { return m_programmedPages; }
    // The next programmed page comes out with one bit wrong.
    void corruptNextProgram() { m_corruptNext = true; }

private:
    void ensure() const;

    int m_size;
    bool m_clearsBitsOnly;
    mutable QByteArray m_flash;
    std::array<QByteArray, 2> m_buffers;
    int m_programmedPages = 0;
    bool m_corruptNext = false;
};

} // namespace KdEmu
