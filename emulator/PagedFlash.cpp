/*
 * Emulates a controller's flash behind two 256-byte page buffers. Bytes are staged with
 * writeBuffer, moved into the flash array by programPage, and moved back out by loadPage so
 * readBuffer can return them. ensure fills the array with 0xFF the first time it is touched, so
 * regions never programmed, or erased, read 0xFF. When only bits can be cleared, programming ANDs
 * the buffer into the array.
 */
#include "PagedFlash.h"

#include <QtGlobal>

namespace KdEmu {

PagedFlash::PagedFlash(int size, bool programClearsBitsOnly)
    : m_size(size)
    , m_clearsBitsOnly(programClearsBitsOnly)
{
    // The buffers start filled with 0xFF, just as an erased array does.
    m_buffers[0] = QByteArray(kPageSize, char(0xFF));
    m_buffers[1] = QByteArray(kPageSize, char(0xFF));
}

void PagedFlash::ensure() const
{
    if (m_flash.isEmpty())
        m_flash = QByteArray(m_size, char(0xFF));
}

void PagedFlash::writeBuffer(int buffer, int offset, const QByteArray &bytes)
{
    if (buffer < 0 || buffer > 1 || offset < 0)
        return;
    QByteArray &target = m_buffers[size_t(buffer)];
    // Bytes past the end of the page are dropped: offset 250 with 10 bytes writes only 6 of them.
    for (int i = 0; i < bytes.size() && offset + i < kPageSize; ++i)
        target[offset + i] = bytes[i];
}

QByteArray PagedFlash::readBuffer(int buffer, int offset, int count) const
{
    if (buffer < 0 || buffer > 1 || offset < 0 || count < 0 || offset >= kPageSize)
        return QByteArray(qMax(count, 0), '\0');
    QByteArray out = m_buffers[size_t(buffer)].mid(offset, count);
    // A read that runs past the page end is padded with zeros: offset 250 with count 10 gives 6
    // bytes of the buffer and 4 zeros.
    out.append(QByteArray(count - out.size(), '\0'));
    return out;
}

QByteArray PagedFlash::buffer(int buffer) const
{
    return buffer == 0 || buffer == 1 ? m_buffers[size_t(buffer)] : QByteArray();
}

bool PagedFlash::programPage(int buffer, int page)
{
    // The whole page must fit inside the flash: with size 1000, pages 0 to 2 are accepted, since 3
    // × 256 = 768 ≤ 1000 and 4 × 256 = 1024 > 1000.
    if (buffer < 0 || buffer > 1 || page < 0 || (page + 1) * kPageSize > m_size)
        return false;
    ensure();
    const QByteArray &source = m_buffers[size_t(buffer)];
    for (int i = 0; i < kPageSize; ++i) {
        const int at = page * kPageSize + i;
        // When only bits can be cleared, an unerased byte 0xF0 programmed with 0x3C becomes 0x30.
        m_flash[at] = m_clearsBitsOnly ? char(m_flash.at(at) & source.at(i)) : source.at(i);
    }
    if (m_corruptNext) {
        // Flips the lowest bit of the page's first byte after the page is programmed. This affects
        // only this one program.
        m_flash[page * kPageSize] = char(m_flash.at(page * kPageSize) ^ 0x01);
        m_corruptNext = false;
    }
    ++m_programmedPages;
    return true;
}

bool PagedFlash::loadPage(int page, int buffer)
{
    if (buffer < 0 || buffer > 1 || page < 0 || (page + 1) * kPageSize > m_size)
        return false;
    ensure();
    m_buffers[size_t(buffer)] = m_flash.mid(page * kPageSize, kPageSize);
    return true;
}

void PagedFlash::erase(int offset, int length)
{
    ensure();
    // The range is clamped to [0, size). Bytes outside it are left untouched.
    for (int i = qMax(offset, 0); i < qMin(offset + length, m_size); ++i)
        m_flash[i] = char(0xFF);
}

QByteArray PagedFlash::read(int offset, int length) const
{
    ensure();
    return m_flash.mid(offset, length);
}

} // namespace KdEmu
