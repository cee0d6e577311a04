/*
 * Sets up the demo inside a temporary folder. A virtual radio is loaded with the demo image and a
 * simulated off-frequency carrier. COM1 in a private ports folder is linked to its
 * pseudo-terminal. The demo image is saved as a file, and a settings file is written that points
 * at COM1, 9600 baud and that image. start() stops at the first step that fails and returns false
 * with the reason in error.
 */
#include "gui/app/DemoRadio.h"

#include "core/sim/DemoImage.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace kav {

DemoRadio::DemoRadio() : radio_(0x2200) {}

bool DemoRadio::start(QString& error) {
    if (!dir_.isValid()) {
        error = "no temporary folder";
        return false;
    }
    radio_.update([](CommandResponder& r) {
        r.eeprom() = demoImage();
        // A signal at the antenna, slightly off frequency, for the alignment's procedures.
        constexpr int kCarrier = 0x20;
        constexpr int kRxOffsetAddress = 27; // "Rx ADC Offset" of the QM2200
        r.state().status = kCarrier;
        r.state().frequencyError = -180;
        r.state().frequencyErrorOffsetAddress = kRxOffsetAddress;
    });
    if (!radio_.start()) {
        error = "no pseudo-terminal for the virtual radio";
        return false;
    }
    const QString ports = portsDir();
    // mkpath also succeeds when the folder exists. QFile::link returns false when a file named
    // COM1 is already there.
    if (!QDir().mkpath(ports) ||
        !QFile::link(QString::fromStdString(radio_.slavePath()), ports + "/COM1")) {
        error = "cannot link COM1 to the virtual radio";
        return false;
    }

    const QString image = dir_.filePath("defqm2200.mem");
    // A negative result from saveToFile means the image was not written.
    if (demoImage().saveToFile(image.toStdString()) < 0) {
        error = "cannot write the demo configuration";
        return false;
    }
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue("ComPort", 1);
    settings.setValue("MaxBdRate", 9600);
    settings.setValue("DefaultFile", image);
    return true;
}

} // namespace kav
