#include "KdCorePrivate.h"

#include "AudioMixer.h"
#include "KdClock.h"
#include "KdDeviceManagerPrivate.h"
#include "UsbBackend.h"
#include "UsbIds.h"
#include "UsbXmosDfuDriver.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cstring>

namespace KdSdk {

namespace {
constexpr quint64 kWaitStepDivisor = 1200;
constexpr quint64 kWaitBudgetSteps = 120;
// A device that keeps saying "busy" is given this many polls before the block fails.
constexpr int kMaxBusyPolls = 1000;
constexpr uint8_t kStatusOk = 0;

// Reads the status after a download and waits out the poll time-outs the device asks
// for while it is busy. -8 when the status cannot be read, -12 when the device
// reports an error or never settles.
int awaitDownloadStatus(UsbXmosDfuDriver &driver, bool waitWhileBusy)
{
    for (int poll = 0; poll < kMaxBusyPolls; ++poll) {
        uint8_t status = 0, state = 0, stringIndex = 0;
        uint32_t pollTimeout = 0;
        if (driver.getStatus(status, pollTimeout, state, stringIndex) < 0) {
            qDebug("failed to get dfu status");
            return -8;
        }
        if (status != kStatusOk || state == UsbXmosDfuDriver::kStateError) {
            qDebug("dfu status %d state %d", status, state);
            return -12;
        }
        const bool busy
            = state == UsbXmosDfuDriver::kStateDownloadBusy || state == UsbXmosDfuDriver::kStateDownloadSync;
        if (!waitWhileBusy || !busy)
            return 0;
        KdClock::instance()->sleepMs(qint64(pollTimeout));
    }
    qDebug("dfu stays busy");
    return -12;
}
} // namespace

int KdCorePrivate::startXmosUpgrade(const QByteArray &image)
{
    if (image.isEmpty())
        return 0;
    m_waitStep = m_progressTotal / kWaitStepDivisor;
    m_waitProgress = 0;
    m_waitBudget = kWaitBudgetSteps * m_waitStep;
    m_progressTotal += m_waitBudget;
    m_currentChip = ISP_CHIP_XMOS;

    // The audio interface is about to leave the bus.
    m_audioMixer->destory();

    libusb_context *context = m_manager ? m_manager->libusbContext() : nullptr;
    if (!context) {
        // libusb's default context would be a second, unmanaged one.
        qDebug("no usb context");
        return -10;
    }
    if (waitXmosReady() != 0)
        return -1;

    UsbBackend *usb = UsbBackend::instance();
    libusb_device_handle *update = nullptr;
    for (int attempt = 1; attempt <= kXmosSwitchAttempts && !update; ++attempt) {
        qDebug("retry to switch to DFU mode(%d)", attempt);
        if (libusb_device_handle *runtime
            = usb->open_device_with_vid_pid(context, UsbIds::kVendorId, UsbIds::kAudioRuntimeProductId)) {
            {
                UsbXmosDfuDriver driver;
                qDebug("init device %04x %04x", UsbIds::kVendorId, UsbIds::kAudioRuntimeProductId);
                if (driver.init(runtime) != 0) {
                    qDebug("failed to init device");
                    usb->close(runtime); // init let go of the handle
                } else if (driver.resetIntoDfu() < 0) {
                    qDebug("failed to reset into dfu");
                }
            } // the driver closes its handle here
            if (waitXmosReady() != 0)
                return -1;
        }
        update = usb->open_device_with_vid_pid(context, UsbIds::kVendorId, UsbIds::kAudioDfuProductId);
    }
    if (!update) {
        qDebug("dfu device not found");
        return -2;
    }

    m_progressDone = m_waitBudget;
    if (m_waitProgress != m_waitBudget)
        emit upgradeProgress(m_progressDone, m_progressTotal);

    // Every return below closes the update-mode handle through the driver.
    UsbXmosDfuDriver driver;
    if (driver.init(update) != 0) {
        usb->close(update);
        qDebug("failed to init dfu device");
        return -10;
    }
    uint8_t block[kXmosBlockSize];
    const auto *bytes = reinterpret_cast<const uint8_t *>(image.constData());
    const int total = int(image.size());
    for (int offset = 0, number = 0; offset < total; offset += kXmosBlockSize, ++number) {
        if (upgradeStopRequested())
            return -1;
        const int count = std::min(kXmosBlockSize, total - offset);
        // Every request carries a full block; the tail of the last one is erased-flash fill.
        std::memset(block, 0xFF, sizeof(block));
        std::memcpy(block, bytes + offset, size_t(count));
        if (driver.download(uint16_t(number), kXmosBlockSize, block) < 0) {
            qDebug("failed to download block %d", number);
            return -12;
        }
        const int rc = awaitDownloadStatus(driver, true);
        if (rc != 0)
            return rc;
        addUpgradeProgress(quint64(count));
    }
    if (driver.download(0, 0, nullptr) < 0) {
        qDebug("failed to end download");
        return -12;
    }
    return awaitDownloadStatus(driver, false);
}

} // namespace KdSdk
