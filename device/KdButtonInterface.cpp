/*
 * Turns the core's function-key bitmask into per-key KdButton states and passes their clicks on as
 * buttonEvent with the key id. A held-key index, kept across reports, decides which key may
 * change.
 */
#include "device/KdButtonInterface.h"

#include <kd520core/KdCore.h>

namespace {
// Bits of the function-key report; keys 4 to 7 have none and never read as pressed.
constexpr quint8 kKeyBits[8] = { 0x01, 0x02, 0x04, 0x08, 0, 0, 0, 0 };
} // namespace

KdButtonInterface::KdButtonInterface(KdSdk::KdCore *core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
    if (m_core)
        connect(m_core, &KdSdk::KdCore::functionKey, this, &KdButtonInterface::onButtonStatusChanged);
}

KdButtonInterface::~KdButtonInterface()
{
    uninit();
}

bool KdButtonInterface::init(int count)
{
    // A count of zero or less builds no keys.
    if (count > kMaxButtons) {
        qWarning("[%s] button count is over limit.", Q_FUNC_INFO);
        return false;
    }
    for (int id = 0; id < count; ++id) {
        // Keys have no parent; uninit deletes them, and the destructor calls uninit.
        auto *button = new KdButton(id);
        connect(button, &ClickableButton::clicked, this, &KdButtonInterface::onClicked);
        m_buttons.append(button);
    }
    return true;
}

void KdButtonInterface::uninit()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_heldButton = -1;
}

KdButton *KdButtonInterface::findButton(int id) const
{
    for (KdButton *button : m_buttons) {
        if (button->getId() == id)
            return button;
    }
    return nullptr;
}

void KdButtonInterface::onButtonStatusChanged(quint8 mask)
{
    for (int i = 0; i < m_buttons.size() && i < kMaxButtons; ++i) {
        const bool pressed = (mask & kKeyBits[i]) != 0;
        KdButton *button = m_buttons.at(i);
        // With no key held, the first pressed key in index order becomes held. Earlier keys in the
        // same report get RELEASED and later ones are skipped, so mask 0x06 holds key 1 and
        // ignores key 2.
        if (m_heldButton == -1) {
            if (pressed) {
                m_heldButton = i;
                button->setCurrentStatus(ClickableButton::PRESSED);
            } else {
                button->setCurrentStatus(ClickableButton::RELEASED);
            }
        } else if (m_heldButton == i) {
            if (!pressed)
                m_heldButton = -1;
            button->setCurrentStatus(pressed ? ClickableButton::PRESSED : ClickableButton::RELEASED);
        }
    }
}

void KdButtonInterface::onClicked(ClickableButton::Event event)
{
    // sender() is null unless the call came through a signal, and then nothing is emitted.
    auto *button = qobject_cast<ClickableButton *>(sender());
    if (button)
        emit buttonEvent(button->getId(), event);
}
